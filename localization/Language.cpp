#include "localization/Language.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/BusyCursor.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "localization/CaptionSlots.h"
#include "localization/LanguageText.h"
#include "platform/AtomicFile.h"
#include "settings/SettingsMain.h"

#include <QAction>
#include <QFileInfo>

namespace {
constexpr int kFirstCaptionSection = 3;
constexpr int kStopMessage = 7;
constexpr int kStartMessage = 10;
// A dump builds sections 1 to 4 from the program; section 5 is read by nobody.
constexpr int kBuiltSections = 4;
constexpr int kClosingSection = 5;

// Start/Stop tell whether the live view runs: a language text's caption for
// them is a stopped view's, so it yields to the state's message.
void SetStateCaptions() {
    fMain->acStart->setText(GetLString(fMain->VideoRunning() ? kStopMessage : kStartMessage));
}

// Where a current line still shows what the applied text gave it, the applied
// line itself, with any bytes that the windows show as U+FFFD.
void KeepAppliedLines(QStringList &current, const QStringList &applied) {
    const qsizetype count = std::min(current.size(), applied.size());
    for (qsizetype i = 0; i < count; ++i)
        if (current[i] == LanguageLineForDisplay(applied[i])) current[i] = applied[i];
}

}  // namespace

void ApplyLanguageText(const QStringList &lines) {
    const QStringList text = LanguageLinesForDisplay(lines);
    int section = kFirstCaptionSection;
    for (QWidget *window : LocalizedWindows()) ApplyCaptions(window, ExtractSection(text, section++));

    const QStringList labels = ExtractSection(text, 2);
    if (!labels.isEmpty()) FormSettings->SetLabels(labels);
    const QStringList messages = ExtractSection(text, 1);
    if (!messages.isEmpty()) FormSettings->mLStrings = messages;

    FormSettings->ShowAllRows();
    FormSettings->HideUnlabelledRows();
    SetStateCaptions();
}

void SetLanguage(const QString &name) {
    BusyCursor busy;
    if (QFileInfo(name).isFile()) {   // a file of that name wins over the codes
        LoadLanguageFile(name);
        return;
    }
    QString used = name;
    QStringList text = BuiltInLanguageText(used);
    if (text.isEmpty()) {
        used = QStringLiteral("Eng");
        text = BuiltInLanguageText(used);
    }
    FormSettings->mLocalization = text;
    ApplyLanguageText(FormSettings->mLocalization);
    SetParamText(Row::Language, used);
    fMain->SetUnslottedCaptions();
}

void LoadLanguageFile(const QString &path) {
    BusyCursor busy;
    if (!QFileInfo(path).isFile()) return;
    QStringList lines = ReadLanguageFile(path);
    NormalizeSeparatorLines(lines, kSeparatorLine);
    if (lines.size() != kLanguageTextLineCount) return;   // not a language text of this program
    FormSettings->mLocalization = lines;
    ApplyLanguageText(FormSettings->mLocalization);
    SetParamText(Row::Language, path);
    fMain->SetUnslottedCaptions();
}

void ChooseLanguageFile() {
    const QString path = FormSettings->ChooseFileToOpen();
    if (!path.isEmpty()) LoadLanguageFile(path);
}

QStringList BuildLanguageText(const QString &separator) {
    const QStringList &applied = FormSettings->mLocalization;
    QStringList sections[kBuiltSections];
    sections[0] = FormSettings->mLStrings;
    sections[1] = FormSettings->LabelColumn();
    // Parameter rows kept past the language's labels are no part of it.
    while (sections[1].size() > FormSettings->Memo3.size() && sections[1].constLast().isEmpty()) sections[1].removeLast();
    int section = kFirstCaptionSection;
    for (QWidget *window : LocalizedWindows()) CollectDesignedCaptions(window, sections[section++ - 1]);

    QStringList lines;
    for (int n = 1; n <= kBuiltSections; ++n) {
        KeepAppliedLines(sections[n - 1], ExtractSection(applied, n));
        lines << separator << sections[n - 1];
    }
    // The lines nobody reads come from the applied text, as many as make the
    // text as long as a language file, so that it loads back.
    QStringList closing = ExtractSection(applied, kClosingSection);
    closing.resize(std::max<qsizetype>(kLanguageTextLineCount - lines.size() - 2, 0));
    lines << separator << closing << separator;
    return lines;
}

QString LanguageDumpFileName() { return OwnFilePath(OwnFile::LanguageDump); }

void DumpCurrentLanguage() {
    BusyCursor busy;
    // Before any language is applied (the start-up dump) the windows show
    // their designed captions and the grid has no rows: what the program
    // shows then is the English text.
    FormSettings->mLocalization = FormSettings->mLocalization.isEmpty() ? BuiltInLanguageText(u"Eng")
                                                                        : BuildLanguageText(kSeparatorLine.toString());
    WriteFileAtomically(LanguageDumpFileName(), LanguageDumpBytes(FormSettings->mLocalization));
}

void LoadEnglishIntoWorkingBuffer() { FormSettings->mLocalization = BuiltInLanguageText(u"Eng"); }
