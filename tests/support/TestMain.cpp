// main() of every test program: a QApplication on the offscreen platform,
// then GoogleTest, every test with a program folder of its own, and what the
// libraries write for themselves kept in the build folder.

#include "app/AppPaths.h"
#include "app/LensoraApplication.h"
#include "support/HangWatchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <memory>
#include <utility>

namespace {

// The files the program keeps beside its executable (the default profile, the
// language dump, the update endpoint) and shots under a relative name go into
// a temporary folder that lives for one test, which is also the current
// folder: nothing is left beside the test programs or where they were started,
// and no test sees what another left.
class ProgramFolderPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        folder_ = std::make_unique<QTemporaryDir>();
        if (!folder_->isValid()) qFatal("no temporary folder: %s", qPrintable(folder_->errorString()));
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        SetExecutablePathForTests(folder_->filePath(name));
        started_ = QDir::currentPath();
        QDir::setCurrent(folder_->path());
    }
    void OnTestEnd(const testing::TestInfo &) override {
        QDir::setCurrent(started_);
        SetExecutablePathForTests(QString());
        folder_.reset();
    }

    std::unique_ptr<QTemporaryDir> folder_;
    QString started_;
};

// Qt's file dialogs keep their settings, openbox and GStreamer their caches
// (GStreamer its plugin registry, shared by every test), wireplumber its state:
// all in the build folder, never in the home of whoever runs the tests. Set
// here, not by CTest, so that a test program started by hand does the same and
// its children (drills, helpers) inherit it. A runtime folder given from
// outside stays: it is the session's (a private weston's socket lies there);
// without one, Qt would make one in the temporary folder and leave it there.
void KeepLibraryFilesInTheBuild() {
    const QDir home(QStringLiteral(LENSORA_TEST_HOME));
    const std::pair<const char *, const char *> folders[] = {
        {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},
        {"XDG_DATA_HOME", "data"},     {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto &[variable, name] : folders) {
        const bool runtime = QByteArray(variable) == "XDG_RUNTIME_DIR";
        if (runtime && !qEnvironmentVariableIsEmpty(variable)) continue;
        const QString folder = home.filePath(QString::fromLatin1(name));
        if (!QDir().mkpath(folder)) qFatal("cannot make %s", qPrintable(folder));
        // Qt and PipeWire take a runtime folder only when it is the user's alone.
        if (runtime)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(folder));
    }
    qputenv("GST_REGISTRY", QByteArrayLiteral(LENSORA_TEST_GST_REGISTRY));
}

}  // namespace

int main(int argc, char **argv) {
    KeepLibraryFilesInTheBuild();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
    LensoraApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProgramFolderPerTest);
    // Below CTest's timeout of 120 s, with time left to print the stacks.
    const int hangSeconds = qEnvironmentVariableIntValue("LENSORA_TEST_HANG_SECONDS");
    testing::UnitTest::GetInstance()->listeners().Append(
        new HangWatchdog(std::chrono::seconds(hangSeconds > 0 ? hangSeconds : 100)));
    return RUN_ALL_TESTS();
}
