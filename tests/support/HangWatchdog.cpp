/*
 * A background thread sleeps until a test starts, then waits up to the limit for it to end or for
 * another to start. The test events and the destructor change the shared state under the mutex and
 * wake the thread. If the limit passes first, it prints the test's name, has gdb list the stacks
 * and aborts the process.
 */
#include "support/HangWatchdog.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Every thread's stack, written to stderr by gdb attached to this process.
void PrintAllStacks() {
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);   // a child may attach where ptrace is restricted
    const std::string pid = std::to_string(getpid());
    // Flushed before the fork, so that output still in the buffers is neither copied into the
    // child nor lost in the abort.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("gdb", "gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", nullptr);
        std::fprintf(stderr, "(no stacks: gdb could not be started)\n");
        _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace

// The thread starts here and uses the other members at once, so thread_ must stay the last one
// declared.
HangWatchdog::HangWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}

HangWatchdog::~HangWatchdog() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HangWatchdog::OnTestStart(const testing::TestInfo &test) {
    {
        std::lock_guard lock(mutex_);
        running_ = std::string(test.test_suite_name()) + "." + test.name();
        ++number_;
    }
    changed_.notify_all();
}

void HangWatchdog::OnTestEnd(const testing::TestInfo &) {
    {
        std::lock_guard lock(mutex_);
        running_.clear();
    }
    changed_.notify_all();
}

void HangWatchdog::Watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (running_.empty()) {
            changed_.wait(lock);
            continue;
        }
        // The number tells two tests apart even if the thread slept through the gap between them
        // and running_ was never seen empty.
        const unsigned long watched = number_;
        const auto movedOn = [&] { return ending_ || number_ != watched || running_.empty(); };
        if (changed_.wait_for(lock, limit_, movedOn)) continue;
        std::fprintf(stderr, "\n%s has run for %lld s: it has hung. The stacks of all threads:\n", running_.c_str(),
                     static_cast<long long>(limit_.count()));
        lock.unlock();
        PrintAllStacks();
        std::abort();
    }
}
