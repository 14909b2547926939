#pragma once

// The process's exit codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;      // an unattended run had errors, or the dump or the device list failed
inline constexpr int kExitNoDisplay = 2;   // no display for a run that needs one

// The whole run of the program: platform choice, windows, command line,
// profile, about window, event loop. Returns the process's exit code.
int RunLensora(int argc, char **argv);
