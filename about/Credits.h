#pragma once
// The hidden credits page of the about window.

#include <QString>

// Typed anywhere into the about text, it makes OK show the credits.
inline constexpr char kCreditsCodeWord[] = "PRISMA";

// The credits as stored in the program: scrambled, so that they do not show
// up as plain text in the executable.
QString StoredCredits();

// Undoes the substitution of StoredCredits(): each character of our own
// alphabet becomes its plain counterpart; every other character (line
// breaks, for one) stays, so the result is as long as `scrambled`.
QString RevealCredits(const QString &scrambled);
