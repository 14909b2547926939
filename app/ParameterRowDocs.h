#pragma once
// What each parameter row means and which values it takes, for the user's
// documentation (README and manual page are generated from it together with
// the defaults of ParameterRows). Kept apart from the built-in table because
// the program itself never reads it. Texts may hold `code` in backquotes.

#include "app/ParameterRows.h"

#include <array>

struct ParameterRowDoc {
    int row;   // Row::...
    const char *meaning;
    const char *values;
};

// Rows 1..25 in order; row 0, the header, is documented by none.
extern const std::array<ParameterRowDoc, kParameterRowCount - 1> kParameterRowDocs;
