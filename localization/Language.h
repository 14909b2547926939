#pragma once
// Language switching and the language dump.

#include <QString>

// Applies the language named by a language code ("Eng", "Fre", "Rus") or a
// language file's path, and records the name used in row 24.
void SetLanguage(const QString &name);
// Writes the current texts of the program to "CurrentLanguage.lng" beside the
// executable.
void DumpCurrentLanguage();
// Puts the built-in English language text into the working buffer.
void LoadEnglishIntoWorkingBuffer();
