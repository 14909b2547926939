#pragma once
// The only way to read and write the parameter table (the settings grid's
// values) and the message table. Readers repair bad values to the row's
// default. Rows are given by name (Row::Scale) or by number.

#include "app/ParameterRows.h"

#include <QString>

int GetParamInt(int row);
QString GetParamText(int row);
void SetParamInt(int row, int value);
void SetParamText(int row, const QString &text);
// Message n (1-based) of the current message table, or the empty text.
QString GetLString(int n);
