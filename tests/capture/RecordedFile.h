/*
 * ReadRecording starts GStreamer and passes one RecordedFile through two readings: Describe takes
 * the stored type, size and duration from the container, then Decode runs the file through a
 * pipeline and takes the frame count, the time span and the first picture. Either step reports
 * failure by filling error, and a failure in Describe skips Decode. After an error the other
 * fields hold whatever was read before it, or their defaults.
 */
#pragma once
// Reads a recording back as a player would: the container's description
// through GStreamer's discoverer, and every frame decoded.

#include <QImage>
#include <QString>
#include <QUrl>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <memory>

struct RecordedFile {
    QString error;           // empty when the file was described and decoded to its end
    QString storedType;      // the video stream as stored: "image/jpeg", "video/x-h264"
    int width = 0;
    int height = 0;
    double containerSeconds = 0;   // the duration the file's header gives (written at its end)
    int frames = 0;                // decoded
    double frameSeconds = 0;       // from the first frame's start to the last one's end
    QImage firstFrame;             // RGB32
};

namespace recorded_file_detail {

// The discoverer, its info, the elements and the bus are all GObjects, so one deleter serves them.
struct Unref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
// A GstSample is a mini object, not a GObject, and needs its own unref.
struct SampleUnref {
    void operator()(GstSample *p) const { if (p) gst_sample_unref(p); }
};

// A file without a video stream is no error here: the type stays empty and the size 0x0.
inline void Describe(const QString &path, RecordedFile &file) {
    GError *error = nullptr;
    std::unique_ptr<GstDiscoverer, Unref> discoverer(gst_discoverer_new(10 * GST_SECOND, &error));
    if (!discoverer) {
        file.error = QStringLiteral("no discoverer");
        g_clear_error(&error);
        return;
    }
    // The discoverer takes a URI, so the path is escaped: a space becomes %20.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    std::unique_ptr<GstDiscovererInfo, Unref> info(
        gst_discoverer_discover_uri(discoverer.get(), uri.constData(), &error));
    // An error can come together with an info, so either sign counts as failure.
    if (error != nullptr || !info) {
        file.error = QStringLiteral("not described: %1").arg(error ? QString::fromUtf8(error->message) : QString());
        g_clear_error(&error);
        return;
    }
    // The duration is in whole nanoseconds; the cast before the division keeps the fraction:
    // 2500000000 gives 2.5.
    file.containerSeconds = static_cast<double>(gst_discoverer_info_get_duration(info.get())) / GST_SECOND;
    GList *videos = gst_discoverer_info_get_video_streams(info.get());
    if (videos != nullptr) {
        auto *video = GST_DISCOVERER_VIDEO_INFO(videos->data);
        file.width = static_cast<int>(gst_discoverer_video_info_get_width(video));
        file.height = static_cast<int>(gst_discoverer_video_info_get_height(video));
        GstCaps *caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
        if (caps != nullptr) {
            file.storedType = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
            gst_caps_unref(caps);
        }
    }
    gst_discoverer_stream_info_list_free(videos);
}

inline void Decode(const QString &path, RecordedFile &file) {
    // With sync=false frames arrive as fast as they decode, not at playing speed. BGRx has the
    // byte layout of Format_RGB32 on little-endian machines.
    const QString description =
        QStringLiteral("filesrc name=file ! matroskademux ! decodebin ! videoconvert ! "
                       "video/x-raw,format=BGRx ! appsink name=sink sync=false");
    GError *error = nullptr;
    std::unique_ptr<GstElement, Unref> pipeline(gst_parse_launch(description.toUtf8().constData(), &error));
    if (error != nullptr || !pipeline) {
        file.error = QStringLiteral("no decoding pipeline");
        g_clear_error(&error);
        return;
    }
    std::unique_ptr<GstElement, Unref> source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "file"));
    // Set as a property, so that spaces or quotes in the path are not parsed as pipeline syntax.
    g_object_set(source.get(), "location", path.toUtf8().constData(), nullptr);
    std::unique_ptr<GstElement, Unref> sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstClockTime first = GST_CLOCK_TIME_NONE;
    GstClockTime end = 0;
    for (;;) {
        std::unique_ptr<GstSample, SampleUnref> sample(
            gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND));
        // No sample means the end, or ten seconds without a frame, as after a decoding error; the
        // checks below tell these apart.
        if (!sample) break;
        GstBuffer *buffer = gst_sample_get_buffer(sample.get());
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(first)) first = pts;
        // Counting the last frame's duration, frames at 0, 40 and 80 ms lasting 40 ms each span
        // 0.12 s, not 0.08.
        end = pts + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
        if (file.frames++ == 0) {
            GstVideoInfo info;
            gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()));
            GstMapInfo map;
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            // This QImage only wraps the mapped memory, so the deep copy must be made before the
            // unmap.
            file.firstFrame = QImage(map.data, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                                     GST_VIDEO_INFO_PLANE_STRIDE(&info, 0), QImage::Format_RGB32)
                                  .copy();
            gst_buffer_unmap(buffer, &map);
        }
    }
    // Asked before the pipeline stops, because a stopped appsink also reports end of stream and
    // going to NULL flushes the bus.
    const bool ended = gst_app_sink_is_eos(GST_APP_SINK(sink.get()));
    std::unique_ptr<GstBus, Unref> bus(gst_element_get_bus(pipeline.get()));
    GstMessage *failure = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
    if (failure != nullptr) {
        gst_message_parse_error(failure, &error, nullptr);
        file.error = QStringLiteral("decoding failed: %1").arg(error ? QString::fromUtf8(error->message) : QString());
        g_clear_error(&error);
        gst_message_unref(failure);
    } else if (!ended) {
        file.error = QStringLiteral("decoding did not reach the end");
    }
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (GST_CLOCK_TIME_IS_VALID(first)) file.frameSeconds = static_cast<double>(end - first) / GST_SECOND;
}

}  // namespace recorded_file_detail

inline RecordedFile ReadRecording(const QString &path) {
    RecordedFile file;
    gst_init(nullptr, nullptr);
    recorded_file_detail::Describe(path, file);
    if (file.error.isEmpty()) recorded_file_detail::Decode(path, file);
    return file;
}

inline std::ostream &operator<<(std::ostream &os, const RecordedFile &f) {
    return os << "{error \"" << f.error.toStdString() << "\", " << f.storedType.toStdString() << " " << f.width
              << "x" << f.height << ", " << f.containerSeconds << " s, " << f.frames << " frames over "
              << f.frameSeconds << " s}";
}
