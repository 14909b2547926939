/*
 * Reads and writes single cells of the settings grid that FormSettings holds. A getter that meets
 * an unusable value writes the row's default into the grid first, so reading can change the table.
 * Both setters end in SetParamText, which fits the comment column after the write.
 */
#include "app/ParamAccess.h"

#include "app/AppWindows.h"
#include "base/IntegerSyntax.h"
#include "settings/SettingsMain.h"

namespace {

bool HasRow(int row) { return row >= 0 && row < FormSettings->RowCount(); }

QString DefaultLine(int row) {
    const QStringList &defaults = FormSettings->DefaultSettings;
    return row >= 0 && row < defaults.size() ? defaults[row] : QString();
}

}  // namespace

int GetParamInt(int row) {
    if (!HasRow(row)) return kInvalidParam;
    // Text that is no integer and a cell holding the marker number itself end alike: both are
    // replaced by the default.
    const int value = TryStrToInt(FormSettings->Value(row)).value_or(kInvalidParam);
    if (value != kInvalidParam) return value;
    const QString fallback = DefaultLine(row);
    FormSettings->SetValue(row, fallback);
    FormSettings->FitCommentColumn();
    // A row with a text default, such as "Eng", gives kInvalidParam here.
    return TryStrToInt(fallback).value_or(kInvalidParam);
}

QString GetParamText(int row) {
    if (!HasRow(row)) return DefaultLine(row);
    if (FormSettings->Value(row).trimmed().isEmpty()) {
        FormSettings->SetValue(row, DefaultLine(row));
        FormSettings->FitCommentColumn();
    }
    return FormSettings->Value(row);
}

void SetParamInt(int row, int value) { SetParamText(row, QString::number(value)); }

void SetParamText(int row, const QString &text) {
    FormSettings->SetValue(row, text);
    FormSettings->FitCommentColumn();
}

QString GetLString(int n) {
    const QStringList &messages = FormSettings->mLStrings;
    return n >= 1 && n <= messages.size() ? messages[n - 1] : QString();
}
