// The time-lapse file on GStreamer: appsrc (image/jpeg) ! matroskamux !
// filesink, the file unbuffered so that a killed program loses nothing it
// handed over.

#include "platform/media/TimelapseWriter.h"

#include "base/LensoraError.h"

#include <QFile>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <memory>

namespace {

struct GstObjectDeleter {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
template <typename T>
using GstOwned = std::unique_ptr<T, GstObjectDeleter>;

// Messages are mini objects, not GstObjects, so gst_object_unref must not be used on them.
struct GstMessageDeleter {
    void operator()(GstMessage *message) const { gst_message_unref(message); }
};
using GstMessageOwned = std::unique_ptr<GstMessage, GstMessageDeleter>;

constexpr GstClockTime kFinishTimeout = 3 * GST_SECOND;

// The text of an error message on the bus.
QString ErrorText(GstMessage *message) {
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error != nullptr ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    g_clear_error(&error);
    return text;
}

// The constructor starts the pipeline, AddJpeg queues pictures, and Finish or Stop ends it for
// good by setting finished_. Failures on the pipeline's own threads come back as bus messages,
// which the next AddJpeg turns into an exception.
class GstTimelapseWriter final : public TimelapseWriter {
public:
    GstTimelapseWriter(const QString &path, double framesPerSecond) : path_(path) {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        gst_util_double_to_fraction(framesPerSecond, &rateNumerator_, &rateDenominator_);
        // A new pipeline has a floating reference; sinking it makes it one that GstOwned can
        // release.
        pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("timelapse"))));
        GstElement *source = Make("appsrc");
        GstElement *muxer = Make("matroskamux");
        GstElement *file = Make("filesink");
        g_object_set(source, "format", GST_FORMAT_TIME, "is-live", FALSE, nullptr);
        // Unbuffered: each cluster reaches the file as the muxer writes it.
        g_object_set(file, "location", QFile::encodeName(path).constData(), "sync", FALSE, "async", FALSE,
                     "buffer-mode", 2, nullptr);
        gst_bin_add_many(GST_BIN(pipeline_.get()), source, muxer, file, nullptr);
        if (!gst_element_link_many(source, muxer, file, nullptr)) Fail(QStringLiteral("the elements do not link"));
        source_ = GST_APP_SRC(source);
        if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            // The reason is read before the change to NULL, which by default flushes the bus. That
            // change is made here because the destructor does not run when the constructor throws.
            const QString reason = PendingError();
            gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
            Fail(reason.isEmpty() ? QStringLiteral("the file cannot be opened") : reason);
        }
    }

    ~GstTimelapseWriter() override { Finish(); }

    void AddJpeg(const QByteArray &jpeg, QSize size) override {
        if (finished_) return;
        if (const QString reason = PendingError(); !reason.isEmpty()) {
            Stop();
            Fail(reason);
        }
        // The caps need the picture size, first known here, and must be set before the first
        // buffer is pushed.
        if (frames_ == 0) {
            GstCaps *caps = gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT,
                                                size.height(), "framerate", GST_TYPE_FRACTION, rateNumerator_,
                                                rateDenominator_, nullptr);
            gst_app_src_set_caps(source_, caps);
            gst_caps_unref(caps);
        }
        // Copied, because the pipeline reads the data on its own threads after this call has
        // returned.
        GstBuffer *buffer = gst_buffer_new_memdup(jpeg.constData(), static_cast<gsize>(jpeg.size()));
        GST_BUFFER_PTS(buffer) = FrameTime(frames_);
        // The difference of two start times, so rounding leaves no gaps: at 30 frames per second
        // the first three pictures last 33333333, 33333333 and 33333334 ns.
        GST_BUFFER_DURATION(buffer) = FrameTime(frames_ + 1) - FrameTime(frames_);
        if (gst_app_src_push_buffer(source_, buffer) != GST_FLOW_OK) {   // takes the buffer
            Stop();
            Fail(QStringLiteral("the file is no longer written"));
        }
        ++frames_;
    }

    void Finish() override {
        if (finished_) return;
        finished_ = true;
        gst_app_src_end_of_stream(source_);
        GstOwned<GstBus> bus(gst_element_get_bus(pipeline_.get()));
        // End-of-stream reaches the bus once the sink has taken everything; going to NULL earlier
        // would drop queued pictures and the muxer's closing data. An error ends the wait too, and
        // a timeout gives null.
        GstMessageOwned done(gst_bus_timed_pop_filtered(
            bus.get(), kFinishTimeout, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }

    int FrameCount() const override { return frames_; }

private:
    GstElement *Make(const char *factory) {
        GstElement *element = gst_element_factory_make(factory, nullptr);
        if (element == nullptr) Fail(QStringLiteral("GStreamer has no element \"%1\"").arg(QString::fromLatin1(factory)));
        return element;
    }
    [[noreturn]] void Fail(const QString &reason) const {
        throw LensoraError(QStringLiteral("Cannot write \"%1\": %2").arg(path_, reason));
    }
    // The first error the pipeline has posted, or nothing.
    QString PendingError() const {
        GstOwned<GstBus> bus(gst_element_get_bus(pipeline_.get()));
        // Popping with a filter discards the messages in front of the error, or all of them when
        // there is none. The error itself is removed as well, so the caller has to act on it at
        // once.
        GstMessageOwned error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        return error ? ErrorText(error.get()) : QString();
    }
    // Ends without end-of-stream or waiting, for a pipeline that has already failed; a later
    // Finish, the destructor's included, then does nothing.
    void Stop() {
        finished_ = true;
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    }
    // The start of a picture in nanoseconds, rounded down: at a rate of 25/1, frame 3 starts at
    // 120000000.
    GstClockTime FrameTime(int frame) const {
        return gst_util_uint64_scale(static_cast<guint64>(frame), GST_SECOND * static_cast<guint64>(rateDenominator_),
                                     static_cast<guint64>(rateNumerator_));
    }

    QString path_;
    int rateNumerator_ = 1;
    int rateDenominator_ = 1;
    GstOwned<GstElement> pipeline_;
    GstAppSrc *source_ = nullptr;   // owned by the pipeline
    int frames_ = 0;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<TimelapseWriter> OpenTimelapseWriter(const QString &path, double framesPerSecond) {
    return std::make_unique<GstTimelapseWriter>(path, framesPerSecond);
}
