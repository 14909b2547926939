#pragma once
// Benchmark builds only (bench/live_view_bench.sh, bench/recording_bench.sh):
// one stderr line per frame event with its wall-clock time, so that a script
// can count the frames between its two CPU readings.

#include <unistd.h>

#include <chrono>
#include <cstdio>

// "lensora-bench: frame N <event> at S.US"
inline void PrintBenchFrameLine(long long frame, const char *event) {
    const long long nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    // One write per line: stderr is unbuffered, and fprintf to it may issue a
    // system call per piece of the format, which would weigh in the readings.
    char line[96];
    const int length = std::snprintf(line, sizeof line, "lensora-bench: frame %lld %s at %lld.%06lld\n", frame,
                                     event, nowUs / 1000000, nowUs % 1000000);
    if (length > 0) (void)!write(STDERR_FILENO, line, std::size_t(length) < sizeof line ? length : sizeof line - 1);
}
