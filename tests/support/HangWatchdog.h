#pragma once
// A test that runs far longer than any test should has hung. Before the test
// runner's own timeout kills the process without a word, the watchdog prints
// every thread's stack (through gdb, when it is installed) and aborts, so a
// hang in CI says where it is.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class HangWatchdog : public testing::EmptyTestEventListener {
public:
    explicit HangWatchdog(std::chrono::seconds limit);
    ~HangWatchdog() override;

    void OnTestStart(const testing::TestInfo &test) override;
    void OnTestEnd(const testing::TestInfo &) override;

private:
    void Watch();

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string running_;   // guarded by mutex_: the test running, empty between tests
    unsigned long number_ = 0;   // guarded by mutex_: counts the tests started
    bool ending_ = false;        // guarded by mutex_
    std::thread thread_;
};
