/* The element a virtual camera creates. It is a bin that, when it goes to
 * PAUSED, asks downstream which of the camera's formats it wants and builds
 * videotestsrc (raw formats) or a JPEG loop (MJPEG) for it; going back to
 * READY removes them, so the next start can negotiate another format. */
#include "testcams.h"

struct _TestCamsCamSrc
{
  GstBin parent;
  guint device;                 /* index into testcams_table() */
  GstPad *ghost;                /* owned by the element once added */
  gboolean built;
  GstClockTime first_pts;       /* vanishing cameras count from here */
};

G_DEFINE_TYPE (TestCamsCamSrc, testcams_cam_src, GST_TYPE_BIN);

enum
{
  PROP_0,
  PROP_DEVICE,
};

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS ("video/x-raw; image/jpeg"));

static const TestCamDef *
camera_of (const TestCamsCamSrc * self)
{
  guint count;
  const TestCamDef *table = testcams_table (&count);
  return &table[MIN (self->device, count - 1)];
}

/* A new element with a full (not floating) reference, or NULL after posting
 * an error that names the missing plugin. */
static GstElement *
make_element (TestCamsCamSrc * self, const gchar * factory)
{
  GstElement *element = gst_element_factory_make (factory, NULL);
  if (element == NULL) {
    GST_ELEMENT_ERROR (self, CORE, MISSING_PLUGIN,
        ("The GStreamer element \"%s\" is missing.", factory), (NULL));
    return NULL;
  }
  return gst_object_ref_sink (element);
}

static GstPadProbeReturn
vanish_probe (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  (void) pad;
  TestCamsCamSrc *self = user_data;
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  const GstClockTime pts = GST_BUFFER_PTS (buffer);
  if (!GST_CLOCK_TIME_IS_VALID (pts))
    return GST_PAD_PROBE_OK;
  if (!GST_CLOCK_TIME_IS_VALID (self->first_pts))
    self->first_pts = pts;
  if (pts - self->first_pts < TESTCAM_VANISH_AFTER)
    return GST_PAD_PROBE_OK;
  /* As a hung camera (or a source whose device went away unannounced) does:
   * nothing more, and no word about it. */
  if (camera_of (self)->behaviour == TESTCAM_STALLING)
    return GST_PAD_PROBE_DROP;
  /* As an unplugged camera does: an error, then the stream stops. */
  GST_ELEMENT_ERROR (self, RESOURCE, READ, ("The camera was disconnected."),
      ("virtual camera vanished after %" GST_TIME_FORMAT, GST_TIME_ARGS (pts - self->first_pts)));
  gst_buffer_unref (buffer);
  GST_PAD_PROBE_INFO_DATA (info) = NULL;
  GST_PAD_PROBE_INFO_FLOW_RETURN (info) = GST_FLOW_ERROR;
  return GST_PAD_PROBE_HANDLED;
}

/* A camera taken off the list (a word, the flapping camera's phase) goes as
 * an unplugged one does: an error, then the stream stops. */
static GstPadProbeReturn
unplug_probe (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  (void) pad;
  TestCamsCamSrc *self = user_data;
  if (testcams_is_enabled (self->device))
    return GST_PAD_PROBE_OK;
  GST_ELEMENT_ERROR (self, RESOURCE, READ, ("The camera was disconnected."),
      ("virtual camera %u is no longer listed", self->device));
  gst_buffer_unref (GST_PAD_PROBE_INFO_BUFFER (info));
  GST_PAD_PROBE_INFO_DATA (info) = NULL;
  GST_PAD_PROBE_INFO_FLOW_RETURN (info) = GST_FLOW_ERROR;
  return GST_PAD_PROBE_HANDLED;
}

/* The JPEG frame without its Huffman table segments (DHT, FF C4) before the
 * scan, as many webcams send MJPEG. */
static GstBuffer *
without_huffman_tables (GstBuffer * frame)
{
  GstMapInfo map;
  if (!gst_buffer_map (frame, &map, GST_MAP_READ))
    return gst_buffer_ref (frame);
  GByteArray *out = g_byte_array_sized_new (map.size);
  gsize i = 2;
  g_byte_array_append (out, map.data, MIN (map.size, 2));
  while (i + 4 <= map.size && map.data[i] == 0xff && map.data[i + 1] != 0xda) {
    const gsize length = 2 + ((gsize) map.data[i + 2] << 8 | map.data[i + 3]);
    if (map.data[i + 1] != 0xc4)
      g_byte_array_append (out, map.data + i, MIN (length, map.size - i));
    i += length;
  }
  if (i < map.size)
    g_byte_array_append (out, map.data + i, map.size - i);
  gst_buffer_unmap (frame, &map);
  const gsize size = out->len;
  GstBuffer *stripped = gst_buffer_new_wrapped (g_byte_array_free (out, FALSE), size);
  gst_buffer_copy_into (stripped, frame, GST_BUFFER_COPY_METADATA, 0, -1);
  return stripped;
}

/* Damages the replayed JPEG frames as the glitchy and garbled cameras do:
 * a frame cut short keeps 60 % of its bytes. */
static GstPadProbeReturn
damage_probe (GstPad * pad, GstPadProbeInfo * info, gpointer user_data)
{
  (void) pad;
  const TestCamsCamSrc *self = user_data;
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER (info);
  const gboolean glitchy = camera_of (self)->behaviour == TESTCAM_GLITCHY;
  GstBuffer *damaged = glitchy ? without_huffman_tables (buffer) : gst_buffer_ref (buffer);
  if (!glitchy || GST_BUFFER_OFFSET (buffer) % 4 == 3) {
    GstBuffer *cut = gst_buffer_copy_region (damaged, GST_BUFFER_COPY_ALL, 0,
        gst_buffer_get_size (damaged) * 6 / 10);
    gst_buffer_unref (damaged);
    damaged = cut;
  }
  gst_buffer_unref (buffer);
  GST_PAD_PROBE_INFO_DATA (info) = damaged;
  return GST_PAD_PROBE_OK;
}

/* videotestsrc ! capsfilter, the marker painted after the filter. */
static GstElement *
build_raw (TestCamsCamSrc * self, GstCaps * caps)
{
  g_autoptr (GstElement) source = make_element (self, "videotestsrc");
  g_autoptr (GstElement) filter = make_element (self, "capsfilter");
  if (source == NULL || filter == NULL)
    return NULL;
  g_object_set (source, "is-live", TRUE, NULL);
  gst_util_set_object_arg (G_OBJECT (source), "pattern", "ball");
  g_object_set (filter, "caps", caps, NULL);
  gst_bin_add_many (GST_BIN (self), source, filter, NULL);
  if (!gst_element_link (source, filter)) {
    GST_ELEMENT_ERROR (self, CORE, NEGOTIATION,
        ("The test source cannot make %" GST_PTR_FORMAT ".", caps), (NULL));
    return NULL;
  }
  g_autoptr (GstPad) pad = gst_element_get_static_pad (filter, "src");
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, testcams_marker_probe,
      (gpointer) camera_of (self)->marker_yuv, NULL);
  return g_steal_pointer (&filter);
}

/* The JPEG loop, encoded once, replayed live. */
static GstElement *
build_jpeg (TestCamsCamSrc * self, GstCaps * caps)
{
  const GstStructure *s = gst_caps_get_structure (caps, 0);
  gint width = 0, height = 0;
  gst_structure_get_int (s, "width", &width);
  gst_structure_get_int (s, "height", &height);
  g_autoptr (GError) error = NULL;
  g_autoptr (GPtrArray) frames = testcams_jpeg_loop (width, height,
      camera_of (self)->marker_yuv, &error);
  if (frames == NULL) {
    GST_ELEMENT_ERROR (self, RESOURCE, FAILED,
        ("The JPEG loop could not be made: %s", error->message), (NULL));
    return NULL;
  }
  g_autoptr (GstElement) source = gst_object_ref_sink (testcams_replay_src_new (frames, caps));
  gst_bin_add (GST_BIN (self), source);
  return g_steal_pointer (&source);
}

static void
tear_down (TestCamsCamSrc * self)
{
  gst_ghost_pad_set_target (GST_GHOST_PAD (self->ghost), NULL);
  /* Only this bin adds or removes its children, so the list is stable here. */
  while (GST_BIN_CHILDREN (self) != NULL) {
    g_autoptr (GstElement) child = gst_object_ref (GST_BIN_CHILDREN (self)->data);
    gst_element_set_state (child, GST_STATE_NULL);
    gst_bin_remove (GST_BIN (self), child);
  }
  self->built = FALSE;
}

static gboolean
build (TestCamsCamSrc * self)
{
  g_autoptr (GstCaps) offered = gst_caps_from_string (testcams_caps_of (self->device));
  g_autoptr (GstCaps) wanted = gst_pad_peer_query_caps (self->ghost, offered);
  if (wanted == NULL || gst_caps_is_empty (wanted)) {
    GST_ELEMENT_ERROR (self, CORE, NEGOTIATION,
        ("The camera offers none of the formats asked for."), (NULL));
    return FALSE;
  }
  /* The first format that downstream accepts, as a camera would choose. */
  wanted = gst_caps_fixate (g_steal_pointer (&wanted));
  const gboolean jpeg = gst_structure_has_name (gst_caps_get_structure (wanted, 0), "image/jpeg");
  g_autoptr (GstElement) last = jpeg ? build_jpeg (self, wanted) : build_raw (self, wanted);
  if (last == NULL) {
    tear_down (self);
    return FALSE;
  }
  g_autoptr (GstPad) pad = gst_element_get_static_pad (last, "src");
  gst_ghost_pad_set_target (GST_GHOST_PAD (self->ghost), pad);
  gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, unplug_probe, self, NULL);
  if (camera_of (self)->behaviour == TESTCAM_VANISHING
      || camera_of (self)->behaviour == TESTCAM_STALLING) {
    self->first_pts = GST_CLOCK_TIME_NONE;
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, vanish_probe, self, NULL);
  }
  if (jpeg && (camera_of (self)->behaviour == TESTCAM_GLITCHY
          || camera_of (self)->behaviour == TESTCAM_GARBLED))
    gst_pad_add_probe (pad, GST_PAD_PROBE_TYPE_BUFFER, damage_probe, self, NULL);
  GST_INFO_OBJECT (self, "built for %" GST_PTR_FORMAT, wanted);
  self->built = TRUE;
  return TRUE;
}

static GstStateChangeReturn
cam_src_change_state (GstElement * element, GstStateChange transition)
{
  TestCamsCamSrc *self = TESTCAMS_CAM_SRC (element);
  switch (transition) {
    case GST_STATE_CHANGE_NULL_TO_READY:
      /* Where a real camera opens its device. */
      if (!testcams_is_enabled (self->device)) {
        GST_ELEMENT_ERROR (self, RESOURCE, NOT_FOUND,
            ("Could not open the camera: it is not connected."), (NULL));
        return GST_STATE_CHANGE_FAILURE;
      }
      if (camera_of (self)->behaviour == TESTCAM_HANGING) {
        /* As a source waiting for a device that is gone. */
        g_usleep (TESTCAM_HANG_FOR);
        GST_ELEMENT_ERROR (self, RESOURCE, OPEN_READ,
            ("Could not open the camera: it did not answer in time."), (NULL));
        return GST_STATE_CHANGE_FAILURE;
      }
      if (camera_of (self)->behaviour == TESTCAM_BROKEN) {
        GST_ELEMENT_ERROR (self, RESOURCE, OPEN_READ,
            ("Could not open the camera: it does not answer."), (NULL));
        return GST_STATE_CHANGE_FAILURE;
      }
      break;
    case GST_STATE_CHANGE_READY_TO_PAUSED:
      if (!self->built && !build (self))
        return GST_STATE_CHANGE_FAILURE;
      break;
    default:
      break;
  }
  const GstStateChangeReturn result =
      GST_ELEMENT_CLASS (testcams_cam_src_parent_class)->change_state (element, transition);
  if ((transition == GST_STATE_CHANGE_PAUSED_TO_READY
          || (transition == GST_STATE_CHANGE_READY_TO_PAUSED
              && result == GST_STATE_CHANGE_FAILURE)) && self->built)
    tear_down (self);
  return result;
}

static void
cam_src_set_property (GObject * object, guint id, const GValue * value, GParamSpec * pspec)
{
  if (id == PROP_DEVICE)
    TESTCAMS_CAM_SRC (object)->device = g_value_get_uint (value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
}

static void
cam_src_get_property (GObject * object, guint id, GValue * value, GParamSpec * pspec)
{
  if (id == PROP_DEVICE)
    g_value_set_uint (value, TESTCAMS_CAM_SRC (object)->device);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID (object, id, pspec);
}

static void
testcams_cam_src_init (TestCamsCamSrc * self)
{
  self->first_pts = GST_CLOCK_TIME_NONE;
  g_autoptr (GstPadTemplate) template = gst_static_pad_template_get (&src_template);
  self->ghost = gst_ghost_pad_new_no_target_from_template ("src", template);
  gst_element_add_pad (GST_ELEMENT (self), self->ghost);
}

static void
testcams_cam_src_class_init (TestCamsCamSrcClass * klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS (klass);
  object_class->set_property = cam_src_set_property;
  object_class->get_property = cam_src_get_property;
  guint count;
  testcams_table (&count);
  g_object_class_install_property (object_class, PROP_DEVICE,
      g_param_spec_uint ("device", "Device", "Index of the virtual camera", 0, count - 1, 0,
          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);
  element_class->change_state = cam_src_change_state;
  gst_element_class_add_static_pad_template (element_class, &src_template);
  gst_element_class_set_static_metadata (element_class, "Lensora virtual camera",
      "Source/Video", "A camera made from videotestsrc", "Lensora");
}
