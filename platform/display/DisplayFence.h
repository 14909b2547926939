#pragma once
// A window that writes new pixels into its backing store between paints and
// flushes them itself must not write again while the display server may still
// be reading the last flush: the server reads a shared-memory picture when it
// gets to the request, not when the request is sent. A fence marks a point in
// what the program has sent; waiting on it returns once the server has
// handled everything up to there.

#include <memory>

class DisplayFence {
public:
    virtual ~DisplayFence() = default;

    // Marks the point after everything sent so far, and sends it on its way.
    virtual void Mark() = 0;
    // Returns once the server has handled everything up to the last Mark(); at
    // once when nothing is marked. Marked right after a flush, the answer as a
    // rule is back before the next frame, so this does not wait.
    virtual void WaitForMark() = 0;
};

// The fence of the display server the application runs on; null where a
// window's backing store is not to be written between paints (everywhere but
// X11: a Wayland window, for one, swaps its buffers at each paint).
std::unique_ptr<DisplayFence> MakeDisplayFence();
