#pragma once
// A start that may not come back in time, such as a source waiting for a
// device that is gone (pipewiresrc waits 30 s): it runs on a thread of its
// own while the calling thread waits for it, at most a bound, handling waiting
// events (no input) meanwhile. When the bound passes first, the caller gives
// up what it started and the start's thread ends it once the start returns.
//
// Threads: Run is called on the GUI thread and returns there; `start` and what
// `giveUp` returns run on the start's thread.

#include <functional>

class BoundedStart {
public:
    enum class Outcome { Started, Failed, GaveUp };

    // Called on the waiting thread when the bound has passed; returns what
    // is to run on the start's thread once `start` has returned.
    using GiveUp = std::function<std::function<void()>()>;

    // Runs `start` (true when it succeeded) within `boundMs`.
    static Outcome Run(std::function<bool()> start, GiveUp giveUp, int boundMs);
};
