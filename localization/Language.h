#pragma once
// Language switching, language files and the language dump.

#include <QString>
#include <QStringList>

// Applies a language text: captions (section 3 to the main window, 4 to the
// settings window), labels (section 2), messages (section 1), then row
// visibility.
void ApplyLanguageText(const QStringList &text);
// A language file's path (tried first) or a code "Eng", "Fre", "Rus"; any other
// name applies English and records "Eng" in row 24.
void SetLanguage(const QString &name);
// Applies the file when it holds exactly as many lines as the built-in English
// text; otherwise changes nothing.
void LoadLanguageFile(const QString &path);
void ChooseLanguageFile();
// The current texts of the program as a language text of four sections.
QStringList BuildLanguageText(const QString &separator);
// Writes BuildLanguageText to "CurrentLanguage.lng" in the profile folder
// (beside the executable, or the per-user configuration folder).
void DumpCurrentLanguage();
QString LanguageDumpFileName();
// Puts the built-in English language text into the working buffer.
void LoadEnglishIntoWorkingBuffer();
