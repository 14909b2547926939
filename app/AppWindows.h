#pragma once
// The three windows of the program, created once at start-up and alive until
// the process ends. The program's free functions reach them directly.

class TfMain;
class TfmAbout;
class TFormSettings;

extern TfMain *fMain;
extern TfmAbout *fmAbout;
extern TFormSettings *FormSettings;

// Creates the main, about and settings windows in that order; right after each
// one's create handler its storage restores its bounds from the default profile
// (an error doing so is reported once, and the windows are made all the same).
void CreateWindows();
// Destroys them in the reverse order.
void DestroyWindows();
