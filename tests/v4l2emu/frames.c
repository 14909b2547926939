/* What the sensor sees: colour bars, a moving box and the frame number,
 * shifted by the brightness control; YUYV or MJPEG. */
#define _GNU_SOURCE
#include "v4l2emu.h"

static const guint8 bars_rgb[8][3] = {
    {235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
    {235, 16, 235}, {235, 16, 16}, {16, 16, 235}, {16, 16, 16},
};

/* Colour bars, a box that moves one step a frame, and the frame number as 32
 * black/white cells (16x8 pixels each, most significant bit first) in the top
 * left corner, so that a test can read back which frame it got. Brightness
 * shifts the picture, so that a control change is visible. */
void
render_rgb(Dev *d, guint8 *rgb, guint32 seq)
{
    guint w = d->w, h = d->h;
    int bright = (int) ctrl_val(d, V4L2_CID_BRIGHTNESS);
    for (guint y = 0; y < h; y++) {
        guint8 *row = rgb + (gsize) y * w * 3;
        if (y == 0 || y == 8 || y == h / 2) {
            for (guint x = 0; x < w; x++) {
                const guint8 *c = bars_rgb[x * 8 / w];
                for (int k = 0; k < 3; k++)
                    row[x * 3 + k] = (guint8) CLAMP(c[k] + bright, 0, 255);
            }
        } else {
            memcpy(row, rgb + (gsize) (y < 8 ? 0 : y < h / 2 ? 8 : h / 2) * w * 3, w * 3);
        }
    }
    guint bs = MIN(64u, MIN(w, h) / 4), bx = (seq * 8) % (w - bs), by = h / 2 - bs / 2;
    for (guint y = by; y < by + bs; y++)
        memset(rgb + ((gsize) y * w + bx) * 3, 128, bs * 3);
    for (guint b = 0; b < 32 && (b + 1) * 16 <= w; b++) {
        guint8 v = (seq >> (31 - b)) & 1 ? 255 : 0;
        for (guint y = 0; y < 8 && y < h; y++)
            memset(rgb + ((gsize) y * w + b * 16) * 3, v, 16 * 3);
    }
}

void
rgb_to_yuyv(const guint8 *rgb, guint8 *out, guint w, guint h)
{
    for (gsize i = 0; i < (gsize) w * h; i += 2) {
        const guint8 *p = rgb + i * 3, *q = p + 3;
        int y0 = (66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16;
        int y1 = (66 * q[0] + 129 * q[1] + 25 * q[2] + 128) / 256 + 16;
        int r = (p[0] + q[0]) / 2, g = (p[1] + q[1]) / 2, b = (p[2] + q[2]) / 2;
        int u = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
        int v = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
        out[i * 2] = (guint8) CLAMP(y0, 0, 255);
        out[i * 2 + 1] = (guint8) CLAMP(u, 0, 255);
        out[i * 2 + 2] = (guint8) CLAMP(y1, 0, 255);
        out[i * 2 + 3] = (guint8) CLAMP(v, 0, 255);
    }
}

/* Write one frame into dst (at most cap bytes); returns the bytes used. */
guint32
render_frame(Dev *d, guint8 *dst, guint32 cap, guint32 seq)
{
    const Fmt *f = cur_fmt(d);
    if (!d->rgb)
        d->rgb = g_malloc((gsize) d->w * d->h * 3);
    render_rgb(d, d->rgb, seq);
    if (f->fourcc == V4L2_PIX_FMT_YUYV) {
        guint32 n = d->w * d->h * 2;
        if (n > cap)
            return 0;
        rgb_to_yuyv(d->rgb, dst, d->w, d->h);
        return n;
    }
    if (!d->tj)
        d->tj = tjInitCompress();
    if (!d->jpg) {
        d->jpg_cap = tjBufSize((int) d->w, (int) d->h, TJSAMP_422);
        d->jpg = tjAlloc((int) d->jpg_cap);
    }
    unsigned long len = d->jpg_cap;
    if (tjCompress2(d->tj, d->rgb, (int) d->w, 0, (int) d->h, TJPF_RGB, &d->jpg, &len,
                    TJSAMP_422, 80, TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0) {
        g_warning("tjCompress2: %s", tjGetErrorStr2(d->tj));
        return 0;
    }
    if (len > cap)
        len = cap;
    memcpy(dst, d->jpg, len);
    return (guint32) len;
}

void
reset_scratch(Dev *d)
{
    g_clear_pointer(&d->rgb, g_free);
    g_clear_pointer(&d->jpg, tjFree);
}

