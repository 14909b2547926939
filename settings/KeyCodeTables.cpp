/*
 * Turns a key code into its decimal, hexadecimal, character and virtual-key texts, and reads a
 * typed code back. Code 65, for example, gives "065", "41", "A" and "VK_A". The character and the
 * key name come from tables indexed by the code itself, so the position of an entry is its
 * meaning. The two lookups check the range first; the number texts take any code.
 */
#include "settings/KeyCodeTables.h"

#include "base/IntegerSyntax.h"

#include <array>

namespace {

// std::array does not check the index given to [], so KeyCodeCharText and VirtualKeyName must ask
// this before they touch a table. Negative codes fail here too.
bool InRange(int code) { return code >= 0 && code < kKeyCodeCount; }

// Names for codes 0 to 32, the index being the code. The space is among them because its own
// character would be invisible. The size must agree with the test for 32 in KeyCodeCharText.
const std::array<const char *, 33> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP",
};

// Code page 1251 from 128 to 191; 192..255 are U+0410..U+044F in order. The
// code page leaves 152 unassigned: it shows as the control character U+0098.
// clang-format off
const std::array<char16_t, 64> kCp1251Upper = {
    /* 128 */ 0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    /* 136 */ 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    /* 144 */ 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    /* 152 */ 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    /* 160 */ 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    /* 168 */ 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    /* 176 */ 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    /* 184 */ 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Codes without a name hold their place with "n/a", which keeps every later name at its own code;
// the number before each row is the code of its first entry. Take care when editing: an entry too
// few still compiles, shifts all names after it and leaves a null pointer at the end.
const std::array<const char *, kKeyCodeCount> kVirtualKeyNames = {
    /*   0 */ "n/a", "VK_LBUTTON", "VK_RBUTTON", "VK_CANCEL",
    /*   4 */ "VK_MBUTTON", "VK_XBUTTON1", "VK_XBUTTON2", "n/a",
    /*   8 */ "VK_BACK", "VK_TAB", "n/a", "n/a",
    /*  12 */ "VK_CLEAR", "VK_RETURN", "n/a", "n/a",
    /*  16 */ "VK_SHIFT", "VK_CONTROL", "VK_MENU", "VK_PAUSE",
    /*  20 */ "VK_CAPITAL", "VK_KANA", "n/a", "VK_JUNJA",
    /*  24 */ "VK_FINAL", "VK_HANJA", "n/a", "VK_ESCAPE",
    /*  28 */ "VK_CONVERT", "VK_NONCONVERT", "VK_ACCEPT", "VK_MODECHANGE",
    /*  32 */ "VK_SPACE", "VK_PRIOR", "VK_NEXT", "VK_END",
    /*  36 */ "VK_HOME", "VK_LEFT", "VK_UP", "VK_RIGHT",
    /*  40 */ "VK_DOWN", "VK_SELECT", "VK_PRINT", "VK_EXECUTE",
    /*  44 */ "VK_SNAPSHOT", "VK_INSERT", "VK_DELETE", "VK_HELP",
    /*  48 */ "VK_0", "VK_1", "VK_2", "VK_3",
    /*  52 */ "VK_4", "VK_5", "VK_6", "VK_7",
    /*  56 */ "VK_8", "VK_9", "n/a", "n/a",
    /*  60 */ "n/a", "n/a", "n/a", "n/a",
    /*  64 */ "n/a", "VK_A", "VK_B", "VK_C",
    /*  68 */ "VK_D", "VK_E", "VK_F", "VK_G",
    /*  72 */ "VK_H", "VK_I", "VK_J", "VK_K",
    /*  76 */ "VK_L", "VK_M", "VK_N", "VK_O",
    /*  80 */ "VK_P", "VK_Q", "VK_R", "VK_S",
    /*  84 */ "VK_T", "VK_U", "VK_V", "VK_W",
    /*  88 */ "VK_X", "VK_Y", "VK_Z", "VK_LWIN",
    /*  92 */ "VK_RWIN", "VK_APPS", "n/a", "VK_SLEEP",
    /*  96 */ "VK_NUMPAD0", "VK_NUMPAD1", "VK_NUMPAD2", "VK_NUMPAD3",
    /* 100 */ "VK_NUMPAD4", "VK_NUMPAD5", "VK_NUMPAD6", "VK_NUMPAD7",
    /* 104 */ "VK_NUMPAD8", "VK_NUMPAD9", "VK_MULTIPLY", "VK_ADD",
    /* 108 */ "VK_SEPARATOR", "VK_SUBTRACT", "VK_DECIMAL", "VK_DIVIDE",
    /* 112 */ "VK_F1", "VK_F2", "VK_F3", "VK_F4",
    /* 116 */ "VK_F5", "VK_F6", "VK_F7", "VK_F8",
    /* 120 */ "VK_F9", "VK_F10", "VK_F11", "VK_F12",
    /* 124 */ "VK_F13", "VK_F14", "VK_F15", "VK_F16",
    /* 128 */ "VK_F17", "VK_F18", "VK_F19", "VK_F20",
    /* 132 */ "VK_F21", "VK_F22", "VK_F23", "VK_F24",
    /* 136 */ "n/a", "n/a", "n/a", "n/a",
    /* 140 */ "n/a", "n/a", "n/a", "n/a",
    /* 144 */ "VK_NUMLOCK", "VK_SCROLL", "VK_OEM_NEC_EQUAL", "VK_OEM_FJ_MASSHOU",
    /* 148 */ "VK_OEM_FJ_TOUROKU", "VK_OEM_FJ_LOYA", "VK_OEM_FJ_ROYA", "n/a",
    /* 152 */ "n/a", "n/a", "n/a", "n/a",
    /* 156 */ "n/a", "n/a", "n/a", "n/a",
    /* 160 */ "VK_LSHIFT", "VK_RSHIFT", "VK_LCONTROL", "VK_RCONTROL",
    /* 164 */ "VK_LMENU", "VK_RMENU", "VK_BROWSER_BACK", "VK_BROWSER_FORWARD",
    /* 168 */ "VK_BROWSER_REFRESH", "VK_BROWSER_STOP", "VK_BROWSER_SEARCH", "VK_BROWSER_FAVORITES",
    /* 172 */ "VK_BROWSER_HOME", "VK_VOLUME_MUTE", "VK_VOLUME_DOWN", "VK_VOLUME_UP",
    /* 176 */ "VK_MEDIA_NEXT_TRACK", "VK_MEDIA_PREV_TRACK", "VK_MEDIA_STOP", "VK_MEDIA_PLAY_PAUSE",
    /* 180 */ "VK_LAUNCH_MAIL", "VK_LAUNCH_MEDIA_SELECT", "VK_LAUNCH_APP1", "VK_LAUNCH_APP2",
    /* 184 */ "n/a", "n/a", "VK_OEM_1", "VK_OEM_PLUS",
    /* 188 */ "VK_OEM_COMMA", "VK_OEM_MINUS", "VK_OEM_PERIOD", "VK_OEM_2",
    /* 192 */ "VK_OEM_3", "n/a", "n/a", "n/a",
    /* 196 */ "n/a", "n/a", "n/a", "n/a",
    /* 200 */ "n/a", "n/a", "n/a", "n/a",
    /* 204 */ "n/a", "n/a", "n/a", "n/a",
    /* 208 */ "n/a", "n/a", "n/a", "n/a",
    /* 212 */ "n/a", "n/a", "n/a", "n/a",
    /* 216 */ "n/a", "n/a", "n/a", "VK_OEM_4",
    /* 220 */ "VK_OEM_5", "VK_OEM_6", "VK_OEM_7", "VK_OEM_8",
    /* 224 */ "n/a", "VK_OEM_AX", "VK_OEM_102", "VK_ICO_HELP",
    /* 228 */ "VK_ICO_00", "VK_PROCESSKEY", "VK_ICO_CLEAR", "VK_PACKET",
    /* 232 */ "n/a", "VK_OEM_RESET", "VK_OEM_JUMP", "VK_OEM_PA1",
    /* 236 */ "VK_OEM_PA2", "VK_OEM_PA3", "VK_OEM_WSCTRL", "VK_OEM_CUSEL",
    /* 240 */ "VK_OEM_ATTN", "VK_OEM_FINISH", "VK_OEM_COPY", "VK_OEM_AUTO",
    /* 244 */ "VK_OEM_ENLW", "VK_OEM_BACKTAB", "VK_ATTN", "VK_CRSEL",
    /* 248 */ "VK_EXSEL", "VK_EREOF", "VK_PLAY", "VK_ZOOM",
    /* 252 */ "VK_NONAME", "VK_PA1", "VK_OEM_CLEAR", "n/a",
};
// clang-format on

}  // namespace

// Three digits is the least width: 7 becomes "007".
QString KeyCodeDecimalText(int code) { return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')); }

// Padded to two digits, so 10 becomes "0A"; arg() writes hexadecimal letters in lower case, hence
// toUpper().
QString KeyCodeHexText(int code) { return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

// The tests run upwards and each relies on those before it: past the control names, 33 to 126 are
// the same in ASCII and Unicode, 127 has a name of its own, and the rest follow code page 1251. A
// code out of range gives an empty text, where VirtualKeyName gives "n/a".
QString KeyCodeCharText(int code) {
    if (!InRange(code)) return QString();
    if (code <= 32) return QString::fromLatin1(kControlNames[code]);
    if (code < 127) return QString(QChar(char16_t(code)));
    if (code == 127) return QStringLiteral("DEL");
    // Code 185 takes entry 57, U+2116.
    if (code < 192) return QString(QChar(kCp1251Upper[code - 128]));
    // No table is needed for this unbroken run: code 200 gives 0x0410 + 8, U+0418.
    return QString(QChar(char16_t(0x0410 + code - 192)));
}

// A code out of range and a code without a name look the same to the caller.
QString VirtualKeyName(int code) {
    return InRange(code) ? QString::fromLatin1(kVirtualKeyNames[code]) : QStringLiteral("n/a");
}

// "x41", "h41" and "#41" all reach StrToInt as "$41". Only a lower-case letter in the very first
// place counts as a prefix; "X41" or a text with a leading blank is passed on unchanged. The
// number is not held against kKeyCodeCount here, so a caller may get one outside the tables.
int ReadKeyCodeText(const QString &text) {
    if (text.startsWith(u'x') || text.startsWith(u'h') || text.startsWith(u'#'))
        return StrToInt(QLatin1Char('$') + text.mid(1));
    return StrToInt(text);
}
