#pragma once
// A call from threads of a back end into the back end that the back end can
// cut: a stream or a device watch it gave up never calls into it again.
//
// Any thread; a call that runs while Cut() is called finishes first.

#include <functional>
#include <mutex>

template <typename... Args>
class CutLink {
public:
    explicit CutLink(std::function<void(Args...)> call) : call_(std::move(call)) {}
    void operator()(Args... args) {
        std::lock_guard lock(mutex_);
        if (call_) call_(args...);
    }
    void Cut() {
        std::lock_guard lock(mutex_);
        call_ = nullptr;
    }

private:
    std::mutex mutex_;
    std::function<void(Args...)> call_;
};
