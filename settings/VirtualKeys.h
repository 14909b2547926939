#pragma once
// Windows virtual-key codes for Qt's key events. The key-code chooser stores
// the code of a released key as Windows numbers it, whatever the platform.

#include <Qt>
#include <QtGlobal>
#include <optional>

// The virtual-key code of a Qt key (QKeyEvent::key()) with its modifiers; the
// keypad modifier picks the VK_NUMPAD and keypad operator codes. Shifted
// punctuation of the US layout maps to its key's code ("!" is VK_1, "?" is
// VK_OEM_2). Keys without a Windows counterpart give nothing.
std::optional<int> VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers);

// The virtual-key code of a key of the typing block (digits, letters and the
// punctuation keys among them) by its place on the keyboard, as the US layout
// names that place: on a Russian or a French layout the key beside Tab still
// gives VK_Q. `scanCode` is the key's native scan code, an XKB keycode (the
// evdev code plus 8) as the X11 and Wayland platforms report it. Other keys,
// and 0 for an event without a scan code, give nothing.
std::optional<int> VirtualKeyFromScanCode(quint32 scanCode);

// The code of a released key: by its place where the scan code names a key
// of the typing block, otherwise by the Qt key (VirtualKeyFromQtKey).
std::optional<int> VirtualKeyOfKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode);
