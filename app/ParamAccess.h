#pragma once
// The only way to read and write the parameter table (column 1 of the settings
// grid) and the message table. Readers repair bad values to the row's default.

#include "app/ParameterRows.h"

#include <QString>

int GetParamInt(int row);
QString GetParamText(int row);
void SetParamInt(int row, int value);
void SetParamText(int row, const QString &text);
void FitCommentColumn();
// Message n (1-based) of the current message table, or the empty text.
QString GetLString(int n);
