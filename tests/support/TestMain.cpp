// main() of every test program: a QApplication on the offscreen platform,
// then GoogleTest, every test with a program folder of its own.

#include "app/AppPaths.h"
#include "app/LensoraApplication.h"
#include "support/HangWatchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <memory>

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

}  // namespace

int main(int argc, char **argv) {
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
