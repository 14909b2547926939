/* A live source that replays encoded frames in a loop at the caps' frame rate,
 * so that an MJPEG camera costs no encoding per frame. */
#include "testcams.h"

/* An instance is usable only after testcams_replay_src_new() has filled in frames, caps and rate,
   since the callbacks read them unchecked. The frames may be shared with other sources, so
   anything that differs per source belongs in the copies that replay_create() makes. */
struct _TestCamsReplaySrc
{
  GstPushSrc parent;
  GPtrArray *frames;            /* of GstBuffer*, shared, read only */
  GstCaps *caps;                /* fixed */
  gint fps_n, fps_d;
  guint64 n_frames;             /* frames pushed since start */
};

G_DEFINE_TYPE (TestCamsReplaySrc, testcams_replay_src, GST_TYPE_PUSH_SRC);

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS ("image/jpeg"));

/* The pad template admits any JPEG; this narrows it to the one format given at construction. The
   caller owns the result, hence the added reference when there is no filter. */
static GstCaps *
replay_get_caps (GstBaseSrc * base, GstCaps * filter)
{
  TestCamsReplaySrc *self = TESTCAMS_REPLAY_SRC (base);
  if (filter != NULL)
    return gst_caps_intersect_full (filter, self->caps, GST_CAPS_INTERSECT_FIRST);
  return gst_caps_ref (self->caps);
}

static gboolean
replay_start (GstBaseSrc * base)
{
  /* Frame times are derived from this counter, so a restarted source begins again at time 0 with
     the first frame of the loop. */
  TESTCAMS_REPLAY_SRC (base)->n_frames = 0;
  return TRUE;
}

/* Live: the base class waits on the clock until each frame's time comes. */
static void
replay_get_times (GstBaseSrc * base, GstBuffer * buffer, GstClockTime * start,
    GstClockTime * end)
{
  (void) base;
  *start = GST_BUFFER_PTS (buffer);
  *end = GST_CLOCK_TIME_IS_VALID (*start) && GST_BUFFER_DURATION_IS_VALID (buffer)
      ? *start + GST_BUFFER_DURATION (buffer) : GST_CLOCK_TIME_NONE;
}

/* Start of frame n in nanoseconds, computed from n itself so that rounding never adds up: at 30/1,
   frames 1, 2 and 3 start at 33333333, 66666666 and exactly 100000000. fps_n is the divisor and
   must not be 0. */
static GstClockTime
frame_time (const TestCamsReplaySrc * self, guint64 n)
{
  return gst_util_uint64_scale (n, (guint64) self->fps_d * GST_SECOND, (guint64) self->fps_n);
}

static GstFlowReturn
replay_create (GstPushSrc * push, GstBuffer ** out)
{
  TestCamsReplaySrc *self = TESTCAMS_REPLAY_SRC (push);
  /* The picture wraps while the counter runs on: with 30 frames at 30/1, frame 30 shows picture 0
     again but is stamped 1 s. An empty array would divide by zero, which the constructor rules
     out. */
  GstBuffer *source = g_ptr_array_index (self->frames, self->n_frames % self->frames->len);
  /* A shallow copy: the JPEG bytes are shared, only the times are ours. */
  GstBuffer *buffer = gst_buffer_copy (source);
  /* The copy brings along the times of its source buffer, so each of them is overwritten here. */
  GST_BUFFER_PTS (buffer) = frame_time (self, self->n_frames);
  GST_BUFFER_DTS (buffer) = GST_CLOCK_TIME_NONE;
  /* Measured to the start of the next frame, so that no gaps arise from rounding: at 30/1, frames
     0 and 1 last 33333333 ns and frame 2 lasts 33333334. */
  GST_BUFFER_DURATION (buffer) = frame_time (self, self->n_frames + 1) - GST_BUFFER_PTS (buffer);
  GST_BUFFER_OFFSET (buffer) = self->n_frames;
  GST_BUFFER_OFFSET_END (buffer) = self->n_frames + 1;
  self->n_frames++;
  *out = buffer;
  return GST_FLOW_OK;
}

static void
replay_finalize (GObject * object)
{
  TestCamsReplaySrc *self = TESTCAMS_REPLAY_SRC (object);
  g_clear_pointer (&self->frames, g_ptr_array_unref);
  gst_clear_caps (&self->caps);
  G_OBJECT_CLASS (testcams_replay_src_parent_class)->finalize (object);
}

static void
testcams_replay_src_init (TestCamsReplaySrc * self)
{
  gst_base_src_set_live (GST_BASE_SRC (self), TRUE);
  /* Buffers are stamped in time, while the base class works in bytes unless told otherwise. */
  gst_base_src_set_format (GST_BASE_SRC (self), GST_FORMAT_TIME);
}

static void
testcams_replay_src_class_init (TestCamsReplaySrcClass * klass)
{
  G_OBJECT_CLASS (klass)->finalize = replay_finalize;
  GstBaseSrcClass *base_class = GST_BASE_SRC_CLASS (klass);
  base_class->get_caps = replay_get_caps;
  base_class->start = replay_start;
  base_class->get_times = replay_get_times;
  GST_PUSH_SRC_CLASS (klass)->create = replay_create;
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Lensora JPEG loop source",
      "Source/Video", "Replays encoded frames live", "Lensora");
}

GstElement *
testcams_replay_src_new (GPtrArray * frames, GstCaps * caps)
{
  g_return_val_if_fail (frames != NULL && frames->len > 0, NULL);
  TestCamsReplaySrc *self = g_object_new (TESTCAMS_TYPE_REPLAY_SRC, NULL);
  self->frames = g_ptr_array_ref (frames);
  self->caps = gst_caps_ref (caps);
  const GstStructure *s = gst_caps_get_structure (caps, 0);
  /* Caps without a rate, or with 0/1 for a variable one, would leave no usable divisor for
     frame_time(), so those play at 30/1. */
  if (!gst_structure_get_fraction (s, "framerate", &self->fps_n, &self->fps_d)
      || self->fps_n <= 0 || self->fps_d <= 0) {
    self->fps_n = 30;
    self->fps_d = 1;
  }
  return GST_ELEMENT (self);
}
