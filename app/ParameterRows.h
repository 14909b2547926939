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

inline constexpr int kParameterRowCount = 26;   // header row 0 and rows 1..25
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
