#pragma once
// The size of the picture for a source length and a scale in percent: the
// factor scale/100 is formed first in extended precision, the product rounded
// to the nearest integer with halves to even. Results beyond the int range are
// clamped.

int ScaledLength(int length, int scalePercent);
