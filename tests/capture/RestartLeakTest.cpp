// Stopping and starting the live view again and again leaves nothing of the
// stopped streams behind: no descriptor, no thread and (with GStreamer's leaks
// tracer, which the test turns on for its own process) no pipeline.

#include "CaptureTestSupport.h"

#include "base/LensoraError.h"

#include <QDir>
#include <QFile>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

int OpenDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

int Threads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    }
    return -1;
}

GstTracer *LeaksTracer() {
    GList *tracers = gst_tracing_get_active_tracers();
    GstTracer *found = nullptr;
    for (GList *l = tracers; l != nullptr; l = l->next) {
        if (found == nullptr && g_str_equal(G_OBJECT_TYPE_NAME(l->data), "GstLeaksTracer")) {
            found = GST_TRACER(gst_object_ref(l->data));
        }
    }
    g_list_free_full(tracers, gst_object_unref);
    return found;
}

// A log function: counts each "object-alive" record of the leaks tracer
// whose type `data` (a map from type names to counts) names.
void CountLiveObject(GstDebugCategory *category, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                     GstDebugMessage *message, gpointer data) {
    const char *text = gst_debug_message_get(message);
    if (std::strcmp(gst_debug_category_get_name(category), "GST_TRACER") != 0 || text == nullptr) return;
    // "object-alive, type-name=(string)GstPipeline, address=..."
    static constexpr char kPrefix[] = "object-alive, type-name=(string)";
    if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) return;
    const char *name = text + sizeof kPrefix - 1;
    auto &counts = *static_cast<std::map<std::string, int> *>(data);
    const auto it = counts.find(std::string(name, std::strcspn(name, ",")));
    if (it != counts.end()) ++it->second;
}

// How many objects of each type in `types` the leaks tracer counts alive. The
// tracer lists them in its log (its "get-live-objects" signal would be
// simpler, but on GStreamer 1.22 the list it returns unrefs every object
// once more than it refs it).
std::map<std::string, int> LiveObjects(GstTracer *tracer, const std::vector<std::string> &types) {
    std::map<std::string, int> counts;
    for (const std::string &type : types) counts[type] = 0;
    GstDebugCategory *category = _gst_debug_get_category("GST_TRACER");
    const GstDebugLevel level = gst_debug_category_get_threshold(category);
    // Counted, not printed.
    const bool printing = gst_debug_remove_log_function(gst_debug_log_default) > 0;
    gst_debug_add_log_function(&CountLiveObject, &counts, nullptr);
    gst_debug_category_set_threshold(category, GST_LEVEL_TRACE);
    g_signal_emit_by_name(tracer, "log-live-objects");
    gst_debug_category_set_threshold(category, level);
    gst_debug_remove_log_function_by_data(&counts);
    if (printing) gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    return counts;
}

class RestartLeak : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before GStreamer starts in this process. Only the elements the
        // GUI thread makes and ends are tracked: asking for the live objects
        // takes a reference on each, which must not race with an object
        // that a streaming thread is finalizing.
        if (!gst_is_initialized()) qputenv("GST_TRACERS", "leaks(filters=\"GstPipeline,GstAppSink,GstTee\")");
    }
};

TEST_F(RestartLeak, TwoHundredRestartsLeaveOnePipelineAndNoDescriptorOrThread) {
    RecordingBackend backend;
    backend->RefreshDevices();
    const int camera = backend.IndexOf(QStringLiteral("Virtual Camera 1"));
    ASSERT_NE(camera, -1) << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
    GstTracer *tracer = LeaksTracer();
    ASSERT_NE(tracer, nullptr) << "the leaks tracer did not start (GST_TRACERS)";
    const std::vector<std::string> types{"GstPipeline", "GstAppSink", "GstTee"};

    // The first runs start what lives on (the device watch, GStreamer's
    // thread pools): measured from the third.
    for (int i = 0; i < 2; ++i) {
        backend->Start(camera, 4);
        ASSERT_TRUE(backend.WaitForNextFrame());
    }
    const int descriptors = OpenDescriptors();
    const int threads = Threads();
    const auto live = LiveObjects(tracer, types);
    EXPECT_EQ(live.at("GstPipeline"), 1);

    constexpr int kRestarts = 200;
    for (int i = 0; i < kRestarts; ++i) {
        backend->Stop();
        backend->Start(camera, 4);
        ASSERT_TRUE(backend.WaitForNextFrame()) << "restart " << i;
    }
    DrainEvents();
    // Threads of a stopped stream may take a moment to end.
    EXPECT_TRUE(WaitUntil([&] { return Threads() <= threads; }, 3000))
        << Threads() << " threads after " << kRestarts << " restarts, " << threads << " before";
    EXPECT_EQ(OpenDescriptors(), descriptors) << "descriptors after " << kRestarts << " restarts";
    EXPECT_EQ(LiveObjects(tracer, types), live);
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();

    backend->Stop();
    const auto stopped = LiveObjects(tracer, types);
    EXPECT_EQ(stopped.at("GstPipeline"), 0);
    EXPECT_EQ(stopped.at("GstAppSink"), 0);
    gst_object_unref(tracer);
}

// GStreamer's criticals (its buses and buffer pools without their
// descriptors report one or two per frame).
class CriticalCount {
public:
    CriticalCount()
        : handler_(g_log_set_handler("GStreamer", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                                     &CriticalCount::Count, &count_)) {}
    ~CriticalCount() { g_log_remove_handler("GStreamer", handler_); }
    int Value() const { return count_.load(); }

private:
    static void Count(const gchar *, GLogLevelFlags, const gchar *, gpointer data) {
        ++*static_cast<std::atomic<int> *>(data);
    }
    std::atomic<int> count_{0};
    guint handler_;
};

// Holds all but `free` of the descriptors the process may open, under a
// limit lowered for the test (and restored after).
class DescriptorsHeld {
public:
    explicit DescriptorsHeld(int free) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, OpenDescriptors() + 64);
        setrlimit(RLIMIT_NOFILE, &lowered);
        limit_ = static_cast<qulonglong>(lowered.rlim_cur);
        for (int fd = dup(0); fd >= 0; fd = dup(0)) held_.push_back(fd);
        for (int i = 0; i < free && !held_.empty(); ++i) {
            close(held_.back());
            held_.pop_back();
        }
    }
    ~DescriptorsHeld() {
        for (const int fd : held_) close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

    qulonglong Limit() const { return limit_; }

private:
    rlimit saved_{};
    qulonglong limit_ = 0;
    std::vector<int> held_;
};

TEST(OutOfDescriptors, AStartFailsOnceWithTheReasonAndAFreedProcessStartsAgain) {
    RecordingBackend backend;
    backend->RefreshDevices();
    const int camera = backend.IndexOf(QStringLiteral("Virtual Camera 1"));
    ASSERT_NE(camera, -1) << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
    backend->Start(camera, 4);   // the device watch and the thread pools start with the first stream
    ASSERT_TRUE(backend.WaitForNextFrame());
    backend->Stop();

    const CriticalCount criticals;
    {
        const DescriptorsHeld held(2);
        try {
            backend->Start(camera, 4);
            ADD_FAILURE() << "started with 2 descriptors left";
        } catch (const LensoraError &error) {
            EXPECT_EQ(error.text(), QStringLiteral("The video device \"Virtual Camera 1\" could not be opened: the "
                                                   "program has too many files open (its limit is %1).")
                                        .arg(held.Limit()));
        }
        EXPECT_FALSE(backend->IsRunning());
        WaitUntil([] { return false; }, 300);
        EXPECT_EQ(backend.frameCount, 1);
    }
    EXPECT_EQ(criticals.Value(), 0);
    backend->Start(camera, 4);
    EXPECT_TRUE(backend.WaitForNextFrame());
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();
}

}  // namespace
