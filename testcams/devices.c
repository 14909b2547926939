/* The virtual cameras and which of them LENSORA_TESTCAMS lists. */
#include "testcams.h"

#include <string.h>

/* Marker colours, 8-bit BT.601 Y, U, V. */
#define RED { 81, 90, 240 }
#define GREEN { 145, 54, 34 }
#define BLUE { 41, 240, 110 }
#define YELLOW { 210, 16, 146 }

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
