/* What the virtual cameras show: videotestsrc's moving ball with a coloured
 * block in the top-left corner, so that every flip of the picture can be told
 * apart; and the JPEG loop that MJPEG formats replay. */
#include "testcams.h"

#include <gst/app/gstappsink.h>

/* One second at 30 fps: long enough to see motion, short enough to encode
 * once at start without the user noticing. */
#define LOOP_FRAMES 30

/* Grey cameras get the marker's luma only, at their own depth. */
static void
paint_grey_marker (GstVideoFrame * frame, gint block_w, gint block_h, guint8 y)
{
  const gboolean wide = GST_VIDEO_FORMAT_INFO_DEPTH (frame->info.finfo, 0) == 16;
  guint8 *data = GST_VIDEO_FRAME_COMP_DATA (frame, 0);
  const gint stride = GST_VIDEO_FRAME_COMP_STRIDE (frame, 0);
  for (gint row = 0; row < block_h; row++) {
    guint8 *p = data + (gsize) row * stride;
    for (gint x = 0; x < block_w; x++) {
      if (wide)
        GST_WRITE_UINT16_LE (p + 2 * x, (guint16) (y << 8 | y));
      else
        p[x] = y;
    }
  }
}

void
testcams_paint_marker (GstVideoFrame * frame, const guint8 yuv[3])
{
  const GstVideoFormatInfo *finfo = frame->info.finfo;
  /* Even sizes keep the block on whole chroma samples. */
  const gint block_w = (GST_VIDEO_FRAME_WIDTH (frame) / 4) & ~1;
  const gint block_h = (GST_VIDEO_FRAME_HEIGHT (frame) / 4) & ~1;
  const GstVideoFormat format = GST_VIDEO_FORMAT_INFO_FORMAT (finfo);
  if (format == GST_VIDEO_FORMAT_GRAY8 || format == GST_VIDEO_FORMAT_GRAY16_LE) {
    paint_grey_marker (frame, block_w, block_h, yuv[0]);
    return;
  }
  if (!GST_VIDEO_FORMAT_INFO_IS_YUV (finfo) || GST_VIDEO_FORMAT_INFO_DEPTH (finfo, 0) != 8
      || GST_VIDEO_FORMAT_INFO_N_COMPONENTS (finfo) < 3)
    return;
  for (guint c = 0; c < 3; c++) {
    guint8 *data = GST_VIDEO_FRAME_COMP_DATA (frame, c);
    const gint stride = GST_VIDEO_FRAME_COMP_STRIDE (frame, c);
    const gint pstride = GST_VIDEO_FRAME_COMP_PSTRIDE (frame, c);
    const gint cols = block_w >> GST_VIDEO_FORMAT_INFO_W_SUB (finfo, c);
    const gint rows = block_h >> GST_VIDEO_FORMAT_INFO_H_SUB (finfo, c);
    for (gint y = 0; y < rows; y++) {
      guint8 *p = data + (gsize) y * stride;
      for (gint x = 0; x < cols; x++)
        p[x * pstride] = yuv[c];
    }
  }
}

GstPadProbeReturn
testcams_marker_probe (GstPad * pad, GstPadProbeInfo * info, gpointer marker_yuv)
{
  const guint8 *yuv = marker_yuv;
  g_autoptr (GstCaps) caps = gst_pad_get_current_caps (pad);
  GstVideoInfo vinfo;
  if (caps == NULL || !gst_video_info_from_caps (&vinfo, caps))
    return GST_PAD_PROBE_OK;
  GstBuffer *buffer = gst_buffer_make_writable (GST_PAD_PROBE_INFO_BUFFER (info));
  GST_PAD_PROBE_INFO_DATA (info) = buffer;
  GstVideoFrame frame;
  if (gst_video_frame_map (&frame, &vinfo, buffer, GST_MAP_WRITE)) {
    testcams_paint_marker (&frame, yuv);
    gst_video_frame_unmap (&frame);
  }
  return GST_PAD_PROBE_OK;
}

static gboolean
run_to_end (GstElement * pipeline, GstAppSink * sink, GPtrArray * frames, GError ** error)
{
  if (gst_element_set_state (pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    g_set_error (error, GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE,
        "The JPEG loop pipeline did not start.");
    return FALSE;
  }
  for (;;) {
    g_autoptr (GstSample) sample = gst_app_sink_pull_sample (sink);
    if (sample == NULL)
      break;
    g_ptr_array_add (frames, gst_buffer_ref (gst_sample_get_buffer (sample)));
  }
  g_autoptr (GstBus) bus = gst_element_get_bus (pipeline);
  g_autoptr (GstMessage) msg = gst_bus_pop_filtered (bus, GST_MESSAGE_ERROR);
  if (msg != NULL) {
    gst_message_parse_error (msg, error, NULL);
    return FALSE;
  }
  if (frames->len == 0) {
    g_set_error (error, GST_CORE_ERROR, GST_CORE_ERROR_FAILED,
        "The JPEG loop has no frames.");
    return FALSE;
  }
  return TRUE;
}

static GPtrArray *
encode_loop (gint width, gint height, const guint8 marker_yuv[3], GError ** error)
{
  /* Cameras encode full-range pictures (JFIF): black is 0, not 16. The
   * marker is painted in the studio range of the other cameras first; the
   * way through RGB is what makes videoconvert widen the range. */
  g_autofree gchar *description = g_strdup_printf ("videotestsrc pattern=ball num-buffers=%d"
      " ! video/x-raw,format=I420,width=%d,height=%d,framerate=30/1,colorimetry=bt601"
      " ! identity name=paint ! videoconvert ! video/x-raw,format=RGB ! videoconvert"
      " ! video/x-raw,format=I420,colorimetry=1:4:0:0 ! jpegenc ! appsink name=out sync=false",
      LOOP_FRAMES, width, height);
  g_autoptr (GstElement) pipeline = gst_parse_launch (description, error);
  if (pipeline == NULL)
    return NULL;
  g_autoptr (GstElement) paint = gst_bin_get_by_name (GST_BIN (pipeline), "paint");
  g_autoptr (GstPad) paint_src = gst_element_get_static_pad (paint, "src");
  /* The marker colour lives in the static camera table, longer than the probe. */
  gst_pad_add_probe (paint_src, GST_PAD_PROBE_TYPE_BUFFER, testcams_marker_probe,
      (gpointer) marker_yuv, NULL);
  g_autoptr (GstElement) sink = gst_bin_get_by_name (GST_BIN (pipeline), "out");
  g_autoptr (GPtrArray) frames = g_ptr_array_new_with_free_func ((GDestroyNotify) gst_buffer_unref);
  const gboolean ok = run_to_end (pipeline, GST_APP_SINK (sink), frames, error);
  gst_element_set_state (pipeline, GST_STATE_NULL);
  return ok ? g_steal_pointer (&frames) : NULL;
}

G_LOCK_DEFINE_STATIC (loops);
static GHashTable *loops;       /* "WxH:Y,U,V" -> GPtrArray of GstBuffer* */

GPtrArray *
testcams_jpeg_loop (gint width, gint height, const guint8 marker_yuv[3], GError ** error)
{
  g_autofree gchar *key = g_strdup_printf ("%dx%d:%u,%u,%u", width, height,
      marker_yuv[0], marker_yuv[1], marker_yuv[2]);
  G_LOCK (loops);
  if (loops == NULL)
    loops = g_hash_table_new_full (g_str_hash, g_str_equal, g_free,
        (GDestroyNotify) g_ptr_array_unref);
  GPtrArray *frames = g_hash_table_lookup (loops, key);
  if (frames == NULL) {
    frames = encode_loop (width, height, marker_yuv, error);
    if (frames != NULL)
      g_hash_table_insert (loops, g_steal_pointer (&key), frames);
  }
  if (frames != NULL)
    g_ptr_array_ref (frames);
  G_UNLOCK (loops);
  return frames;
}
