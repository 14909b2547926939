/* The virtual cameras, and which of them are listed: the words of
 * LENSORA_TESTCAMS and of the file that LENSORA_TESTCAMS_FILE names. */
#include "testcams.h"

#include <string.h>

/* Marker colours, 8-bit BT.601 Y, U, V. */
#define RED { 81, 90, 240 }
#define GREEN { 145, 54, 34 }
#define BLUE { 41, 240, 110 }
#define YELLOW { 210, 16, 146 }
#define GREY { 128, 128, 128 }

/* The rates a USB webcam lists for a size it streams at full speed. */
#define WEBCAM_RATES "framerate={ (fraction)30/1, (fraction)25/1, (fraction)20/1, " \
  "(fraction)15/1, (fraction)10/1, (fraction)5/1 }"

/* Raw formats name their matrix, BT.601, as USB cameras do (the video class's
 * default); without it GStreamer would guess BT.709 for HD sizes, while the
 * pictures and markers here are BT.601. */
static const TestCamDef CAMS[] = {
  {"camera-1", "Virtual Camera 1",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=720,height=576,framerate=25/1,colorimetry=bt601,"
      "interlace-mode=interleaved,field-order=top-field-first;"
      "image/jpeg,width=1920,height=1080,framerate=30/1;"
      "video/x-raw,format=I420,width=320,height=240,framerate=30/1,colorimetry=bt601",
      RED, TESTCAM_STREAMS, TRUE},
  {"camera-2", "Virtual Camera 2",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=NV12,width=1280,height=720,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_STREAMS, TRUE},
  /* Same name as the first: a program must not take names for identities. */
  {"twins", "Virtual Camera 1",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=720,height=576,framerate=25/1,colorimetry=bt601,"
      "interlace-mode=interleaved,field-order=top-field-first;"
      "image/jpeg,width=1920,height=1080,framerate=30/1;"
      "video/x-raw,format=I420,width=320,height=240,framerate=30/1,colorimetry=bt601",
      BLUE, TESTCAM_STREAMS, FALSE},
  {"broken", "Broken Camera",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601",
      RED, TESTCAM_BROKEN, FALSE},
  {"vanishing", "Vanishing Camera",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      YELLOW, TESTCAM_VANISHING, FALSE},
  {"stalling", "Stalling Camera",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_STALLING, FALSE},
  {"hanging", "Hanging Camera",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_HANGING, FALSE},
  /* Shaped like the caps that real hardware reports. A capture card gives its
   * sizes as ranges with a step, and rates as a list. */
  {"capture-card", "Virtual Capture Card",
      "video/x-raw,format=YUY2,width=[ 360, 720, 360 ],height=[ 288, 576, 288 ],"
      "framerate={ (fraction)30/1, (fraction)25/1 },colorimetry=bt601;"
      "video/x-raw,format=UYVY,width=[ 160, 1280, 16 ],height=[ 120, 720, 8 ],"
      "framerate={ (fraction)30/1, (fraction)15/1 },colorimetry=bt601",
      BLUE, TESTCAM_STREAMS, FALSE},
  /* A webcam: raw sizes slow down as they grow (USB bandwidth), MJPEG keeps
   * its speed; its second capture node, under the same name, offers only
   * H.264 and cannot be shown. */
  {"webcam", "Virtual Webcam",
      "video/x-raw,format=YUY2,width=640,height=480," WEBCAM_RATES ",colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1280,height=720,"
      "framerate={ (fraction)10/1, (fraction)5/1 },colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1,colorimetry=bt601;"
      "image/jpeg,width=640,height=480," WEBCAM_RATES ";"
      "image/jpeg,width=1280,height=720," WEBCAM_RATES ";"
      "image/jpeg,width=1920,height=1080," WEBCAM_RATES,
      RED, TESTCAM_STREAMS, FALSE},
  {"webcam", "Virtual Webcam",
      "video/x-h264,stream-format=byte-stream,alignment=au,width=1920,height=1080,"
      "framerate={ (fraction)30/1, (fraction)15/1 }",
      RED, TESTCAM_STREAMS, FALSE},
  /* A monochrome (microscope or machine-vision) camera. */
  {"mono", "Virtual Mono Camera",
      "video/x-raw,format=GRAY8,width=1280,height=1024,framerate=30/1;"
      "video/x-raw,format=GRAY16_LE,width=1280,height=1024,framerate=15/1;"
      "video/x-raw,format=GRAY8,width=640,height=512,framerate=60/1",
      GREY, TESTCAM_STREAMS, FALSE},
  /* A thermal camera whose driver reports any rate at all. */
  {"rate-range", "Virtual Thermal Camera",
      "video/x-raw,format=YUY2,width=256,height=192,"
      "framerate=[ 0/1, 2147483647/1 ],colorimetry=bt601",
      YELLOW, TESTCAM_STREAMS, FALSE},
  /* MJPEG as cheap webcams send it: no Huffman tables in the frames (the
   * standard ones apply), and now and then a frame cut short on the bus. */
  {"glitchy-mjpeg", "Glitchy MJPEG Camera",
      "image/jpeg,width=640,height=480,framerate=30/1",
      RED, TESTCAM_GLITCHY, FALSE},
  /* A camera whose every frame arrives cut short. */
  {"garbled-mjpeg", "Garbled MJPEG Camera",
      "image/jpeg,width=640,height=480,framerate=30/1",
      RED, TESTCAM_GARBLED, FALSE},
  /* A depth camera whose only raw format GStreamer does not know. */
  {"unknown-format", "Virtual Depth Camera",
      "video/x-raw,format=Z16,width=640,height=480,framerate=30/1",
      GREY, TESTCAM_STREAMS, FALSE},
  /* A loose cable: there for a few seconds, gone for a few, again and again,
   * under the same name and path. */
  {"flapping", "Flapping Camera",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      BLUE, TESTCAM_FLAPPING, FALSE},
};

/* The first camera as it may come back: with fewer formats (firmware that
 * changed its mind), or under another name. */
#define CAMERA_1_REDUCED \
  "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;" \
  "video/x-raw,format=I420,width=320,height=240,framerate=30/1,colorimetry=bt601"
#define CAMERA_1_RENAMED "Renamed Camera 1"

/* What the words asked for when they were last read. Streaming threads read
 * it; only the thread that may read the environment writes it. */
typedef struct
{
  gboolean read;                /* FALSE: nothing read yet, every camera counts */
  guint listed;                 /* bit i: camera i is listed by the words */
  gboolean reduced;
  gboolean renamed;
  gchar *words;                 /* as read: "<variable>\n<file>" */
} WordState;

static GMutex state_lock;
static WordState state;

const TestCamDef *
testcams_table (guint * count)
{
  *count = G_N_ELEMENTS (CAMS);
  return CAMS;
}

static gboolean
has_word (gchar ** words, const gchar * word)
{
  for (gchar ** w = words; *w != NULL; w++) {
    if (strcmp (g_strstrip (*w), word) == 0)
      return TRUE;
  }
  return FALSE;
}

/* A camera is listed when it is listed by default or its word is given,
 * unless "-" + its word is given. */
static gboolean
listed_by (gchar ** words, const TestCamDef * cam)
{
  g_autofree gchar *unlisted = g_strconcat ("-", cam->option, NULL);
  if (has_word (words, unlisted))
    return FALSE;
  return cam->by_default || has_word (words, cam->option);
}

gchar *
testcams_read_words (void)
{
  const gchar *variable = g_getenv ("LENSORA_TESTCAMS");
  const gchar *file = g_getenv ("LENSORA_TESTCAMS_FILE");
  g_autofree gchar *contents = NULL;
  if (file != NULL)
    g_file_get_contents (file, &contents, NULL, NULL);
  gchar *text = g_strdup_printf ("%s\n%s", variable != NULL ? variable : "",
      contents != NULL ? contents : "");
  g_autofree gchar *joined = g_strdup (text);
  g_strdelimit (joined, "\n\r\t ", ',');
  g_auto (GStrv) words = g_strsplit (joined, ",", -1);
  guint listed = 0;
  for (guint i = 0; i < G_N_ELEMENTS (CAMS); i++) {
    if (listed_by (words, &CAMS[i]))
      listed |= 1u << i;
  }
  g_mutex_lock (&state_lock);
  state.read = TRUE;
  state.listed = listed;
  state.reduced = has_word (words, "reduced");
  state.renamed = has_word (words, "renamed");
  g_free (state.words);
  state.words = g_strdup (text);
  g_mutex_unlock (&state_lock);
  return text;
}

gboolean
testcams_is_enabled (guint index)
{
  if (index >= G_N_ELEMENTS (CAMS))
    return FALSE;
  g_mutex_lock (&state_lock);
  const gboolean listed = !state.read || (state.listed & (1u << index)) != 0;
  g_mutex_unlock (&state_lock);
  if (!listed)
    return FALSE;
  if (CAMS[index].behaviour == TESTCAM_FLAPPING)
    return (g_get_monotonic_time () / TESTCAM_FLAP_PHASE) % 2 == 0;
  return TRUE;
}

const gchar *
testcams_name_of (guint index)
{
  g_mutex_lock (&state_lock);
  const gboolean renamed = state.renamed;
  g_mutex_unlock (&state_lock);
  return index == 0 && renamed ? CAMERA_1_RENAMED : CAMS[MIN (index, G_N_ELEMENTS (CAMS) - 1)].name;
}

const gchar *
testcams_caps_of (guint index)
{
  g_mutex_lock (&state_lock);
  const gboolean reduced = state.reduced;
  g_mutex_unlock (&state_lock);
  return index == 0 && reduced ? CAMERA_1_REDUCED : CAMS[MIN (index, G_N_ELEMENTS (CAMS) - 1)].caps;
}
