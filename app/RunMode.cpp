/*
 * Holds one process-wide run mode, its flags false until SetRunMode replaces it.
 */
#include "app/RunMode.h"

namespace {
RunMode &Mode() {
    static RunMode mode;
    return mode;
}
}  // namespace

const RunMode &CurrentRunMode() { return Mode(); }

void SetRunMode(const RunMode &mode) { Mode() = mode; }
