/* Formats, sizes, intervals, inputs and the dispatch of every ioctl and
 * read() of a client fd; the life of the V4L2 file handles. */
#define _GNU_SOURCE
#include "v4l2emu.h"

/* Receives the ioctls, reads, connects and disconnects of the clients and applies them to a Dev
   under the emu lock. on_ioctl_locked first deals with a gone device and with priorities, then
   picks a handler, which reaches the client's struct through arg_struct, edits it in place and
   completes the request through finish(). An Fh stands for an open file and hangs on the client
   object; it is reference counted because duplicated descriptors share one, and fh_unref undoes
   what it holds. A read is not answered at once but parked on the Dev. */
const char *
ioctl_name(unsigned long req)
{
    switch (req) {
/* Turns each constant into a case that returns its own spelling, so a request is added by naming
   it once. */
#define N(x) case x: return #x;
    N(VIDIOC_QUERYCAP) N(VIDIOC_ENUM_FMT) N(VIDIOC_G_FMT) N(VIDIOC_S_FMT) N(VIDIOC_TRY_FMT)
    N(VIDIOC_REQBUFS) N(VIDIOC_QUERYBUF) N(VIDIOC_QBUF) N(VIDIOC_DQBUF) N(VIDIOC_STREAMON)
    N(VIDIOC_STREAMOFF) N(VIDIOC_G_PARM) N(VIDIOC_S_PARM) N(VIDIOC_G_STD) N(VIDIOC_S_STD)
    N(VIDIOC_ENUMSTD) N(VIDIOC_QUERYSTD) N(VIDIOC_ENUMINPUT) N(VIDIOC_G_INPUT) N(VIDIOC_S_INPUT)
    N(VIDIOC_G_CTRL) N(VIDIOC_S_CTRL) N(VIDIOC_QUERYCTRL) N(VIDIOC_QUERY_EXT_CTRL)
    N(VIDIOC_QUERYMENU) N(VIDIOC_G_EXT_CTRLS) N(VIDIOC_S_EXT_CTRLS) N(VIDIOC_TRY_EXT_CTRLS)
    N(VIDIOC_ENUM_FRAMESIZES) N(VIDIOC_ENUM_FRAMEINTERVALS) N(VIDIOC_CROPCAP) N(VIDIOC_G_CROP)
    N(VIDIOC_S_CROP) N(VIDIOC_G_SELECTION) N(VIDIOC_S_SELECTION) N(VIDIOC_EXPBUF)
    N(VIDIOC_CREATE_BUFS) N(VIDIOC_PREPARE_BUF) N(VIDIOC_SUBSCRIBE_EVENT)
    N(VIDIOC_UNSUBSCRIBE_EVENT) N(VIDIOC_DQEVENT) N(VIDIOC_G_PRIORITY) N(VIDIOC_S_PRIORITY)
    N(VIDIOC_ENUMAUDIO) N(VIDIOC_G_AUDIO) N(VIDIOC_ENUMOUTPUT) N(VIDIOC_G_OUTPUT)
    N(VIDIOC_G_TUNER) N(VIDIOC_G_FREQUENCY) N(VIDIOC_LOG_STATUS) N(VIDIOC_G_JPEGCOMP)
    N(VIDIOC_ENUM_DV_TIMINGS) N(VIDIOC_G_DV_TIMINGS) N(VIDIOC_QUERY_DV_TIMINGS)
    N(VIDIOC_DV_TIMINGS_CAP) N(VIDIOC_G_EDID) N(VIDIOC_G_FBUF) N(VIDIOC_OVERLAY)
    N(VIDIOC_ENUM_FREQ_BANDS) N(VIDIOC_G_MODULATOR) N(VIDIOC_G_SLICED_VBI_CAP)
    N(VIDIOC_G_ENC_INDEX) N(VIDIOC_ENCODER_CMD) N(VIDIOC_DECODER_CMD) N(VIDIOC_TRY_DECODER_CMD)
    N(VIDIOC_TRY_ENCODER_CMD) N(VIDIOC_DBG_G_CHIP_INFO) N(VIDIOC_G_AUDOUT) N(VIDIOC_ENUMAUDOUT)
    N(V4L2EMU_DQBUF_NB)
#undef N
    default: return NULL;
    }
}

void
trace(Dev *d, UMockdevIoctlClient *c, unsigned long req, long res, int err, const char *extra)
{
    if (!opt_trace)
        return;
    const char *n = ioctl_name(req);
    char buf[32];
    if (!n) {
        snprintf(buf, sizeof buf, "0x%08lx", req);
        /* Requests without a name are shown as a hex number; buf lives until the print below. */
        n = buf;
    }
    fprintf(stderr, "v4l2emu %s [%p] %s -> %ld%s%s %s\n", d->node, (void *) c, n, res,
            res < 0 ? " " : "", res < 0 ? g_strerror(err) : "", extra ? extra : "");
}

/* Completes the client's request, so a handler must reach it once on each path and leave the
   argument alone afterwards. The errno is dropped when res is not negative, which lets callers
   pass one unconditionally. */
void
finish(Dev *d, UMockdevIoctlClient *c, long res, int err, const char *extra)
{
    trace(d, c, umockdev_ioctl_client_get_request(c), res, err, extra);
    umockdev_ioctl_client_complete(c, res, res < 0 ? err : 0);
}

/* Resolve the struct the ioctl argument points to; NULL when the pointer is bad. */
void *
arg_struct(UMockdevIoctlClient *c, gsize len, UMockdevIoctlData **out)
{
    GError *e = NULL;
    UMockdevIoctlData *a = umockdev_ioctl_client_get_arg(c);
    /* Fetches len bytes of the client's memory. Edits to the returned block go back to the client
       when the request completes, which is why handlers write their replies into it. */
    UMockdevIoctlData *s = umockdev_ioctl_data_resolve(a, 0, len, &e);
    if (!s) {
        g_clear_error(&e);
        return NULL;
    }
    if (out)
        *out = s;
    g_object_unref(s); /* the parent keeps it alive until completion */
    return s->data;
}


guint32
bytesperline(guint32 fourcc, guint w)
{
    /* Compressed formats have no fixed line length, which V4L2 expresses as 0. */
    return fourcc == V4L2_PIX_FMT_YUYV ? w * 2 : 0;
}

guint32
sizeimage(guint32 fourcc, guint w, guint h)
{
    (void) fourcc;
    /* Two bytes a pixel for both kinds of format: exact for YUYV (640x480 gives 614400) and a
       fixed upper bound for a compressed frame. */
    return w * h * 2;
}

int
find_fmt(Dev *d, guint32 fourcc)
{
    for (guint i = 0; i < d->prof->nfmts; i++)
        if (d->prof->fmts[i].fourcc == fourcc)
            return (int) i;
    return -1;
}

/* Nearest supported size (discrete: least |area| difference, as uvcvideo does). */
void
fit_size(const Fmt *f, guint *w, guint *h)
{
    if (f->sizes) {
        guint best = 0;
        gint64 bestd = G_MAXINT64;
        for (guint i = 0; i < f->nsizes; i++) {
            /* The distance is the squared width difference plus the squared height difference. For
               700x500, 640x480 scores 3600 + 400 = 4000 and 1280x720 scores 336400 + 48400 =
               384800, so 640x480 is taken. On a tie the earlier entry stays. */
            gint64 dw = (gint64) f->sizes[i].w - *w, dh = (gint64) f->sizes[i].h - *h;
            gint64 dd = dw * dw + dh * dh;
            if (dd < bestd) {
                bestd = dd;
                best = i;
            }
        }
        *w = f->sizes[best].w;
        *h = f->sizes[best].h;
    } else {
        guint W = CLAMP(*w, f->sw.min_width, f->sw.max_width);
        guint H = CLAMP(*h, f->sw.min_height, f->sw.max_height);
        /* Rounds down to the step grid, which starts at the minimum and not at zero: with minimum
           16 and step 8, 701 becomes 16 + 680 = 696. The clamp above must come first, or the
           unsigned subtraction would wrap. */
        W = f->sw.min_width + (W - f->sw.min_width) / f->sw.step_width * f->sw.step_width;
        H = f->sw.min_height + (H - f->sw.min_height) / f->sw.step_height * f->sw.step_height;
        *w = W;
        *h = H;
    }
}

const DSize *
find_dsize(const Fmt *f, guint w, guint h)
{
    /* Needs an exact match. A format described by a stepwise range has no list, so the loop does
       not run and the result is NULL. */
    for (guint i = 0; f->sizes && i < f->nsizes; i++)
        if (f->sizes[i].w == w && f->sizes[i].h == h)
            return &f->sizes[i];
    return NULL;
}

/* Nearest supported frame interval for the current format and size. */
Frac
fit_interval(Dev *d, Frac want)
{
    const Fmt *f = cur_fmt(d);
    /* A zero in either part means the client has no preference, and it also keeps the division
       below defined. */
    if (want.num == 0 || want.den == 0)
        want = (Frac) { 1, 30 };
    double wv = (double) want.num / want.den;
    const DSize *s = find_dsize(f, d->w, d->h);
    if (s) {
        Frac best = s->iv[0];
        double bd = 1e9;
        for (guint i = 0; i < s->niv; i++) {
            /* Compares durations, not rates: 1/25 s is 0.04, which lies 0.0067 from 1/30 and
               0.0267 from 1/15, so 1/30 wins. */
            double v = (double) s->iv[i].num / s->iv[i].den, dd = v > wv ? v - wv : wv - v;
            if (dd < bd) {
                bd = dd;
                best = s->iv[i];
            }
        }
        return best;
    }
    /* Formats with a continuous range accept the wanted interval unchanged when it lies between
       the limits. */
    double lo = (double) f->ivmin.num / f->ivmin.den, hi = (double) f->ivmax.num / f->ivmax.den;
    if (wv < lo)
        return f->ivmin;
    if (wv > hi)
        return f->ivmax;
    return want;
}

void
fill_pix(Dev *d, struct v4l2_pix_format *p, guint32 fourcc, guint w, guint h)
{
    memset(p, 0, sizeof *p);
    p->width = w;
    p->height = h;
    p->pixelformat = fourcc;
    p->field = V4L2_FIELD_NONE;
    p->bytesperline = bytesperline(fourcc, w);
    p->sizeimage = sizeimage(fourcc, w, h);
    p->colorspace = V4L2_COLORSPACE_SRGB;
    p->priv = V4L2_PIX_FMT_PRIV_MAGIC;
    p->ycbcr_enc = V4L2_YCBCR_ENC_601;
    p->quantization = V4L2_QUANTIZATION_DEFAULT;
    p->xfer_func = V4L2_XFER_FUNC_DEFAULT;
    (void) d;
}

guint32
device_caps(Dev *d)
{
    if (d->meta)
        return V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    return V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_EXT_PIX_FORMAT | d->io_caps;
}

void
do_querycap(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_capability *c = arg_struct(cl, sizeof *c, NULL);
    if (!c)
        return finish(d, cl, -1, EFAULT, NULL);
    memset(c, 0, sizeof *c);
    g_strlcpy((char *) c->driver, d->prof->driver, sizeof c->driver);
    g_strlcpy((char *) c->card, d->prof->card, sizeof c->card);
    g_strlcpy((char *) c->bus_info, d->prof->bus_info, sizeof c->bus_info);
    c->version = KERNEL_VERSION(6, 1, 0);
    c->device_caps = device_caps(d);
    /* device_caps speaks for this node alone, while capabilities covers the whole device. With a
       metadata node in the profile, both nodes therefore report both kinds of capture here. */
    c->capabilities = c->device_caps | V4L2_CAP_DEVICE_CAPS |
                      (d->prof->meta_node ? V4L2_CAP_META_CAPTURE | V4L2_CAP_VIDEO_CAPTURE : 0);
    finish(d, cl, 0, 0, NULL);
}

void
do_enum_fmt(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_fmtdesc *f = arg_struct(cl, sizeof *f, NULL);
    if (!f)
        return finish(d, cl, -1, EFAULT, NULL);
    /* A metadata node offers a single format, so index 1 already ends the enumeration. */
    if (d->meta) {
        if (f->type != V4L2_BUF_TYPE_META_CAPTURE || f->index > 0)
            return finish(d, cl, -1, EINVAL, NULL);
        guint32 idx = f->index, type = f->type;
        memset(f, 0, sizeof *f);
        f->index = idx;
        f->type = type;
        f->pixelformat = V4L2_META_FMT_UVC;
        g_strlcpy((char *) f->description, "UVC Payload Header Metadata", sizeof f->description);
        return finish(d, cl, 0, 0, NULL);
    }
    if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= d->prof->nfmts)
        return finish(d, cl, -1, EINVAL, NULL);
    const Fmt *m = &d->prof->fmts[f->index];
    /* Saved because the memset wipes the request's own index. */
    guint32 idx = f->index;
    memset(f, 0, sizeof *f);
    f->index = idx;
    f->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f->flags = m->flags;
    f->pixelformat = m->fourcc;
    g_strlcpy((char *) f->description, m->desc, sizeof f->description);
    finish(d, cl, 0, 0, m->desc);
}

void
do_enum_framesizes(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_frmsizeenum *s = arg_struct(cl, sizeof *s, NULL);
    if (!s)
        return finish(d, cl, -1, EFAULT, NULL);
    int fi = find_fmt(d, s->pixel_format);
    if (fi < 0 || d->meta)
        return finish(d, cl, -1, EINVAL, NULL);
    const Fmt *m = &d->prof->fmts[fi];
    guint32 idx = s->index, pf = s->pixel_format;
    /* A discrete format has one entry per size; a range is described completely by entry 0. EINVAL
       is how the client learns that the list has ended. */
    if (m->sizes ? idx >= m->nsizes : idx > 0)
        return finish(d, cl, -1, EINVAL, NULL);
    memset(s, 0, sizeof *s);
    s->index = idx;
    s->pixel_format = pf;
    if (m->sizes) {
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete.width = m->sizes[idx].w;
        s->discrete.height = m->sizes[idx].h;
    } else {
        s->type = m->sw.step_width == 1 && m->sw.step_height == 1 ? V4L2_FRMSIZE_TYPE_CONTINUOUS
                                                                  : V4L2_FRMSIZE_TYPE_STEPWISE;
        s->stepwise = m->sw;
    }
    finish(d, cl, 0, 0, NULL);
}

void
do_enum_frameintervals(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_frmivalenum *v = arg_struct(cl, sizeof *v, NULL);
    if (!v)
        return finish(d, cl, -1, EFAULT, NULL);
    int fi = find_fmt(d, v->pixel_format);
    if (fi < 0 || d->meta)
        return finish(d, cl, -1, EINVAL, NULL);
    const Fmt *m = &d->prof->fmts[fi];
    guint32 idx = v->index, pf = v->pixel_format, w = v->width, h = v->height;
    if (m->sizes) {
        const DSize *s = find_dsize(m, w, h);
        if (!s || idx >= s->niv)
            return finish(d, cl, -1, EINVAL, NULL);
        memset(v, 0, sizeof *v);
        v->type = V4L2_FRMIVAL_TYPE_DISCRETE;
        v->discrete.numerator = s->iv[idx].num;
        v->discrete.denominator = s->iv[idx].den;
    } else {
        /* fit_size serves as a membership test: a size it would change is not on the grid and has
           no intervals. */
        guint W = w, H = h;
        fit_size(m, &W, &H);
        if (W != w || H != h || idx > 0)
            return finish(d, cl, -1, EINVAL, NULL);
        memset(v, 0, sizeof *v);
        v->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
        v->stepwise.min.numerator = m->ivmin.num;
        v->stepwise.min.denominator = m->ivmin.den;
        v->stepwise.max.numerator = m->ivmax.num;
        v->stepwise.max.denominator = m->ivmax.den;
        v->stepwise.step.numerator = 1;
        v->stepwise.step.denominator = 1;
    }
    /* Puts back the request's fields, which the memset in either branch cleared. */
    v->index = idx;
    v->pixel_format = pf;
    v->width = w;
    v->height = h;
    finish(d, cl, 0, 0, NULL);
}

void
do_fmt(Dev *d, UMockdevIoctlClient *cl, unsigned long req)
{
    struct v4l2_format *f = arg_struct(cl, sizeof *f, NULL);
    if (!f)
        return finish(d, cl, -1, EFAULT, NULL);
    /* The metadata format is fixed, so get, set and try share one answer. */
    if (d->meta) {
        if (f->type != V4L2_BUF_TYPE_META_CAPTURE)
            return finish(d, cl, -1, EINVAL, NULL);
        memset(&f->fmt, 0, sizeof f->fmt);
        f->fmt.meta.dataformat = V4L2_META_FMT_UVC;
        f->fmt.meta.buffersize = 10240;
        return finish(d, cl, 0, 0, NULL);
    }
    if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return finish(d, cl, -1, EINVAL, NULL);
    if (req == VIDIOC_G_FMT) {
        fill_pix(d, &f->fmt.pix, cur_fmt(d)->fourcc, d->w, d->h);
        return finish(d, cl, 0, 0, NULL);
    }
    int fi = find_fmt(d, f->fmt.pix.pixelformat);
    if (fi < 0)
        fi = 0; /* unknown fourcc: the driver picks its default, as uvcvideo does */
    guint w = f->fmt.pix.width, h = f->fmt.pix.height;
    /* An unsupported size is not an error; the client is answered with the nearest supported one. */
    fit_size(&d->prof->fmts[fi], &w, &h);
    if (req == VIDIOC_S_FMT) {
        /* The size may not change while buffers exist, whoever holds them. A try skips this whole
           block and changes nothing on the device. */
        if (busy(d, cl) || d->nbufs)
            return finish(d, cl, -1, EBUSY, NULL);
        gboolean changed = d->fmt_i != (guint) fi || d->w != w || d->h != h;
        /* Format and size have to be stored before fit_interval runs, because it reads them from d
           to find the permitted intervals. */
        d->fmt_i = (guint) fi;
        d->w = w;
        d->h = h;
        if (changed) {
            /* The scratch buffers were allocated for the old size. render_frame allocates them
               again on demand, so keeping them would make it write a larger picture into a smaller
               block. */
            reset_scratch(d);
            d->iv = fit_interval(d, d->iv);
        }
    }
    fill_pix(d, &f->fmt.pix, d->prof->fmts[fi].fourcc, w, h);
    char ex[48];
    guint32 cc = d->prof->fmts[fi].fourcc;
    /* The fourcc is four characters without a terminator, hence the precision of 4. */
    snprintf(ex, sizeof ex, "%.4s %ux%u", (char *) &cc, w, h);
    finish(d, cl, 0, 0, ex);
}

void
do_parm(Dev *d, UMockdevIoctlClient *cl, gboolean set)
{
    struct v4l2_streamparm *p = arg_struct(cl, sizeof *p, NULL);
    if (!p)
        return finish(d, cl, -1, EFAULT, NULL);
    if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || d->meta)
        return finish(d, cl, -1, EINVAL, NULL);
    if (set) {
        if (busy(d, cl))
            return finish(d, cl, -1, EBUSY, NULL);
        Frac want = { p->parm.capture.timeperframe.numerator, p->parm.capture.timeperframe.denominator };
        /* The nearest permitted interval is stored, and the reply below reports that one, not the
           one asked for. */
        d->iv = fit_interval(d, want);
    }
    memset(&p->parm, 0, sizeof p->parm);
    p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    p->parm.capture.timeperframe.numerator = d->iv.num;
    p->parm.capture.timeperframe.denominator = d->iv.den;
    /* Read buffers are reported only for devices that support read(). */
    p->parm.capture.readbuffers = (d->io_caps & V4L2_CAP_READWRITE) ? 2 : 0;
    char ex[32];
    snprintf(ex, sizeof ex, "%u/%u", d->iv.num, d->iv.den);
    finish(d, cl, 0, 0, ex);
}

void
do_input(Dev *d, UMockdevIoctlClient *cl, unsigned long req)
{
    if (req == VIDIOC_ENUMINPUT) {
        struct v4l2_input *in = arg_struct(cl, sizeof *in, NULL);
        if (!in)
            return finish(d, cl, -1, EFAULT, NULL);
        if (in->index > 0 || d->meta)
            return finish(d, cl, -1, EINVAL, NULL);
        memset(in, 0, sizeof *in);
        g_strlcpy((char *) in->name, "Camera 1", sizeof in->name);
        in->type = V4L2_INPUT_TYPE_CAMERA;
        return finish(d, cl, 0, 0, NULL);
    }
    /* The get and set requests carry a plain int, unlike the enumeration above. */
    int *i = arg_struct(cl, sizeof(int), NULL);
    if (!i)
        return finish(d, cl, -1, EFAULT, NULL);
    if (req == VIDIOC_G_INPUT) {
        *i = 0;
        return finish(d, cl, 0, 0, NULL);
    }
    /* Input 0 is the single one, so selecting it changes nothing and other numbers fail. EINVAL
       has no effect on success, as finish() drops it. */
    return finish(d, cl, *i == 0 ? 0 : -1, EINVAL, NULL);
}

void
do_selection(Dev *d, UMockdevIoctlClient *cl, unsigned long req)
{
    if (req == VIDIOC_CROPCAP) {
        struct v4l2_cropcap *c = arg_struct(cl, sizeof *c, NULL);
        if (!c)
            return finish(d, cl, -1, EFAULT, NULL);
        if (c->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return finish(d, cl, -1, EINVAL, NULL);
        /* Clears from bounds to the end of the struct, so the type the client sent survives. */
        memset(&c->bounds, 0, sizeof *c - offsetof(struct v4l2_cropcap, bounds));
        /* There is no cropping: bounds and default are both the full current frame, and pixels are
           square. */
        c->bounds.width = c->defrect.width = d->w;
        c->bounds.height = c->defrect.height = d->h;
        c->pixelaspect.numerator = c->pixelaspect.denominator = 1;
        return finish(d, cl, 0, 0, NULL);
    }
    struct v4l2_selection *s = arg_struct(cl, sizeof *s, NULL);
    if (!s)
        return finish(d, cl, -1, EFAULT, NULL);
    if (s->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
        (s->target != V4L2_SEL_TGT_CROP_DEFAULT && s->target != V4L2_SEL_TGT_CROP_BOUNDS))
        return finish(d, cl, -1, EINVAL, NULL);
    memset(&s->r, 0, sizeof s->r);
    s->r.width = d->w;
    s->r.height = d->h;
    finish(d, cl, 0, 0, NULL);
}


gboolean
on_ioctl_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    Dev *d = data;
    unsigned long req = umockdev_ioctl_client_get_request(cl);
    (void) h;
    /* Must precede the dispatch, so that after an unplug no handler touches the device. A close
       request fails here as well; the handle is then released when the client disconnects. */
    if (d->gone) {
        guint32 *m = req == V4L2EMU_POLL ? arg_struct(cl, sizeof *m, NULL) : NULL;
        if (m) {
            *m = POLLERR | POLLHUP | POLLPRI; /* what the V4L2 core answers for a gone device */
            umockdev_ioctl_client_complete(cl, 0, 0);
            return TRUE;
        }
        finish(d, cl, -1, ENODEV, "unplugged");
        return TRUE;
    }
    /* These requests change shared state, so a handle outranked by another one is turned away
       before its handler runs. */
    switch (req) {
    case VIDIOC_S_PRIORITY: case VIDIOC_S_FMT: case VIDIOC_S_PARM: case VIDIOC_S_CTRL:
    case VIDIOC_S_EXT_CTRLS: case VIDIOC_REQBUFS: case VIDIOC_S_INPUT:
        if (prio_denied(d, cl)) {
            finish(d, cl, -1, EBUSY, "priority");
            return TRUE;
        }
        break;
    }
    switch (req) {
    case VIDIOC_QUERYCAP: do_querycap(d, cl); break;
    case VIDIOC_ENUM_FMT: do_enum_fmt(d, cl); break;
    case VIDIOC_ENUM_FRAMESIZES: do_enum_framesizes(d, cl); break;
    case VIDIOC_ENUM_FRAMEINTERVALS: do_enum_frameintervals(d, cl); break;
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: do_fmt(d, cl, req); break;
    case VIDIOC_G_PARM: do_parm(d, cl, FALSE); break;
    case VIDIOC_S_PARM: do_parm(d, cl, TRUE); break;
    case VIDIOC_ENUMINPUT:
    case VIDIOC_G_INPUT:
    case VIDIOC_S_INPUT: do_input(d, cl, req); break;
    case VIDIOC_CROPCAP:
    case VIDIOC_G_SELECTION: do_selection(d, cl, req); break;
    case VIDIOC_QUERYCTRL: do_queryctrl(d, cl); break;
    case VIDIOC_QUERY_EXT_CTRL: do_query_ext_ctrl(d, cl); break;
    case VIDIOC_QUERYMENU: do_querymenu(d, cl); break;
    case VIDIOC_G_CTRL: do_g_s_ctrl(d, cl, FALSE); break;
    case VIDIOC_S_CTRL: do_g_s_ctrl(d, cl, TRUE); break;
    case VIDIOC_G_EXT_CTRLS:
    case VIDIOC_S_EXT_CTRLS:
    case VIDIOC_TRY_EXT_CTRLS: do_ext_ctrls(d, cl, req); break;
    case VIDIOC_REQBUFS: do_reqbufs(d, cl); break;
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF:
    case V4L2EMU_DQBUF_NB: do_buf(d, cl, req); break;
    case VIDIOC_STREAMON: do_stream(d, cl, TRUE); break;
    case VIDIOC_STREAMOFF: do_stream(d, cl, FALSE); break;
    case VIDIOC_G_PRIORITY: {
        guint32 *p = arg_struct(cl, sizeof *p, NULL);
        if (p)
            *p = max_prio(d);
        /* EFAULT matters only when p is NULL. */
        finish(d, cl, p ? 0 : -1, EFAULT, NULL);
        break;
    }
    case VIDIOC_S_PRIORITY: {
        guint32 *p = arg_struct(cl, sizeof *p, NULL);
        Fh *fh = fh_of(cl);
        /* The lower bound also refuses 0, the unset priority. */
        if (!p || *p < V4L2_PRIORITY_BACKGROUND || *p > V4L2_PRIORITY_RECORD) {
            finish(d, cl, -1, p ? EINVAL : EFAULT, NULL);
            break;
        }
        /* d->prios counts the open handles at each level. The old level has to be left before the
           new one is entered, and fh_unref later takes the handle off whatever level fh->prio
           names. */
        d->prios[fh->prio]--;
        fh->prio = *p;
        d->prios[fh->prio]++;
        finish(d, cl, 0, 0, NULL);
        break;
    }
    case VIDIOC_SUBSCRIBE_EVENT:
    case VIDIOC_UNSUBSCRIBE_EVENT: {
        struct v4l2_event_subscription *sub = arg_struct(cl, sizeof *sub, NULL);
        Fh *fh = fh_of(cl);
        if (!sub) {
            finish(d, cl, -1, EFAULT, NULL);
            break;
        }
        if (!fh->subs)
            fh->subs = g_array_new(FALSE, TRUE, sizeof(struct v4l2_event_subscription));
        /* Drops an earlier subscription to the same event first, so a repeated subscribe replaces
           it and the handle does not get the event twice. Removal moves the next entry into slot
           k, hence the k--; at k = 0 the unsigned value wraps and the loop's k++ brings it back to
           0. */
        for (guint k = 0; k < fh->subs->len; k++) {
            struct v4l2_event_subscription *o = &g_array_index(fh->subs, struct v4l2_event_subscription, k);
            if ((o->type == sub->type && o->id == sub->id) ||
                (req == VIDIOC_UNSUBSCRIBE_EVENT && sub->type == V4L2_EVENT_ALL))
                g_array_remove_index(fh->subs, k--);
        }
        if (req == VIDIOC_UNSUBSCRIBE_EVENT) {
            /* Unsubscribing from something that was not subscribed succeeds too. */
            finish(d, cl, 0, 0, NULL);
            break;
        }
        int i = ctrl_index(d, sub->id);
        if (sub->type != V4L2_EVENT_CTRL || i < 0) {
            finish(d, cl, -1, EINVAL, NULL);
            break;
        }
        /* Has to happen before the initial event below, which is delivered to matching entries of
           fh->subs. */
        g_array_append_val(fh->subs, *sub);
        if ((sub->flags & V4L2_EVENT_SUB_FL_SEND_INITIAL) && d->prof->ctrls[i].type != V4L2_CTRL_TYPE_CTRL_CLASS) {
            /* the initial event goes to this handle only */
            GList *all = d->fhs;
            /* A one-element list on the stack stands in for d->fhs, so queue_ctrl_event sees this
               handle alone. The real list must be back before the lock is released. The NULL
               source keeps the subscriber from being skipped as the writer. */
            GList one = { fh, NULL, NULL };
            d->fhs = &one;
            queue_ctrl_event(d, NULL, &d->prof->ctrls[i], V4L2_EVENT_CTRL_CH_VALUE | V4L2_EVENT_CTRL_CH_FLAGS);
            d->fhs = all;
        }
        finish(d, cl, 0, 0, d->prof->ctrls[i].name);
        break;
    }
    case VIDIOC_DQEVENT: {
        struct v4l2_event *ev = arg_struct(cl, sizeof *ev, NULL);
        Fh *fh = fh_of(cl);
        struct v4l2_event *e = g_queue_pop_head(&fh->events);
        if (!ev || !e) {
            if (e)
                g_free(e);
            /* An empty queue answers ENOENT at once; this request does not wait. */
            finish(d, cl, -1, ev ? ENOENT : EFAULT, NULL);
            break;
        }
        *ev = *e;
        /* Counted after the pop: with three events queued, the first one read says that two are
           pending. */
        ev->pending = g_queue_get_length(&fh->events);
        g_free(e);
        finish(d, cl, 0, 0, NULL);
        break;
    }
    case V4L2EMU_POLL: {
        guint32 *m = arg_struct(cl, sizeof *m, NULL);
        Fh *fh = fh_of(cl);
        /* The same word carries the wanted events in and the ready ones out. */
        guint32 want = m ? *m : 0, got = 0;
        /* Waiting control events are reported even if the client did not ask for POLLPRI. */
        if (!g_queue_is_empty(&fh->events))
            got |= POLLPRI;
        /* The streaming owner is readable once a filled buffer waits in d->done, and gets 0 until
           then. Other handles are readable if read() is possible and no buffers are allocated. */
        if (want & (POLLIN | POLLRDNORM)) {
            if (d->owner == fh && d->streaming)
                got |= g_queue_is_empty(&d->done) ? 0 : (POLLIN | POLLRDNORM);
            else if ((d->io_caps & V4L2_CAP_READWRITE) && !d->nbufs)
                got |= POLLIN | POLLRDNORM; /* read() waits for the next frame itself */
            else
                got |= POLLERR;             /* nothing to wait for: not streaming */
        }
        if (m)
            *m = got;
        if (m)
            umockdev_ioctl_client_complete(cl, 0, 0); /* untraced: it is called in a loop */
        else
            finish(d, cl, -1, EFAULT, NULL);
        break;
    }
    case V4L2EMU_GET_TOKEN: {
        guint32 *t = arg_struct(cl, sizeof *t, NULL);
        Fh *fh = fh_of(cl);
        /* The token is made on first request and stays the same afterwards; 0 means that none was
           given out yet. A duplicate presents it through V4L2EMU_ALIAS to find this handle. */
        if (!fh->token) {
            fh->token = next_token++;
            g_hash_table_insert(fh_by_token, GUINT_TO_POINTER(fh->token), fh);
        }
        if (t)
            *t = fh->token;
        finish(d, cl, t ? 0 : -1, EFAULT, "dup: token");
        break;
    }
    case V4L2EMU_CLOSE: {
        Fh *fh = fh_of(cl);
        if (fh) {
            fh_unref(d, fh);
            /* Without this, the later disconnect would give up the same reference a second time. */
            g_object_set_data(G_OBJECT(cl), "v4l2emu-fh", NULL);
        }
        finish(d, cl, 0, 0, "close");
        break;
    }
    case V4L2EMU_ALIAS: {
        guint32 *t = arg_struct(cl, sizeof *t, NULL);
        Fh *fh = t ? g_hash_table_lookup(fh_by_token, GUINT_TO_POINTER(*t)) : NULL;
        if (!fh) {
            finish(d, cl, -1, EINVAL, NULL);
            break;
        }
        /* The client has had a handle of its own since it connected. It gives that one up and
           takes a reference on the shared one, so that events, priority and buffer ownership are
           common to both descriptors, as after dup(). */
        fh_unref(d, fh_of(cl));
        fh->refs++;
        g_object_set_data(G_OBJECT(cl), "v4l2emu-fh", fh);
        finish(d, cl, 0, 0, "dup: now shares the file handle");
        break;
    }
    /* the rest of V4L2 ('V' ioctls): what uvcvideo does not implement */
    case VIDIOC_ENUMSTD: case VIDIOC_G_STD: case VIDIOC_S_STD: case VIDIOC_QUERYSTD:
    case VIDIOC_ENUMAUDIO: case VIDIOC_G_AUDIO:
        finish(d, cl, -1, ENOTTY, NULL);
        break;
    /* Requests that ioctl_name can spell but that have no case here, such as VIDIOC_EXPBUF, end up
       here too; having a name serves the trace alone. */
    default:
        finish(d, cl, -1, ENOTTY, NULL);
        break;
    }
    /* Tells umockdev that the request is taken care of, even where it failed. */
    return TRUE;
}

gboolean
on_ioctl(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    /* The lock is not recursive, so code running under it must call the _locked variants and not
       these wrappers. */
    G_LOCK(emu);
    gboolean r = on_ioctl_locked(h, cl, data);
    G_UNLOCK(emu);
    return r;
}

gboolean
on_read_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    Dev *d = data;
    (void) h;
    if (d->gone) {
        umockdev_ioctl_client_complete(cl, -1, ENODEV);
        return TRUE;
    }
    if (!(d->io_caps & V4L2_CAP_READWRITE) || d->meta) {
        umockdev_ioctl_client_complete(cl, -1, EINVAL);
        return TRUE;
    }
    /* read() excludes allocated buffers, and one waiting reader at a time is the limit. */
    if (busy(d, cl) || d->nbufs || d->rd_waiter) {
        umockdev_ioctl_client_complete(cl, -1, EBUSY);
        return TRUE;
    }
    /* The request is left open here. The reference keeps the client object alive while it waits,
       and on_client_gone_locked drops it if the client leaves first. */
    d->rd_waiter = g_object_ref(cl);
    d->rd_idle_since = g_get_monotonic_time();
    tick_start(d);
    return TRUE;
}

gboolean
on_read(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    G_LOCK(emu);
    gboolean r = on_read_locked(h, cl, data);
    G_UNLOCK(emu);
    return r;
}

void
fh_unref(Dev *d, Fh *fh)
{
    /* While another descriptor still shares the handle, nothing else is touched. */
    if (--fh->refs > 0)
        return;
    /* The buffers go with the handle that owns them, while fh is still valid. */
    if (d->owner == fh)
        release_buffers(d);
    d->prios[fh->prio]--;
    /* From here queue_ctrl_event can no longer reach the handle, so its queue and subscriptions
       can be freed. */
    d->fhs = g_list_remove(d->fhs, fh);
    g_queue_clear_full(&fh->events, g_free);
    if (fh->subs)
        g_array_free(fh->subs, TRUE);
    /* Otherwise V4L2EMU_ALIAS could look up a handle that has been freed. */
    if (fh->token)
        g_hash_table_remove(fh_by_token, GUINT_TO_POINTER(fh->token));
    g_free(fh);
}

void
on_client_gone_locked(GObject *obj, GParamSpec *ps, gpointer data)
{
    Dev *d = data;
    UMockdevIoctlClient *cl = UMOCKDEV_IOCTL_CLIENT(obj);
    (void) ps;
    /* The signal reports a change of the property in either direction; the cleanup is for the
       disconnect. */
    if (umockdev_ioctl_client_get_connected(cl))
        return;
    if (opt_trace)
        fprintf(stderr, "v4l2emu %s [%p] close\n", d->node, (void *) cl);
    /* A dequeue still waiting for a frame is dropped together with its argument, so that a later
       frame is not delivered to a client that has left. */
    if (d->dq_waiter == cl) {
        g_clear_object(&d->dq_waiter);
        g_clear_object(&d->dq_arg);
    }
    if (d->rd_waiter == cl)
        g_clear_object(&d->rd_waiter);
    if (fh_of(cl)) /* not released by V4L2EMU_CLOSE already */
        fh_unref(d, fh_of(cl));
    g_object_set_data(obj, "v4l2emu-fh", NULL);
    /* d was the data given at connect time, so this removes exactly that handler. */
    g_signal_handlers_disconnect_by_data(cl, d);
}

void
on_client_gone(GObject *obj, GParamSpec *ps, gpointer data)
{
    G_LOCK(emu);
    on_client_gone_locked(obj, ps, data);
    G_UNLOCK(emu);
}

void
on_client_connected_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    Dev *d = data;
    (void) h;
    if (opt_trace)
        fprintf(stderr, "v4l2emu %s [%p] open\n", d->node, (void *) cl);
    Fh *fh = g_new0(Fh, 1);
    fh->refs = 1;
    fh->prio = V4L2_PRIORITY_DEFAULT;
    /* Balanced by the decrement in fh_unref. */
    d->prios[fh->prio]++;
    d->fhs = g_list_prepend(d->fhs, fh);
    g_object_set_data(G_OBJECT(cl), "v4l2emu-fh", fh);
    /* Connects the locking wrapper, since the signal arrives outside this call. */
    g_signal_connect(cl, "notify::connected", G_CALLBACK(on_client_gone), d);
}

void
on_client_connected(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data)
{
    G_LOCK(emu);
    on_client_connected_locked(h, cl, data);
    G_UNLOCK(emu);
}

