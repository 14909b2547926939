#include "app/Profiles.h"

#include "about/fAbout.h"
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/BusyCursor.h"
#include "app/CommandLine.h"
#include "base/IntegerSyntax.h"
#include "app/ParamAccess.h"
#include "app/Saturating.h"
#include "app/uMain.h"
#include "localization/Language.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "settings/SettingsMain.h"

#include <QFileInfo>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kSection = QString::fromLatin1(kSettingsSection);

// The table never needs more rows: a larger count reads this many items (the
// language then cuts the grid to its labels, as for any count above 26), so no
// profile can make the grid allocate without end, and none loses its values.
constexpr int kMaxParameterCount = 1000;

struct UsageCounters {
    std::int64_t runCount = 0;
    std::int64_t totalSeconds = 0;
    QDateTime loadTime;
    QString summary = QStringLiteral("0.0.0");
};

UsageCounters &Usage() {
    static UsageCounters counters;
    return counters;
}

bool &UpdateCheckAllowed() {
    static bool allowed = true;
    return allowed;
}

std::function<QDateTime()> &Clock() {
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

std::array<IniPropStorage *, 3> ProfileStorages() {
    return {&fMain->ips, &fmAbout->ips, &FormSettings->ips};
}

void PointStoragesAt(const QString &fileName) {
    for (IniPropStorage *storage : ProfileStorages()) storage->SetFileName(fileName);
}

// The usage counters as a profile holds them, not yet taken as numbers.
struct StoredCounters {
    QString runCount;       // SE
    QString totalSeconds;   // ST
    QString lastSeconds;    // SL
};

StoredCounters ReadStoredCounters(const IniFile &ini) {
    return {ini.ValueOr(kSection, QStringLiteral("SE"), QString()),
            ini.ValueOr(kSection, QStringLiteral("ST"), QString()),
            ini.ValueOr(kSection, QStringLiteral("SL"), QString())};
}

void LoadUsageCounters(const StoredCounters &stored) {
    UsageCounters &usage = Usage();
    usage.runCount = TryStrToInt64(stored.runCount).value_or(0);
    usage.loadTime = Clock()();
    usage.totalSeconds = TryStrToInt64(stored.totalSeconds).value_or(0);
    const std::int64_t lastSeconds = TryStrToInt64(stored.lastSeconds).value_or(0);
    usage.summary = QStringLiteral("%1.%2.%3").arg(usage.runCount).arg(usage.totalSeconds).arg(lastSeconds);
}

void SaveUsageCounters(IniFile &ini) {
    const UsageCounters &usage = Usage();
    const QDateTime loaded = usage.loadTime.isValid() ? usage.loadTime : Clock()();
    const std::int64_t elapsed = loaded.msecsTo(Clock()()) / 1000;
    ini.SetValue(kSection, QStringLiteral("SE"), QString::number(SaturatingAdd<std::int64_t>(usage.runCount, 1)));
    ini.SetValue(kSection, QStringLiteral("SL"), QString::number(elapsed));
    ini.SetValue(kSection, QStringLiteral("ST"), QString::number(SaturatingAdd<std::int64_t>(usage.totalSeconds, elapsed)));
}

// The stored value list of a profile: ParameterItem1..n when "ParameterCount"
// is given, the built-in defaults when it is not.
QStringList ReadStoredValues(const IniFile &ini) {
    const QString countText = ini.ValueOr(kSection, QStringLiteral("ParameterCount"), QString());
    if (countText.isEmpty()) return FormSettings->DefaultSettings;
    const int count = std::min(TryStrToInt(countText).value_or(0), kMaxParameterCount);
    QStringList keys;
    for (int k = 1; k <= count; ++k) keys << QStringLiteral("ParameterItem%1").arg(k);
    // One pass over the file for all of them: a profile may be large.
    QStringList values;
    for (const std::optional<QString> &value : ini.Values(kSection, keys)) values << value.value_or(QString());
    return values;
}

// Fills the table with `values` (the defaults, perhaps with overrides) and the
// current labels, and applies it.
void ResetSettingsTo(const QStringList &values) {
    FormSettings->settings1 = values;
    FormSettings->FillValueColumn(FormSettings->settings1);
    FormSettings->FillLabelColumn(FormSettings->Memo3);
    SetCurrentProfile();
    FormSettings->FitCommentColumn();
}

}  // namespace

void LoadProfile(const QString &fileName, bool applyAll, const QString &parametersText,
                 QChar pairSeparator, QChar valueSeparator) {
    BusyCursor busy;
    const QString remembered = FormSettings->ips.FileName();
    const QString name = fileName.isEmpty() ? fMain->ProfileFileName : fileName;
    PointStoragesAt(name);
    // However the load ends, the storages point back where they were.
    struct PointBack {
        QString fileName;
        ~PointBack() { PointStoragesAt(fileName); }
    } pointBack{remembered};

    // A file that exists but cannot be read counts as missing; its error
    // reaches the user once the load is done. So does an error while applying
    // (a camera that fails to start, say), but only after the column width and
    // the usage counters are read, so that the next save does not reset them.
    std::exception_ptr pendingError;
    // Anything there is read: what is no regular file (a FIFO, a device) is
    // refused by the load, with the reason.
    bool exists = QFileInfo::exists(name);
    std::optional<IniFile> ini;
    if (exists) {
        try {
            ini = IniFile::Load(name);
        } catch (...) {
            pendingError = std::current_exception();
            exists = false;
        }
    }
    QString columnWidth;
    StoredCounters counters;
    QString updateCheck;
    if (exists) {
        FormSettings->mLDefaultSV = ReadStoredValues(*ini);
        columnWidth = ini->ValueOr(kSection, QStringLiteral("SGColumnWidth1"), QString());
        counters = ReadStoredCounters(*ini);
        updateCheck = ini->ValueOr(kSection, QString::fromLatin1(kUpdateCheckKey), QString());
    }
    UpdateCheckAllowed() = TryStrToInt(updateCheck) != 0;
    // The windows' storages read the file again: a large profile is not
    // held twice.
    ini.reset();

    if (FormSettings->mLDefaultSV.isEmpty()) {
        // No stored values: the defaults, with this run's overrides on top.
        QStringList values = FormSettings->DefaultSettings;
        if (!parametersText.isEmpty()) ApplyOverrides(values, parametersText, pairSeparator, valueSeparator);
        try {
            ResetSettingsTo(values);
        } catch (...) {
            if (!pendingError) pendingError = std::current_exception();
        }
    } else {
        if (!parametersText.isEmpty())
            ApplyOverrides(FormSettings->mLDefaultSV, parametersText, pairSeparator, valueSeparator);
        FormSettings->settings1 = FormSettings->mLDefaultSV;
        FormSettings->FillValueColumn(FormSettings->settings1);
        if (applyAll) {
            try {
                // The restored bounds are not recorded into rows 7-10: the
                // rows place the window, as at start-up.
                const int applied = fMain->Tag;
                fMain->Tag = 0;
                for (IniPropStorage *storage : ProfileStorages()) storage->Restore();
                fMain->Tag = applied;
                SetCurrentProfile();
            } catch (...) {
                if (!pendingError) pendingError = std::current_exception();
            }
        }
        FormSettings->FitCommentColumn();
    }

    if (exists) {
        const auto width = TryStrToInt(columnWidth);
        if (width) {
            FormSettings->SetValueColumnWidth(*width);   // the comment column takes what is left
        }
    }
    LoadUsageCounters(counters);
    if (pendingError) std::rethrow_exception(pendingError);
}

void SaveProfile(const QString &fileName) {
    BusyCursor busy;
    const QString name = fileName.isEmpty() ? fMain->ProfileFileName : fileName;
    if (name.isEmpty()) return;
    for (IniPropStorage *storage : ProfileStorages()) {
        storage->SetFileName(name);
        storage->Save();
    }
}

void TFormSettings::ipsSavingProperties(IniFile &ini) {
    // The storage's own saves towards the default profile carry the window's
    // bounds only.
    if (ips.FileName().isEmpty()) return;
    settings1 = ValueColumn();
    mLDefaultSV = settings1;
    std::vector<std::pair<QString, QString>> entries;
    entries.emplace_back(QStringLiteral("ParameterCount"), QString::number(mLDefaultSV.size()));
    for (int k = 1; k <= mLDefaultSV.size(); ++k)
        entries.emplace_back(QStringLiteral("ParameterItem%1").arg(k), mLDefaultSV[k - 1]);
    entries.emplace_back(QStringLiteral("SGColumnWidth1"), QString::number(ValueColumnWidth()));
    // One pass over the file for all of them: a profile may be large.
    ini.SetValues(kSection, entries);
    SaveUsageCounters(ini);
}

void SetCurrentProfile() {
    fMain->acRefreshExecute();
    SetLanguage(GetParamText(Row::Language));
    fMain->ApplyParameters();
}

void ResetSettings() { ResetSettingsTo(FormSettings->DefaultSettings); }

void ResetProfile() {
    const QString name = DefaultProfileFileName();
    WriteFileAtomically(name, (FormSettings->mDefaultConfig.join(QStringLiteral("\r\n")) +
                               QStringLiteral("\r\n")).toUtf8());
    LoadProfile(name, true);
}

QString UsageSummary() { return Usage().summary; }

bool ProfileAllowsUpdateCheck() { return UpdateCheckAllowed(); }

void SetProfileClock(std::function<QDateTime()> clock) {
    Clock() = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}
