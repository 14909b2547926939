#pragma once
// How this process runs, fixed once at start-up from the command line and the
// platform choice; read where an error or a shot depends on it.

struct RunMode {
    // No person takes part (a timed run, the device list, the dump): errors go
    // to standard error only, never into a box that waits to be closed, and
    // any error makes the exit code 1.
    bool unattended = false;
    // On Qt's offscreen platform for want of a display: there is no screen
    // to read.
    bool headless = false;
    // On a Wayland desktop (natively or through XWayland): the screen is read
    // through the desktop portal, never straight from the display.
    bool waylandSession = false;
};

const RunMode &CurrentRunMode();
// Start-up sets it once; tests set and restore it.
void SetRunMode(const RunMode &mode);
