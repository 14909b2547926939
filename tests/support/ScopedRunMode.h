#pragma once
// Sets the process's run mode for one test, and restores it after.

#include "app/RunMode.h"

class ScopedRunMode {
public:
    explicit ScopedRunMode(const RunMode &mode) : before_(CurrentRunMode()) { SetRunMode(mode); }
    ~ScopedRunMode() { SetRunMode(before_); }
    void Set(const RunMode &mode) { SetRunMode(mode); }
    ScopedRunMode(const ScopedRunMode &) = delete;
    ScopedRunMode &operator=(const ScopedRunMode &) = delete;

private:
    RunMode before_;
};
