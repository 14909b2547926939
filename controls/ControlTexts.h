#pragma once
// Camera controls as text: one line per control for `-list_devices
// --controls`, and the NAME=VALUE of `--control=`.

#include "platform/capture/CameraControls.h"

#include <QString>

#include <optional>

// "NAME TYPE min=MIN max=MAX step=STEP default=DEFAULT value=VALUE", then
// " flags=F,F" when any of inactive, read-only, automatic, changes-others
// hold, then for menus " menu=VALUE:Caption|VALUE:Caption" (holes left
// out). TYPE is int, bool, menu or button. Words and order never change,
// so that a script can split the line at blanks up to "menu=".
QString ControlListLine(const CameraControl &control);

// "NAME=VALUE" with VALUE an integer in any of the program's notations; the
// name in lower case. Nothing when the text is not of that shape.
std::optional<ControlSetting> ParseControlSetting(const QString &text);
