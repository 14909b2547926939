#include "localization/Language.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/BusyCursor.h"
#include "app/ParamAccess.h"
#include "localization/CaptionSlots.h"
#include "localization/LanguageText.h"
#include "platform/AtomicFile.h"
#include "settings/SettingsMain.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

namespace {
constexpr int kFirstCaptionSection = 3;
constexpr int kLabelColumn = 2;
}  // namespace

void ApplyLanguageText(const QStringList &text) {
    int section = kFirstCaptionSection;
    for (QWidget *window : LocalizedWindows()) ApplyCaptions(window, ExtractSection(text, section++));

    const QStringList labels = ExtractSection(text, 2);
    if (!labels.isEmpty()) {
        FormSettings->sg->setRowCount(static_cast<int>(labels.size()));
        FormSettings->Memo3 = labels;
        FormSettings->FillLabelColumn(FormSettings->Memo3);
        FitCommentColumn();
    }
    const QStringList messages = ExtractSection(text, 1);
    if (!messages.isEmpty()) FormSettings->mLStrings = messages;

    ShowAllRows();
    HideUnlabelledRows();
}

void ShowAllRows() {
    QTableWidget *grid = FormSettings->sg;
    const int height = grid->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->rowHeight(row) == 0) grid->setRowHeight(row, height);
}

void HideUnlabelledRows() {
    QTableWidget *grid = FormSettings->sg;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *label = grid->item(row, kLabelColumn);
        if (!label || label->text().isEmpty()) grid->setRowHeight(row, 0);   // blanks are a label
    }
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
    SetParamText(24, used);
}

void LoadLanguageFile(const QString &path) {
    BusyCursor busy;
    if (!QFileInfo(path).isFile()) return;
    QStringList lines = ReadLanguageFile(path);
    NormalizeSeparatorLines(lines, kSeparatorLine);
    if (lines.size() != kLanguageTextLineCount) return;   // not a language text of this program
    FormSettings->mLocalization = lines;
    ApplyLanguageText(FormSettings->mLocalization);
    SetParamText(24, path);
}

void ChooseLanguageFile() {
    const QString path = FormSettings->ChooseFileToOpen();
    if (!path.isEmpty()) LoadLanguageFile(path);
}

QStringList BuildLanguageText(const QString &separator) {
    QStringList lines;
    lines << separator << FormSettings->mLStrings << separator;
    QTableWidget *grid = FormSettings->sg;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem *label = grid->item(row, kLabelColumn);
        lines << (label ? label->text() : QString());
    }
    lines << separator;
    for (QWidget *window : LocalizedWindows()) {
        CollectCaptions(window, lines);
        lines << separator;
    }
    return lines;
}

QString LanguageDumpFileName() { return OwnFilePath(OwnFile::LanguageDump); }

void DumpCurrentLanguage() {
    BusyCursor busy;
    FormSettings->mLocalization = BuildLanguageText(kSeparatorLine.toString());
    WriteFileAtomically(LanguageDumpFileName(), LanguageDumpBytes(FormSettings->mLocalization));
}

void LoadEnglishIntoWorkingBuffer() { FormSettings->mLocalization = BuiltInLanguageText(u"Eng"); }
