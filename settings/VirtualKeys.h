#pragma once
// Windows virtual-key codes for Qt's key events. The key-code chooser stores
// the code of a released key as Windows numbers it, whatever the platform.

#include <Qt>
#include <optional>

// The virtual-key code of a Qt key (QKeyEvent::key()) with its modifiers; the
// keypad modifier picks the VK_NUMPAD and keypad operator codes. Shifted
// punctuation of the US layout maps to its key's code ("!" is VK_1, "?" is
// VK_OEM_2). Keys without a Windows counterpart give nothing.
std::optional<int> VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers);
