#include "app/ProcessCommandLine.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/IntegerSyntax.h"
#include "app/LensoraApplication.h"
#include "app/Profiles.h"
#include "app/TextUtil.h"
#include "app/uMain.h"
#include "localization/Language.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString kDumpKey = QStringLiteral("-dump_default_language");
const QString kProfileKey = QStringLiteral("-profile=");
const QString kScreenshotKey = QStringLiteral("-screenshot=");
const QString kDelimitersKey = QStringLiteral("-delimiters=");
const QString kParametersKey = QStringLiteral("-parameters=");
constexpr int kInvalidScreenshotDelayMs = 3000;
}  // namespace

CommandLineOutcome ProcessCommandLine() {
    return ProcessCommandLine(QCoreApplication::arguments(), QCoreApplication::applicationFilePath());
}

CommandLineOutcome ProcessCommandLine(const QStringList &arguments, const QString &executablePath) {
    // The dump is looked for first, anywhere in any argument, before anything
    // else is read or applied.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (AsciiLowerCase(arguments[i]).contains(kDumpKey)) {
            // The option always ends the process; a dump that failed says so.
            bool written = false;
            RunGuarded([&] {
                DumpCurrentLanguage();
                written = true;
            });
            return written ? CommandLineOutcome::Quit : CommandLineOutcome::QuitFailed;
        }
    }

    QString delimitersText;
    QString parametersText;
    QChar pairSeparator = u'&';
    QChar valueSeparator = u'=';
    bool profileSeen = false;
    bool delimitersSeen = false;
    bool parametersSeen = false;

    const OwnFileContext files = SystemFileContext(executablePath);
    fMain->ProfileFileName = OwnFilePath(OwnFile::DefaultProfile, files);
    LoadEnglishIntoWorkingBuffer();

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString lower = AsciiLowerCase(argument);
        if (lower.contains(kProfileKey)) {
            // Names are relative to the folder of the default profile; a name
            // that is no existing file is dropped without a word.
            const QString path = ProfileOptionFileName(OptionValue(kProfileKey, argument), files);
            if (QFileInfo(path).isFile()) fMain->ProfileFileName = path;
            profileSeen = true;
        } else if (lower.contains(kScreenshotKey)) {
            fMain->ScreenshotDelay =
                TryStrToInt(OptionValue(kScreenshotKey, argument)).value_or(kInvalidScreenshotDelayMs);
        } else if (lower.contains(kDelimitersKey)) {
            delimitersText = OptionValue(kDelimitersKey, argument);
            delimitersSeen = true;
        } else if (lower.contains(kParametersKey)) {
            parametersText = OptionValue(kParametersKey, argument);
            parametersSeen = true;
        } else if (profileSeen && delimitersSeen && parametersSeen) {
            break;
        }
    }

    if (!parametersText.isEmpty()) {
        if (delimitersText.size() == 2) valueSeparator = delimitersText[1];
        if (!delimitersText.isEmpty()) pairSeparator = delimitersText[0];
    }

    LoadProfile(QString(), true, parametersText, pairSeparator, valueSeparator);
    fMain->Timer3.setInterval(std::max(fMain->ScreenshotDelay, 0));
    return CommandLineOutcome::Run;
}
