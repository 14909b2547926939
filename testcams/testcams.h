/* Virtual cameras for machines without one: a device provider that lists
 * cameras made from videotestsrc, and the source element each device creates.
 * Shared declarations of the plugin's files. */
#pragma once

#include <gst/gst.h>
#include <gst/base/gstpushsrc.h>
#include <gst/video/video.h>

G_BEGIN_DECLS

typedef enum {
  TESTCAM_STREAMS,   /* streams until stopped */
  TESTCAM_BROKEN,    /* refuses to open */
  TESTCAM_VANISHING, /* errors out after TESTCAM_VANISH_AFTER of streaming */
  TESTCAM_STALLING,  /* stops delivering after TESTCAM_VANISH_AFTER, saying nothing */
  TESTCAM_HANGING,   /* takes TESTCAM_HANG_FOR to open, then refuses */
  TESTCAM_GLITCHY,   /* JPEG frames without Huffman tables, every 4th cut short */
  TESTCAM_GARBLED,   /* JPEG frames that are all cut short */
  TESTCAM_FLAPPING   /* listed for TESTCAM_FLAP_PHASE, then not, again and again */
} TestCamBehaviour;

#define TESTCAM_HANG_FOR (8 * G_USEC_PER_SEC)

#define TESTCAM_VANISH_AFTER (2 * GST_SECOND)

/* Microseconds of the monotonic clock: the flapping camera is listed in the
 * even phases, gone in the odd ones. */
#define TESTCAM_FLAP_PHASE (3 * G_USEC_PER_SEC)

/* How often a started provider reads the words again. */
#define TESTCAM_SYNC_MS 50

typedef struct {
  /* Word that lists this camera (or, after "-", leaves it out). */
  const gchar *option;
  const gchar *name;
  /* The formats, in the order the camera reports them. */
  const gchar *caps;
  /* Colour of the block in the top-left corner (8-bit Y, U, V): marks the
   * picture's orientation and tells the cameras apart. */
  guint8 marker_yuv[3];
  TestCamBehaviour behaviour;
  /* Listed without its word. */
  gboolean by_default;
} TestCamDef;

/* Every camera the plugin knows; `device` properties index this table. */
const TestCamDef *testcams_table (guint *count);

/* Reads the words again: LENSORA_TESTCAMS, then the words of the file that
 * LENSORA_TESTCAMS_FILE names (when it exists), separated by commas, blanks
 * or new lines. Only on a thread that may read the environment. Returns the
 * two texts as read, "<variable>\n<file>" (free it). */
gchar *testcams_read_words (void);

/* Whether the camera at `index` is listed under the words as last read (all
 * of them before the first reading) and, for the flapping camera, now. Any
 * thread. */
gboolean testcams_is_enabled (guint index);

/* The camera's name and formats under the words as last read: the first
 * camera comes back under another name after "renamed", with fewer formats
 * after "reduced". */
const gchar *testcams_name_of (guint index);
const gchar *testcams_caps_of (guint index);

/* Paints the camera's marker block into a mapped 8-bit YUV frame (other
 * formats are left alone). */
void testcams_paint_marker (GstVideoFrame * frame, const guint8 yuv[3]);

/* Pad probe painting the marker given as user data into every buffer of the
 * pad's raw video caps. */
GstPadProbeReturn testcams_marker_probe (GstPad * pad, GstPadProbeInfo * info,
    gpointer marker_yuv);

/* A short loop of JPEG frames of the given size with the camera's marker,
 * encoded once per process and size and shared afterwards. Returns a new
 * reference to an array of GstBuffer*, or NULL with `error` set. */
GPtrArray *testcams_jpeg_loop (gint width, gint height, const guint8 marker_yuv[3],
    GError ** error);

/* The live source that replays a JPEG loop at the caps' frame rate. */
#define TESTCAMS_TYPE_REPLAY_SRC (testcams_replay_src_get_type ())
G_DECLARE_FINAL_TYPE (TestCamsReplaySrc, testcams_replay_src, TESTCAMS, REPLAY_SRC,
    GstPushSrc)
/* `frames` is borrowed (the source adds its own reference); `caps` are fixed. */
GstElement *testcams_replay_src_new (GPtrArray * frames, GstCaps * caps);

/* The element a device creates: a bin building its pipeline for the format
 * that downstream asks for. */
#define TESTCAMS_TYPE_CAM_SRC (testcams_cam_src_get_type ())
G_DECLARE_FINAL_TYPE (TestCamsCamSrc, testcams_cam_src, TESTCAMS, CAM_SRC, GstBin)

#define TESTCAMS_TYPE_DEVICE (testcams_device_get_type ())
G_DECLARE_FINAL_TYPE (TestCamsDevice, testcams_device, TESTCAMS, DEVICE, GstDevice)

#define TESTCAMS_TYPE_PROVIDER (testcams_provider_get_type ())
G_DECLARE_FINAL_TYPE (TestCamsProvider, testcams_provider, TESTCAMS, PROVIDER,
    GstDeviceProvider)

G_END_DECLS
