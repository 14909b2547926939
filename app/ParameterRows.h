#pragma once
// The built-in data of the parameter table, one row per line of the settings
// grid (row 0 is the header), and the built-in English messages. The settings
// window's lists DefaultSettings, Memo3, mDefaultColors, mDialogList and
// mDefaultConfig are all generated from this one table.

#include <QStringList>
#include <array>

struct ParameterRow {
    const char *defaultValue;   // line of DefaultSettings
    const char *label;          // line of Memo3 (English label)
    const char *colour;         // line of mDefaultColors: RRGGBB or empty
    const char *chooser;        // line of mDialogList: chooser letter or empty
};

// The rows by name; the accessors take these or a plain row number, which a
// profile or "-parameters=" gives.
namespace Row {
enum : int {
    Device = 1,       // text: the chosen capture device
    Format,           // text: the chosen video format of that device
    Scale,            // percent of the source size; 0 fits the window
    Step,             // pixels of one Step Left/Right/Up/Down
    VideoX,           // the picture's place inside the window
    VideoY,
    WindowWidth,      // the main window's bounds
    WindowHeight,
    WindowX,
    WindowY,
    AutoStart,        // 1 starts the live view when the parameters are applied
    Flip,             // 0..3: none, horizontally, vertically, both
    JpegQuality,      // percent
    ShotFormat,       // 0 bmp, 1 jpg, 2 png
    CaptureMode,      // what a shot takes (snapshots/SnapshotRun.cpp)
    Borders,          // 1 gives the window a sizeable border
    MenuMode,         // 0..3: none, main, popup, both
    DateTimeFormat,   // text: the stamp of shot names
    FileMask,         // text: the shot names' mask
    ShotCount,        // shots of one command
    ShotDelayMs,      // pause before each shot
    BufferShots,      // nonzero takes every shot before writing any
    FormatListing,    // 0 all, 1 hide VideoInfo2, 2 hide VideoInfo
    Language,         // text: "Eng", "Rus", "Fre" or a language file
    Id,               // text read by nothing
};
}  // namespace Row

inline constexpr int kParameterRowCount = Row::Id + 1;   // header row 0 and rows 1..25
inline constexpr int kMessageCount = 32;

// Marks a value that is not a usable integer; also GetParamInt's result for a
// row the table does not have.
inline constexpr int kInvalidParam = -189234554;

extern const std::array<ParameterRow, kParameterRowCount> kParameterRows;
extern const std::array<const char *, kMessageCount> kEnglishMessages;

QStringList DefaultSettingsLines();
QStringList DefaultLabelLines();
QStringList DefaultColourLines();
QStringList DialogListLines();
QStringList EnglishMessageLines();

// The text that "Reset Profile" writes as the default profile's whole content.
QStringList DefaultConfigLines();
