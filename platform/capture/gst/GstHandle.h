#pragma once
// Owners for GStreamer and GLib resources, so that no path forgets an unref,
// and the making of elements.
//
// A GstRef is made with an explicit mode, which shows the ownership at each
// call site: Take adopts a reference the caller already owns (a "transfer
// full" result), AddRef takes a new one on a borrowed pointer. Elements fresh
// from a factory carry a floating reference: GstRef::Sink makes it a full one.

#include "base/LensoraError.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>
#include <utility>
#include <vector>

enum class RefMode { Take, AddRef };

// GstObject and its subclasses (elements, pads, buses, devices, monitors).
template <typename T>
struct GstRefTraits {
    static void Ref(T *p) { gst_object_ref(p); }
    static void Unref(T *p) { gst_object_unref(p); }
    static void RefSink(T *p) { gst_object_ref_sink(p); }
};

// Mini objects.
template <typename T>
struct GstMiniRefTraits {
    static void Ref(T *p) { gst_mini_object_ref(GST_MINI_OBJECT_CAST(p)); }
    static void Unref(T *p) { gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};
template <>
struct GstRefTraits<GstCaps> : GstMiniRefTraits<GstCaps> {};
template <>
struct GstRefTraits<GstSample> : GstMiniRefTraits<GstSample> {};
template <>
struct GstRefTraits<GstMessage> : GstMiniRefTraits<GstMessage> {};
template <>
struct GstRefTraits<GstBuffer> : GstMiniRefTraits<GstBuffer> {};

template <typename T>
class GstRef {
public:
    GstRef() = default;
    GstRef(T *p, RefMode mode) : p_(p) {
        if (p_ != nullptr && mode == RefMode::AddRef) GstRefTraits<T>::Ref(p_);
    }
    // A GstObject with a floating reference (a new element): makes it ours.
    static GstRef Sink(T *p) {
        if (p != nullptr) GstRefTraits<T>::RefSink(p);
        return GstRef(p, RefMode::Take);
    }
    ~GstRef() { reset(); }

    GstRef(const GstRef &other) : GstRef(other.p_, RefMode::AddRef) {}
    GstRef(GstRef &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    GstRef &operator=(GstRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T *get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference over to a "transfer full" argument.
    T *release() { return std::exchange(p_, nullptr); }
    void reset() {
        if (T *p = std::exchange(p_, nullptr)) GstRefTraits<T>::Unref(p);
    }

private:
    T *p_ = nullptr;
};

struct GFreeDeleter {
    void operator()(void *p) const { g_free(p); }
};
// Text that GLib allocated (display names, caps strings).
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError *e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GstStructureDeleter {
    void operator()(GstStructure *s) const { gst_structure_free(s); }
};
// A structure of our own (a copy, a device's properties).
using GstStructurePtr = std::unique_ptr<GstStructure, GstStructureDeleter>;

// The objects of a "transfer full" GList of GstObjects (gst_device_monitor_
// get_devices), each taken as a GstRef; the list itself is freed here.
template <typename T>
std::vector<GstRef<T>> TakeObjectList(GList *list) {
    std::vector<GstRef<T>> objects;
    for (GList *l = list; l != nullptr; l = l->next) objects.emplace_back(static_cast<T *>(l->data), RefMode::Take);
    g_list_free(list);
    return objects;
}

// A buffer's memory, mapped for reading for the owner's lifetime; the owner
// holds the buffer too.
class MappedBuffer {
public:
    explicit MappedBuffer(GstRef<GstBuffer> buffer) : buffer_(std::move(buffer)) {
        mapped_ = buffer_ && gst_buffer_map(buffer_.get(), &map_, GST_MAP_READ);
    }
    ~MappedBuffer() {
        if (mapped_) gst_buffer_unmap(buffer_.get(), &map_);
    }
    MappedBuffer(const MappedBuffer &) = delete;
    MappedBuffer &operator=(const MappedBuffer &) = delete;

    bool IsMapped() const { return mapped_; }
    const uchar *Data() const { return map_.data; }
    std::size_t Size() const { return map_.size; }

private:
    GstRef<GstBuffer> buffer_;
    GstMapInfo map_{};
    bool mapped_ = false;
};

// A sample's video frame, mapped for reading for the owner's lifetime.
class MappedVideoSample {
public:
    MappedVideoSample(GstRef<GstSample> sample, const GstVideoInfo &info)
        : sample_(std::move(sample)) {
        GstBuffer *buffer = gst_sample_get_buffer(sample_.get());
        mapped_ = buffer != nullptr &&
                  gst_video_frame_map(&frame_, &info, buffer,
                                      GST_MAP_READ);
    }
    ~MappedVideoSample() {
        if (mapped_) gst_video_frame_unmap(&frame_);
    }
    MappedVideoSample(const MappedVideoSample &) = delete;
    MappedVideoSample &operator=(const MappedVideoSample &) = delete;

    bool IsMapped() const { return mapped_; }
    const GstVideoFrame &Frame() const { return frame_; }

private:
    GstRef<GstSample> sample_;
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

// A new element from `factory`. Throws LensoraError naming what to install
// when GStreamer has no such element.
inline GstRef<GstElement> MakeElement(const char *factory,
                                      const char *package = "the GStreamer base and good plug-ins") {
    auto element = GstRef<GstElement>::Sink(gst_element_factory_make(factory, nullptr));
    if (!element) {
        throw LensoraError(QStringLiteral("The GStreamer element \"%1\" is missing: install %2.")
                               .arg(QString::fromLatin1(factory), QString::fromLatin1(package)));
    }
    return element;
}
