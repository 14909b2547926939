/* The virtual cameras and which of them LENSORA_TESTCAMS lists. */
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
  {NULL, "Virtual Camera 1",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=720,height=576,framerate=25/1,colorimetry=bt601,"
      "interlace-mode=interleaved,field-order=top-field-first;"
      "image/jpeg,width=1920,height=1080,framerate=30/1;"
      "video/x-raw,format=I420,width=320,height=240,framerate=30/1,colorimetry=bt601",
      RED, TESTCAM_STREAMS},
  {NULL, "Virtual Camera 2",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=NV12,width=1280,height=720,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_STREAMS},
  /* Same name as the first: a program must not take names for identities. */
  {"twins", "Virtual Camera 1",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=720,height=576,framerate=25/1,colorimetry=bt601,"
      "interlace-mode=interleaved,field-order=top-field-first;"
      "image/jpeg,width=1920,height=1080,framerate=30/1;"
      "video/x-raw,format=I420,width=320,height=240,framerate=30/1,colorimetry=bt601",
      BLUE, TESTCAM_STREAMS},
  {"broken", "Broken Camera",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601",
      RED, TESTCAM_BROKEN},
  {"vanishing", "Vanishing Camera",
      "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,colorimetry=bt601;"
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      YELLOW, TESTCAM_VANISHING},
  {"stalling", "Stalling Camera",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_STALLING},
  {"hanging", "Hanging Camera",
      "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1,colorimetry=bt601",
      GREEN, TESTCAM_HANGING},
  /* Shaped like the caps that real hardware reports. A capture card gives its
   * sizes as ranges with a step, and rates as a list. */
  {"capture-card", "Virtual Capture Card",
      "video/x-raw,format=YUY2,width=[ 360, 720, 360 ],height=[ 288, 576, 288 ],"
      "framerate={ (fraction)30/1, (fraction)25/1 },colorimetry=bt601;"
      "video/x-raw,format=UYVY,width=[ 160, 1280, 16 ],height=[ 120, 720, 8 ],"
      "framerate={ (fraction)30/1, (fraction)15/1 },colorimetry=bt601",
      BLUE, TESTCAM_STREAMS},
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
      RED, TESTCAM_STREAMS},
  {"webcam", "Virtual Webcam",
      "video/x-h264,stream-format=byte-stream,alignment=au,width=1920,height=1080,"
      "framerate={ (fraction)30/1, (fraction)15/1 }",
      RED, TESTCAM_STREAMS},
  /* A monochrome (microscope or machine-vision) camera. */
  {"mono", "Virtual Mono Camera",
      "video/x-raw,format=GRAY8,width=1280,height=1024,framerate=30/1;"
      "video/x-raw,format=GRAY16_LE,width=1280,height=1024,framerate=15/1;"
      "video/x-raw,format=GRAY8,width=640,height=512,framerate=60/1",
      GREY, TESTCAM_STREAMS},
  /* A thermal camera whose driver reports any rate at all. */
  {"rate-range", "Virtual Thermal Camera",
      "video/x-raw,format=YUY2,width=256,height=192,"
      "framerate=[ 0/1, 2147483647/1 ],colorimetry=bt601",
      YELLOW, TESTCAM_STREAMS},
  /* MJPEG as cheap webcams send it: no Huffman tables in the frames (the
   * standard ones apply), and now and then a frame cut short on the bus. */
  {"glitchy-mjpeg", "Glitchy MJPEG Camera",
      "image/jpeg,width=640,height=480,framerate=30/1",
      RED, TESTCAM_GLITCHY},
  /* A camera whose every frame arrives cut short. */
  {"garbled-mjpeg", "Garbled MJPEG Camera",
      "image/jpeg,width=640,height=480,framerate=30/1",
      RED, TESTCAM_GARBLED},
  /* A depth camera whose only raw format GStreamer does not know. */
  {"unknown-format", "Virtual Depth Camera",
      "video/x-raw,format=Z16,width=640,height=480,framerate=30/1",
      GREY, TESTCAM_STREAMS},
};

const TestCamDef *
testcams_table (guint * count)
{
  *count = G_N_ELEMENTS (CAMS);
  return CAMS;
}

gboolean
testcams_is_enabled (guint index)
{
  if (index >= G_N_ELEMENTS (CAMS))
    return FALSE;
  if (CAMS[index].option == NULL)
    return TRUE;
  /* Read at every probe, so a process can change its mind between refreshes. */
  const gchar *wanted = g_getenv ("LENSORA_TESTCAMS");
  if (wanted == NULL)
    return FALSE;
  g_auto (GStrv) words = g_strsplit (wanted, ",", -1);
  for (gchar ** w = words; *w != NULL; w++) {
    if (strcmp (g_strstrip (*w), CAMS[index].option) == 0)
      return TRUE;
  }
  return FALSE;
}
