/*
 * Holds the built-in parameter table and English messages, and turns them into the string lists
 * and default profile text that the rest of the program uses. A row's position in kParameterRows
 * is its number in the Row enum, so the two must change together. The column functions share one
 * helper, and the default profile starts from the same default values with two of them replaced.
 * Each call builds new lists, so a caller may alter its result without touching the tables.
 */
#include "app/ParameterRows.h"

// clang-format off
const std::array<ParameterRow, kParameterRowCount> kParameterRows = {{
    /*  0 */ {"VALUES", "COMMENT", "", ""},
    /*  1 */ {"", "Camera device in use", "FF0000", ""},
    /*  2 */ {"", "Video format and resolution", "FF0000", ""},
    /*  3 */ {"100", "Scale video in percents from original", "FFFF00", ""},
    /*  4 */ {"20", "Step in pixels", "FFFF00", ""},
    /*  5 */ {"1", "Video position X", "FFFF00", ""},
    /*  6 */ {"1", "Video position Y", "FFFF00", ""},
    /*  7 */ {"320", "Video window width", "FFFF00", ""},
    /*  8 */ {"200", "Video window height", "FFFF00", ""},
    /*  9 */ {"100", "Video window position X", "FFFF00", ""},
    /* 10 */ {"100", "Video window position Y", "FFFF00", ""},
    /* 11 */ {"0", "Auto start video", "", ""},
    /* 12 */ {"0", "Flip video (0-original, 1-horizontally, 2-vertically, 3-horizontally and vertically)", "FFFF00", ""},
    /* 13 */ {"100", "Jpeg compression %", "00FF00", ""},
    /* 14 */ {"0", "Make shots in selected format (0-bmp, 1-jpg, 2-png)", "00FF00", ""},
    /* 15 */ {"1", "Capturing mode (0-original photo, 1-visible on window, 2-full screen shot)", "00FF00", ""},
    /* 16 */ {"1", "Display form borders", "", ""},
    /* 17 */ {"1", "Menu (0-no menu, 1-main menu, 2-popup menu, 3-main and popup menu)", "", ""},
    /* 18 */ {"YYYY_MM_DD-HH_NN_SS-ZZZ", "DateTime format", "00FF00", ""},
    /* 19 */ {"Lensora_*", "File mask for saving shots", "00FF00", ""},
    /* 20 */ {"1", "Make multiple shots in a raw", "00FF00", ""},
    /* 21 */ {"0", "Delay between shots in milliseconds (multi-shot only)", "00FF00", ""},
    /* 22 */ {"0", "Buffer all images before saving to disk (0-no buffer, 1-with buffer) (multi-shot only)", "00FF00", ""},
    /* 23 */ {"1", "Video resolutions listing mode (0-show all, 1-hide VideoInfo2, 2-hide VideoInfo)", "FF0000", ""},
    /* 24 */ {"Eng", "Current language file name", "8080FF", "S"},
    /* 25 */ {".", "ID", "", ""},
}};

// Messages are found by position: GetLString(7) reads index 6 of the current message list.
// Messages 11 and 13 have the same text but keep separate numbers, and merging them would shift
// every later message. The %s marks are plain text at this point.
const std::array<const char *, kMessageCount> kEnglishMessages = {
    /*  1 */ "Localization strings loaded from captions to memo",
    /*  2 */ "Localization strings loaded from file: %s",
    /*  3 */ "Localization strings saved to file: %s",
    /*  4 */ "Localization strings updated from memo to captions",
    /*  5 */ "Localization strings are set to English",
    /*  6 */ "Localization strings are set from file: %s",
    /*  7 */ "Stop",
    /*  8 */ "FPS (FramesPerSecond) %s",
    /*  9 */ "Make Screenshot and quit %s",
    /* 10 */ "Start",
    /* 11 */ "Values loaded from %s",
    /* 12 */ "Cant open entered file",
    /* 13 */ "Values loaded from %s",
    /* 14 */ "Values saved to %s",
    /* 15 */ "Labels loaded from %s",
    /* 16 */ "Labels saved to %s",
    /* 17 */ "support@brightmoor.example",
    /* 18 */ "Lensora is made by Brightmoor, 2014",
    /* 19 */ "Please use it with care and only if you know what you are doing",
    /* 20 */ "Default English localization is saved to %s",
    /* 21 */ "Default English generated",
    /* 22 */ "Current language dump is saved to %s",
    /* 23 */ "Localization strings are set to Russian",
    /* 24 */ "Choose Key-Code",
    /* 25 */ "Press to choose the Key-Code",
    /* 26 */ "OK",
    /* 27 */ "Cancel",
    /* 28 */ "Waiting for button to be pressed...",
    /* 29 */ "Information about available updates",
    /* 30 */ "Latest Version: \"%s\"",
    /* 31 */ "Error in Connection",
    /* 32 */ "You already have a latest version",
};
// clang-format on

namespace {
// Takes a pointer to a ParameterRow member, so one loop serves all four columns.
template <typename Field>
QStringList Column(Field field) {
    QStringList lines;
    lines.reserve(kParameterRowCount);
    // An empty field still adds a line. Dropping it would break the rule that line n belongs to
    // row n, which the callers rely on when they index by Row.
    for (const ParameterRow &row : kParameterRows) lines << QString::fromUtf8(row.*field);
    return lines;
}
}  // namespace

QStringList DefaultSettingsLines() { return Column(&ParameterRow::defaultValue); }
QStringList DefaultLabelLines() { return Column(&ParameterRow::label); }
QStringList DefaultColourLines() { return Column(&ParameterRow::colour); }
QStringList DialogListLines() { return Column(&ParameterRow::chooser); }

QStringList EnglishMessageLines() {
    QStringList lines;
    for (const char *m : kEnglishMessages) lines << QString::fromUtf8(m);
    return lines;
}

QStringList DefaultConfigLines() {
    // The default profile places the window at 2, 0 where the table's own
    // defaults say 100, 100; everything else is the table.
    QStringList values = DefaultSettingsLines();
    values[Row::WindowX] = QStringLiteral("2");
    values[Row::WindowY] = QStringLiteral("0");

    // Order matters here: in an INI file a key belongs to the last section header above it, so the
    // items appended below fall under [TApplication.FormSettings]. ParameterCount counts the
    // header too, giving 26, and ReadStoredValues reads just that many items.
    QStringList lines = {
        QStringLiteral("[TApplication.fMain]"),
        QStringLiteral("fMain_Height=200"),
        QStringLiteral("fMain_Left=1"),
        QStringLiteral("fMain_Top=0"),
        QStringLiteral("fMain_Width=320"),
        QString(),
        QStringLiteral("[TApplication.FormSettings]"),
        QStringLiteral("ParameterCount=%1").arg(values.size()),
    };
    // Item numbers start at 1 and include the header: ParameterItem1=VALUES, and Scale, row 3,
    // becomes ParameterItem4=100. The value is inserted last, so a percent sign in it is not taken
    // for a place marker.
    for (int k = 0; k < values.size(); ++k)
        lines << QStringLiteral("ParameterItem%1=%2").arg(k + 1).arg(values[k]);
    // LoadProfile reads SGColumnWidth1 back as the width of the value column.
    lines << QStringLiteral("SGColumnWidth1=140")
          << QStringLiteral("FormSettings_Height=310")
          << QStringLiteral("FormSettings_Left=340")
          << QStringLiteral("FormSettings_Top=0")
          << QStringLiteral("FormSettings_Width=650");
    return lines;
}
