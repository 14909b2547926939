/* The emulated cameras: their formats, sizes, intervals and controls. */
#define _GNU_SOURCE
#include "v4l2emu.h"

/* Each entry is a frame duration in seconds, num over den, so {1, 30} means 30 frames per second;
   lists run from shortest to longest. The tables below nest by pointer and count: intervals in
   sizes, sizes in formats, formats in a profile. G_N_ELEMENTS needs the array itself, so pair each
   pointer with the count of that same array. */
static const Frac iv_uvc_all[] = { {1, 30}, {1, 25}, {1, 20}, {1, 15}, {1, 10}, {1, 5} };
static const Frac iv_uvc_hd[]  = { {1, 30}, {1, 15}, {1, 10}, {1, 5} };
static const Frac iv_uvc_fhd[] = { {1, 30}, {1, 15} };
static const Frac iv_yuyv_fhd[] = { {1, 5} };

static const DSize mjpg_sizes[] = {
    { 640, 480, iv_uvc_all, G_N_ELEMENTS(iv_uvc_all) },
    { 320, 240, iv_uvc_all, G_N_ELEMENTS(iv_uvc_all) },
    { 1280, 720, iv_uvc_hd, G_N_ELEMENTS(iv_uvc_hd) },
    { 1920, 1080, iv_uvc_fhd, G_N_ELEMENTS(iv_uvc_fhd) },
};
/* The sizes match the MJPEG list, but 1920x1080 offers only 1/5 s here against 1/30 and 1/15
   there, so an interval is valid only for a format and size together. */
static const DSize yuyv_sizes[] = {
    { 640, 480, iv_uvc_all, G_N_ELEMENTS(iv_uvc_all) },
    { 320, 240, iv_uvc_all, G_N_ELEMENTS(iv_uvc_all) },
    { 1280, 720, iv_uvc_hd, G_N_ELEMENTS(iv_uvc_hd) },
    { 1920, 1080, iv_yuyv_fhd, G_N_ELEMENTS(iv_yuyv_fhd) },
};
/* cur_fmt() picks a row by Dev.fmt_i, so reordering rows changes what an index means. The trailing
   zeros fill the stepwise fields, which apply only when sizes is NULL. */
static const Fmt uvc_fmts[] = {
    { V4L2_PIX_FMT_MJPEG, "Motion-JPEG", V4L2_FMT_FLAG_COMPRESSED, mjpg_sizes, G_N_ELEMENTS(mjpg_sizes), {0}, {0}, {0} },
    { V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", 0, yuyv_sizes, G_N_ELEMENTS(yuyv_sizes), {0}, {0}, {0} },
};
/* Widths run from 64 to 1920 in steps of 16, heights from 64 to 1080 in steps of 8. Both maxima
   lie on the grid: 64 + 116 * 16 = 1920 and 64 + 127 * 8 = 1080. */
static const Fmt capture_fmts[] = {
    { V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", 0, NULL, 0, { 64, 1920, 16, 64, 1080, 8 }, {1, 60}, {1, 1} },
};

/* The control's value is the index into its menu, so the control's maximum must stay below the
   index of the closing NULL: 2 here, 3 for menu_ae. */
static const char *const menu_plf[] = { "Disabled", "50 Hz", "60 Hz", NULL };
/* UVC exposes only the modes the camera has: 1 and 3, the others are holes */
static const char *const menu_ae[] = { NULL, "Manual Mode", NULL, "Aperture Priority Mode", NULL };

/* The numbers in a row are min, max, step and default. Dev.vals is indexed by row position, and
   rows ascend by control id, the order in which V4L2 enumerates controls. Class rows are headings
   without a value. */
static const CtrlDef uvc_ctrls[] = {
    { V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0,
      V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY, NULL },
    { V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0, 0, NULL },
    { V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 95, 1, 32, 0, NULL },
    { V4L2_CID_SATURATION, V4L2_CTRL_TYPE_INTEGER, "Saturation", 0, 100, 1, 64, 0, NULL },
    { V4L2_CID_HUE, V4L2_CTRL_TYPE_INTEGER, "Hue", -2000, 2000, 1, 0, 0, NULL },
    { V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1, 0, NULL },
    { V4L2_CID_GAMMA, V4L2_CTRL_TYPE_INTEGER, "Gamma", 100, 300, 1, 100, 0, NULL },
    { V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 255, 1, 0, 0, NULL },
    { V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1, 0, menu_plf },
    { V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER, "White Balance Temperature", 2800, 6500, 10, 4600, 0, NULL },
    { V4L2_CID_SHARPNESS, V4L2_CTRL_TYPE_INTEGER, "Sharpness", 0, 7, 1, 2, 0, NULL },
    { V4L2_CID_BACKLIGHT_COMPENSATION, V4L2_CTRL_TYPE_INTEGER, "Backlight Compensation", 0, 2, 1, 1, 0, NULL },
    { V4L2_CID_CAMERA_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0,
      V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY, NULL },
    { V4L2_CID_EXPOSURE_AUTO, V4L2_CTRL_TYPE_MENU, "Auto Exposure", 0, 3, 1, 3, 0, menu_ae },
    { V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Exposure Time, Absolute", 3, 2047, 1, 250, 0, NULL },
    { V4L2_CID_EXPOSURE_AUTO_PRIORITY, V4L2_CTRL_TYPE_BOOLEAN, "Exposure, Dynamic Framerate", 0, 1, 1, 0, 0, NULL },
    { V4L2_CID_FOCUS_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER, "Focus, Absolute", 0, 250, 5, 0, 0, NULL },
    { V4L2_CID_FOCUS_AUTO, V4L2_CTRL_TYPE_BOOLEAN, "Focus, Automatic Continuous", 0, 1, 1, 1, 0, NULL },
};
static const CtrlDef capture_ctrls[] = {
    { V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0,
      V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY, NULL },
    { V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128, 0, NULL },
    { V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 255, 1, 128, 0, NULL },
};

static const Profile profiles[] = {
    { "uvc", "Emulated USB Webcam", "uvcvideo", "usb-0000:00:14.0-1", "5a11", "EMU0001", TRUE,
      uvc_fmts, G_N_ELEMENTS(uvc_fmts), uvc_ctrls, G_N_ELEMENTS(uvc_ctrls) },
    { "capture", "Emulated Capture Card", "emucap", "PCI:0000:03:00.0", "c0de", "EMU0002", FALSE,
      capture_fmts, G_N_ELEMENTS(capture_fmts), capture_ctrls, G_N_ELEMENTS(capture_ctrls) },
};

/* Exact, case-sensitive match; an unknown name gives NULL. The result points into the static
   table, so callers must not free it. The name itself must not be NULL, since strcmp() reads it. */
const Profile *
find_profile(const char *name)
{
    for (guint i = 0; i < G_N_ELEMENTS(profiles); i++)
        if (!strcmp(profiles[i].name, name))
            return &profiles[i];
    return NULL;
}
