#pragma once

// The whole run of the program: windows, command line, profile, about window,
// event loop. Returns the process's exit code.
int RunLensora(int argc, char **argv);
