#include "app/ParameterRowDocs.h"

// clang-format off
const std::array<ParameterRowDoc, kParameterRowCount> kParameterRowDocs = {{
    /*  0 */ {"", ""},
    /*  1 */ {"the camera, by its name as Menu > Video and `-list_devices` show it", "text; empty: none chosen"},
    /*  2 */ {"the camera's format, a text as `-list_devices` prints it under the camera", "text; empty: the largest format that reaches 15 fps"},
    /*  3 */ {"size of the picture against the camera's frame (Ctrl+0..Ctrl+9)", "integer, percent; 0 fits the picture to the window"},
    /*  4 */ {"distance of one Ctrl+arrow move", "integer, pixels"},
    /*  5 */ {"left edge of the picture inside the window (Ctrl+Left, Ctrl+Right)", "integer, pixels"},
    /*  6 */ {"top edge of the picture inside the window (Ctrl+Up, Ctrl+Down)", "integer, pixels"},
    /*  7 */ {"width of the main window, recorded when it changes", "integer, pixels"},
    /*  8 */ {"height of the main window, recorded when it changes", "integer, pixels"},
    /*  9 */ {"left edge of the main window on the screen, recorded when it moves", "integer, pixels"},
    /* 10 */ {"top edge of the main window on the screen, recorded when it moves", "integer, pixels"},
    /* 11 */ {"start the live view whenever the settings are applied (start-up, profile load)", "1 yes, other values no"},
    /* 12 */ {"mirroring of the picture", "0 none, 1 horizontally, 2 vertically, 3 both"},
    /* 13 */ {"JPEG quality of snapshots", "1..100; less is 1, more is 100"},
    /* 14 */ {"file format of snapshots", "0 BMP, 1 JPEG, 2 PNG; other values BMP"},
    /* 15 */ {"what a snapshot takes", "0 the camera frame, 1 what the window shows, 2 the whole screen, 3 the camera frame at the size shown"},
    /* 16 */ {"border of the main window", "1 a sizeable border, other values none"},
    /* 17 */ {"menus of the main window; in modes 2 and 3 a click on the picture opens the popup menu", "0 none, 1 main menu, 2 popup menu, 3 both"},
    /* 18 */ {"date-time format of the stamp in file names (see the stamp syntax)", "text"},
    /* 19 */ {"file mask of snapshots and recordings: every `*` becomes the stamp", "text; without `*`: the program's name, `_` and the stamp"},
    /* 20 */ {"shots taken by one snapshot command (F6)", "integer, count"},
    /* 21 */ {"pause before each shot of one command", "integer, milliseconds"},
    /* 22 */ {"hold every shot of one command in memory and write them after the last", "0 no, other values yes"},
    /* 23 */ {"which formats Menu > Video lists", "0 all, 1 no VideoInfo2 (interlaced), 2 no VideoInfo (progressive)"},
    /* 24 */ {"language of the captions", "`Eng`, `Rus`, `Fre` or the path of a language file"},
    /* 25 */ {"free text, read by nothing", "text"},
}};
// clang-format on
