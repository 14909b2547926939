// The recording's state and title on a clock of the test's own.

#include "capture/CaptureTestSupport.h"
#include "snapshots/RecordingSession.h"

#include <gtest/gtest.h>

namespace {

using State = RecordingSession::State;

// Milliseconds are cut off, not rounded: 999 still shows 00:00. 3'661'000 ms are 3661 s, or 1 h, 1
// min and 1 s, shown as 1:01:01. Hours are not padded and may grow past two digits.
TEST(RecordingTitlePrefix, ShowsHoursOnlyWhenThereAreSome) {
    struct Case {
        qint64 elapsedMs;
        const char *prefix;
    };
    const Case cases[] = {
        {0, "\u25CF 00:00 \u2014 "},
        {999, "\u25CF 00:00 \u2014 "},
        {61'000, "\u25CF 01:01 \u2014 "},
        {3'599'999, "\u25CF 59:59 \u2014 "},
        {3'600'000, "\u25CF 1:00:00 \u2014 "},
        {3'661'000, "\u25CF 1:01:01 \u2014 "},
        {100LL * 3'600'000 + 5'000, "\u25CF 100:00:05 \u2014 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecordingTitlePrefix(c.elapsedMs).toStdString(), c.prefix) << c.elapsedMs;
}

// The session gets the time by calling the lambda, so a test moves its title on by adding to
// nowMs. The limits of a timed run do not follow nowMs: they run on a real timer.
class Session : public ::testing::Test {
protected:
    // Not zero, so that a title counted from the clock's origin instead of from the first frame
    // would show.
    qint64 nowMs = 1'000'000;
    RecordingSession session{[this] { return nowMs; }};
};

TEST_F(Session, CountsFromTheFirstFrameRecordedPastAnHour) {
    EXPECT_FALSE(session.Started(QStringLiteral("Lensora")));   // nothing was starting
    EXPECT_EQ(session.state(), State::Idle);
    session.Begin();
    EXPECT_EQ(session.state(), State::Starting);
    EXPECT_TRUE(session.Runs());
    nowMs += 4'000;   // the wait for the first frame does not count
    ASSERT_TRUE(session.Started(QStringLiteral("Lensora")));
    EXPECT_EQ(session.Title(), QStringLiteral("\u25CF 00:00 \u2014 Lensora"));
    // 3602 s after the first frame make 1:00:02. Had the 4 s of waiting counted, it would read
    // 1:00:06.
    nowMs += 3'600'000 + 2'000;
    EXPECT_EQ(session.Title(), QStringLiteral("\u25CF 1:00:02 \u2014 Lensora"));
    session.SetUsualTitle(QStringLiteral("Lensora - Fre"));
    EXPECT_EQ(session.Title(), QStringLiteral("\u25CF 1:00:02 \u2014 Lensora - Fre"));

    // End reports what was running and returns the session to Idle in one step, yet keeps the
    // usual title that was set during the recording.
    const RecordingSession::Ending ending = session.End();
    EXPECT_TRUE(ending.wasRecording);
    EXPECT_FALSE(ending.timedRun);
    EXPECT_EQ(session.state(), State::Idle);
    EXPECT_EQ(session.UsualTitle(), QStringLiteral("Lensora - Fre"));
}

TEST_F(Session, AnEndBeforeTheFirstFrameLeavesTheTitleAlone) {
    session.Begin();
    const RecordingSession::Ending ending = session.End();
    EXPECT_FALSE(ending.wasRecording);
    EXPECT_FALSE(session.Runs());
}

TEST_F(Session, ATimedRunEndsWithItsRecording) {
    session.SetTimedRun(1);
    session.Begin();
    session.AwaitFirstFrame(5'000);
    ASSERT_TRUE(session.Started(QStringLiteral("Lensora")));
    const RecordingSession::Ending ending = session.End();
    EXPECT_TRUE(ending.timedRun);
    // The ending hands the flag over once. It is then cleared, so a later recording is not taken
    // for a timed one.
    EXPECT_FALSE(session.TimedRun());
}

// A length beyond what a timer counts in milliseconds runs as long as a timer
// can count (24 days) instead of wrapping round to no time at all.
TEST_F(Session, ATimedRunCountsItsLengthFromTheFirstFrame) {
    struct Case {
        int seconds;
        qint64 leftAtLeastMs;
    };
    // 3'000'000 s are 3'000'000'000 ms, more than the 2'147'483'647 a signed 32-bit count holds,
    // so this case expects nearly that limit instead of its full length.
    const Case cases[] = {{1, 500}, {3600, 3'599'000}, {3'000'000, 2'147'000'000}};
    for (const Case &c : cases) {
        session.SetTimedRun(c.seconds);
        session.Begin();
        session.AwaitFirstFrame(5'000);
        EXPECT_GT(session.RunTimeLeftMs(), 4'000) << c.seconds;   // the wait for the first frame runs
        // The 5 s wait plus the 5 % by which a coarse timer may be late.
        EXPECT_LE(session.RunTimeLeftMs(), 5'250) << c.seconds;
        ASSERT_TRUE(session.Started(QStringLiteral("Lensora")));
        EXPECT_GE(session.RunTimeLeftMs(), c.leftAtLeastMs) << c.seconds;
        // Widened before multiplying: 3'000'000 times 1050 does not fit in an int.
        EXPECT_LE(session.RunTimeLeftMs(), qint64{c.seconds} * 1050) << c.seconds;   // a coarse timer's 5 %
        session.End();
        // No timer runs after the end, which is reported as -1 and not as 0 ms left.
        EXPECT_EQ(session.RunTimeLeftMs(), -1) << c.seconds;
    }
}

TEST_F(Session, ATimedRunWithoutAFrameTimesOut) {
    bool timedOut = false;
    QObject::connect(&session, &RecordingSession::RunTimedOut, [&timedOut] { timedOut = true; });
    session.SetTimedRun(1);
    session.Begin();
    session.AwaitFirstFrame(20);
    EXPECT_TRUE(WaitUntil([&timedOut] { return timedOut; }));
    EXPECT_EQ(session.state(), State::Starting);   // the window decides what a time-out means
}

}  // namespace
