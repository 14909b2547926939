#pragma once
// The size of the picture for a source length and a scale in percent:
// length * scale / 100, computed exactly and rounded to the nearest integer
// with halves to even. Results beyond the int range are clamped.

int ScaledLength(int length, int scalePercent);
