// A stream's health on a clock the test moves: the stall and undecodable
// rules at their edges, and the first failure kept and reported once.

#include "platform/capture/StreamHealth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What happens to the stream, at a time on the test's clock.
struct Step {
    enum What { Frame, Decoded, Undecodable, Look } what;
    qint64 atMs;
};

struct Case {
    const char *name;
    qint64 frameIntervalMs;
    std::vector<Step> steps;
    const char *expected;   // the failure's text after "The camera "Cam" ", empty for none
};

TEST(StreamHealth, TheTimeRulesAtTheirEdges) {
    using S = Step;
    const Case cases[] = {
        {"no frame yet: never stalled", 0, {{S::Look, 60000}}, ""},
        {"frames, then just the stall time", 0, {{S::Frame, 1000}, {S::Look, 6000}}, ""},
        {"frames, then longer than the stall time", 0, {{S::Frame, 1000}, {S::Look, 6001}}, "stopped sending pictures."},
        {"a frame now and then keeps it alive", 0,
         {{S::Frame, 1000}, {S::Look, 5000}, {S::Frame, 5500}, {S::Look, 10000}}, ""},
        {"a slow camera: three intervals count", 4000, {{S::Frame, 1000}, {S::Look, 12000}}, ""},
        {"a slow camera past three intervals", 4000, {{S::Frame, 1000}, {S::Look, 13001}}, "stopped sending pictures."},
        {"undecodable for just under the window", 0,
         {{S::Undecodable, 1000}, {S::Undecodable, 3999}}, ""},
        {"undecodable from the start for the window", 0,
         {{S::Undecodable, 1000}, {S::Undecodable, 4000}}, "sends pictures that cannot be decoded."},
        {"a bad frame now and then is skipped", 0,
         {{S::Decoded, 1000}, {S::Undecodable, 3000}, {S::Decoded, 3500}, {S::Undecodable, 6000}}, ""},
        {"undecodable since the last good frame", 0,
         {{S::Decoded, 1000}, {S::Undecodable, 3000}, {S::Undecodable, 4000}}, "sends pictures that cannot be decoded."},
        {"the first failure stays", 0,
         {{S::Undecodable, 0}, {S::Frame, 1}, {S::Undecodable, 3000}, {S::Look, 9000}},
         "sends pictures that cannot be decoded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 now = 0;
        int reports = 0;
        StreamHealth health(QStringLiteral("Cam"), [&] { ++reports; }, [&] { return now; });
        health.SetFrameInterval(c.frameIntervalMs);
        for (const Step &step : c.steps) {
            now = step.atMs;
            switch (step.what) {
            case S::Frame: health.NoteArrival(); break;
            case S::Decoded: health.NoteDecoded(health.NoteArrival(), true); break;
            case S::Undecodable: health.NoteDecoded(health.NoteArrival(), false); break;
            case S::Look: health.CheckForStall(); break;
            }
        }
        const std::string expected = *c.expected ? std::string("The camera \"Cam\" ") + c.expected : "";
        EXPECT_EQ(health.FailureText().toStdString(), expected);
        EXPECT_EQ(health.HasFailed(), !expected.empty());
        EXPECT_EQ(reports, expected.empty() ? 0 : 1);
    }
}

// Elements downstream of a failed one post errors of their own: only the
// first is kept and reported, with its own words for a failed start.
TEST(StreamHealth, KeepsAndReportsTheFirstFailureOnce) {
    int reports = 0;
    StreamHealth health(QStringLiteral("Cam"), [&] { ++reports; }, [] { return qint64(0); });
    health.NoteFailure(QStringLiteral("Device busy"), QStringLiteral("first"));
    health.NoteDisconnected();
    health.NoteFailure(QStringLiteral("Internal data stream error"), QStringLiteral("second"));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(health.FailureText(), QStringLiteral("first"));
    EXPECT_EQ(health.FailureReason(), QStringLiteral("Device busy"));

    StreamHealth gone(QStringLiteral("Cam"), [] {}, [] { return qint64(0); });
    gone.NoteDisconnected();
    EXPECT_EQ(gone.FailureText(), QStringLiteral("The camera \"Cam\" was disconnected."));
    EXPECT_TRUE(gone.FailureReason().isEmpty());
}

}  // namespace
