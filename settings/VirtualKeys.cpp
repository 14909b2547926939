#include "settings/VirtualKeys.h"

#include <array>

namespace {

struct KeyRow {
    int key;   // Qt::Key
    int vk;    // Windows virtual-key code
};

// Keys whose code does not depend on the keypad modifier (navigation keys of
// the keypad with Num Lock off give the same codes as the main block on
// Windows too).
// clang-format off
constexpr std::array kKeys = std::to_array<KeyRow>({
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35}, {Qt::Key_Home, 36},
    {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
    {Qt::Key_Select, 41}, {Qt::Key_Printer, 42}, {Qt::Key_Execute, 43}, {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}, {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91}, {Qt::Key_Super_L, 91}, {Qt::Key_Super_R, 92}, {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95}, {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
    {Qt::Key_Back, 166}, {Qt::Key_Forward, 167}, {Qt::Key_Refresh, 168}, {Qt::Key_Stop, 169},
    {Qt::Key_Search, 170}, {Qt::Key_Favorites, 171}, {Qt::Key_HomePage, 172},
    {Qt::Key_VolumeMute, 173}, {Qt::Key_VolumeDown, 174}, {Qt::Key_VolumeUp, 175},
    {Qt::Key_MediaNext, 176}, {Qt::Key_MediaPrevious, 177}, {Qt::Key_MediaStop, 178},
    {Qt::Key_MediaPlay, 179}, {Qt::Key_MediaTogglePlayPause, 179}, {Qt::Key_MediaPause, 179},
    {Qt::Key_LaunchMail, 180}, {Qt::Key_LaunchMedia, 181},
    {Qt::Key_Launch0, 182}, {Qt::Key_Launch1, 183},
    {Qt::Key_Play, 250}, {Qt::Key_Zoom, 251},
    // Punctuation as the OEM keys of the US layout, shifted forms included.
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188}, {Qt::Key_Less, 188},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Greater, 190},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
    // Shifted digits of the US layout.
    {Qt::Key_Exclam, 49}, {Qt::Key_At, 50}, {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53}, {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},
    {Qt::Key_ParenLeft, 57}, {Qt::Key_ParenRight, 48},
});

// Keys that the keypad gives other codes: {key, main-block code, keypad code}.
struct DualKeyRow {
    int key;
    int vk;
    int keypadVk;
};
constexpr std::array kDualKeys = std::to_array<DualKeyRow>({
    {Qt::Key_Asterisk, 56, 106},   // "*" is Shift+8 on the main block
    {Qt::Key_Plus, 187, 107},
    {Qt::Key_Minus, 189, 109},
    {Qt::Key_Period, 190, 110},
    {Qt::Key_Slash, 191, 111},
});

// XKB keycodes of the typing block and the codes that the US layout gives
// those places.
struct PlaceRow {
    quint32 scanCode;
    int vk;
};
constexpr std::array kPlaces = std::to_array<PlaceRow>({
    {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, 189}, {21, 187},
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'}, {33, 'P'},
    {34, 219}, {35, 221},
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'},
    {47, 186}, {48, 222}, {49, 192}, {51, 220},
    {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    {59, 188}, {60, 190}, {61, 191},
    {94, 226},   // the extra key beside the left Shift of 102-key keyboards
});
// clang-format on

}  // namespace

std::optional<int> VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? 96 : '0') + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    // The keypad's decimal key gives "," in some locales.
    if (keypad && key == Qt::Key_Comma) return 110;
    for (const DualKeyRow &row : kDualKeys)
        if (row.key == key) return keypad ? row.keypadVk : row.vk;
    for (const KeyRow &row : kKeys)
        if (row.key == key) return row.vk;
    return std::nullopt;
}

std::optional<int> VirtualKeyFromScanCode(quint32 scanCode) {
    for (const PlaceRow &row : kPlaces)
        if (row.scanCode == scanCode) return row.vk;
    return std::nullopt;
}

std::optional<int> VirtualKeyOfKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
    if (const auto vk = VirtualKeyFromScanCode(scanCode)) return vk;
    return VirtualKeyFromQtKey(key, modifiers);
}
