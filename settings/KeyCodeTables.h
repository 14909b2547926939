#pragma once
// The four views of a key or character code 0..255 that the key-code chooser
// lists, and the reading of a code from a grid cell.

#include <QString>

inline constexpr int kKeyCodeCount = 256;

// "000".."255".
QString KeyCodeDecimalText(int code);
// "00".."FF".
QString KeyCodeHexText(int code);
// Control names for 0..31 and 127, "SP" for 32, the ASCII character for
// 33..126, the Windows code page 1251 character for 128..255.
QString KeyCodeCharText(int code);
// The Windows virtual-key constant name of the code, or "n/a".
QString VirtualKeyName(int code);

// Reads a key code: "x", "h" or "#" followed by hexadecimal digits, otherwise
// the common integer syntax. Raises LensoraError "\"<text>\" is an invalid
// integer", where for the three prefixes the text shown is the digits after
// "$".
int ReadKeyCodeText(const QString &text);
