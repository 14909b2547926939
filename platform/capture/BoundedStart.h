#pragma once
// A start that may not come back in time, such as a source waiting for a
// device that is gone (pipewiresrc waits 30 s): it runs on a thread of its
// own while the calling thread waits for it, at most a bound, handling every
// event meanwhile, input included, so that the window answers at once. An
// event handled during the wait may cancel it. When the bound passes or the
// wait is cancelled first, the caller gives up what it started and the
// start's thread ends it once the start returns.
//
// Threads: Run and Cancel are called on the GUI thread (Cancel from an event
// that Run handles); `start` and what `giveUp` returns run on the start's
// thread.

#include <functional>
#include <memory>

class BoundedStart {
public:
    enum class Outcome { Started, Failed, TimedOut, Cancelled };

    // Called on the waiting thread when the wait ends before the start has
    // come back; returns what is to run on the start's thread once `start`
    // has returned.
    using GiveUp = std::function<std::function<void()>()>;

    BoundedStart();
    ~BoundedStart();
    BoundedStart(const BoundedStart &) = delete;
    BoundedStart &operator=(const BoundedStart &) = delete;

    // Runs `start` (true when it succeeded) within `boundMs`. Once per object.
    Outcome Run(std::function<bool()> start, GiveUp giveUp, int boundMs);

    // Ends the wait as soon as the event that calls this has been handled;
    // Run then gives up the start, if it has not come back, and says
    // Cancelled.
    void Cancel() { cancelled_ = true; }

private:
    struct Pending;
    std::shared_ptr<Pending> pending_;
    bool cancelled_ = false;
};
