/*
 * Checks that exceptions thrown by event handlers, slots and start-up code turn into reported
 * texts while the program goes on. The fixture installs a presenter that collects the texts in
 * `shown`, and timers or actions then run the throwing code. Waiting is bounded, so a stalled
 * event loop fails a test instead of hanging it. The last test works without the fixture's
 * presenter and looks at the error count of an unattended run.
 */
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "support/ScopedRunMode.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ErrorHandler : public testing::Test {
protected:
    QStringList shown;
    void SetUp() override {
        LensoraApplication::SetErrorPresenter([this](const QString &text) { shown << text; });
    }
    // The presenter holds a pointer to this fixture, so it has to be taken out before the fixture
    // is destroyed.
    void TearDown() override { LensoraApplication::SetErrorPresenter({}); }

    // Whether `done` came true within the bound.
    [[nodiscard]] static bool ProcessEventsUntil(const std::function<bool()> &done) {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Asked once more after the loop, so a condition that came true in the last pass counts
        // even if the time is up.
        return done();
    }
};

TEST_F(ErrorHandler, AThrowingHandlerShowsItsTextAndEventsGoOn) {
    int laterEvents = 0;
    QTimer::singleShot(0, [] { throw LensoraError(QStringLiteral("\"abc\" is an invalid integer")); });
    // Due after the throwing timer, so it can run only if the loop outlived the exception.
    QTimer::singleShot(1, [&] { ++laterEvents; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return laterEvents > 0; })) << "events stopped after the throw";
    EXPECT_EQ(shown, QStringList{QStringLiteral("\"abc\" is an invalid integer")});
    EXPECT_EQ(laterEvents, 1);
}

TEST_F(ErrorHandler, ActionsThatThrowReportOncePerTrigger) {
    QAction action;
    // A report does not break the connection: the second trigger throws and is reported again, and
    // equal texts are not merged.
    QObject::connect(&action, &QAction::triggered, &action, Guarded([] { throw std::runtime_error("disk full"); }));
    int after = 0;
    QTimer::singleShot(0, [&] { action.trigger(); });
    QTimer::singleShot(0, [&] { action.trigger(); });
    QTimer::singleShot(2, [&] { ++after; });
    ASSERT_TRUE(ProcessEventsUntil([&] { return after > 0; })) << "events stopped after the throws";
    EXPECT_EQ(shown, (QStringList{QStringLiteral("disk full"), QStringLiteral("disk full")}));
}

// A guarded slot reports before control returns into Qt: the emitter's own
// frames never see the exception (they are built without exception support).
TEST_F(ErrorHandler, GuardedSlotsReportInsideTheSlot) {
    struct Receiver : QObject {
        void Fail() { throw LensoraError(QStringLiteral("member")); }
    } receiver;
    QAction action;
    QObject::connect(&action, &QAction::triggered, &receiver, Guarded(&receiver, &Receiver::Fail));
    QObject::connect(&action, &QAction::triggered, &receiver, Guarded([] { throw std::runtime_error("lambda"); }));
    // An int carries no text, so the fixed "Unknown error" is shown. Slots run in the order they
    // were connected, which makes the order of the three texts certain.
    QObject::connect(&action, &QAction::triggered, &receiver, Guarded([] { throw 42; }));
    EXPECT_NO_THROW(action.trigger());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("member"), QStringLiteral("lambda"), QStringLiteral("Unknown error")}));
}

TEST_F(ErrorHandler, StartUpCodeIsGuardedToo) {
    bool ranAfter = false;
    // Returns normally after the report, so the next start-up step still runs.
    RunGuarded([] { throw LensoraError(QStringLiteral("Cannot read \"x.ini\"")); });
    RunGuarded([&] { ranAfter = true; });
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cannot read \"x.ini\"")});
    EXPECT_TRUE(ranAfter);
}

// In an unattended run no box waits for a person; the error still counts.
TEST(UnattendedErrorHandler, ShowsNoBoxAndCounts) {
    const ScopedRunMode unattended({true, false});
    // The count is shared by the whole process, so earlier reports would add to it.
    LensoraApplication::ResetReportedErrorCount();
    QStringList boxes;
    // Runs inside a box's own event loop if one opens, and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            boxes << box->windowTitle();
            box->close();
        }
    });
    // Has to start before the first report: a modal box would hold that call until something
    // closed it.
    closer.start(10);
    LensoraApplication::ReportError(QStringLiteral("The video device \"Broken Camera\" could not be opened"));
    LensoraApplication::ReportError(QStringLiteral("second"));
    closer.stop();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(LensoraApplication::ReportedErrorCount(), 2);
}

}  // namespace
