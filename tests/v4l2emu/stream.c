/* MMAP streaming and read() I/O: buffers, the sensor's clock, priorities. */
#define _GNU_SOURCE
#include "v4l2emu.h"


/* The source has no check function, so it stays ready for as long as its ready time lies in the
   past. Disarming it first keeps it from firing again until the callback sets a new time. */
gboolean
tick_dispatch(GSource *s, GSourceFunc cb, gpointer data)
{
    g_source_set_ready_time(s, -1);
    return cb(data);
}
static GSourceFuncs tick_funcs = { NULL, NULL, tick_dispatch, NULL, NULL, NULL };

/* Truncates to whole microseconds: 1/30 s gives 33333. The cast comes before the multiplication
   because num * 1000000 would overflow 32 bits from num = 4295 on. The denominator must not be
   zero. */
gint64
interval_us(Dev *d)
{
    return (gint64) d->iv.num * 1000000 / d->iv.den;
}

/* Does nothing while a clock is running, so a repeated start keeps the time base and the frame
   count. */
void
tick_start(Dev *d)
{
    if (d->tick)
        return;
    d->t0 = g_get_monotonic_time();
    d->frames = 0;
    d->tick = g_source_new(&tick_funcs, sizeof(GSource));
    /* The source holds a bare pointer to the device, so it must be stopped before the device is
       freed. */
    g_source_set_callback(d->tick, tick_cb, d, NULL);
    g_source_set_ready_time(d->tick, d->t0 + interval_us(d));
    /* The tick runs on whichever thread iterates the caller's thread-default context, or the
       global one if there is none. */
    g_source_attach(d->tick, g_main_context_get_thread_default());
}

/* Destroying detaches the source from its context, and the unref drops the reference from
   g_source_new(). The NULL lets tick_start() run again and tells a late tick_cb() to quit. */
void
tick_stop(Dev *d)
{
    if (d->tick) {
        g_source_destroy(d->tick);
        g_source_unref(d->tick);
        d->tick = NULL;
    }
}

/* Clears the whole struct before filling it. Callers may still pass b->index as i, because it is
   copied before the memset. */
void
fill_v4l2_buffer(Dev *d, guint i, struct v4l2_buffer *b)
{
    Buf *bf = &d->bufs[i];
    memset(b, 0, sizeof *b);
    b->index = i;
    b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b->memory = V4L2_MEMORY_MMAP;
    b->m.offset = bf->offset;
    b->length = bf->length;
    b->field = V4L2_FIELD_NONE;
    b->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    if (bf->state == BUF_QUEUED)
        b->flags |= V4L2_BUF_FLAG_QUEUED;
    if (bf->state == BUF_DONE)
        b->flags |= V4L2_BUF_FLAG_DONE;
    b->bytesused = bf->bytesused;
    b->sequence = bf->sequence;
    b->timestamp = bf->ts;
}

/* Needs a waiter with its argument and at least one finished buffer: popping an empty queue would
   yield 0, which looks like buffer 0. Both callers check this first. */
void
complete_dqbuf(Dev *d)
{
    guint i = GPOINTER_TO_UINT(g_queue_pop_head(&d->done));
    struct v4l2_buffer *b = (struct v4l2_buffer *) d->dq_arg->data;
    /* Must precede the fill, or the client would get its buffer back still flagged as done. */
    d->bufs[i].state = BUF_DEQUEUED;
    fill_v4l2_buffer(d, i, b);
    UMockdevIoctlClient *c = d->dq_waiter;
    d->dq_waiter = NULL;
    g_clear_object(&d->dq_arg);
    char ex[64];
    snprintf(ex, sizeof ex, "index=%u seq=%u bytes=%u", i, b->sequence, b->bytesused);
    finish(d, c, 0, 0, ex);
    g_object_unref(c);
}

gboolean
tick_cb(gpointer data)
{
    Dev *d = data;
    G_LOCK(emu);
    gboolean r = G_SOURCE_REMOVE;
    /* While this thread waited for the lock, another may have stopped the clock or started a new
       one. Comparing with the current source keeps a stale tick from producing a frame. */
    if (d->tick && g_main_current_source() == d->tick && !d->gone)
        r = tick_cb_locked(data);
    G_UNLOCK(emu);
    return r;
}

/* Produces one sensor frame, for a queued buffer or else for a waiting read(). The frame number
   advances even when nobody takes the frame, so clients see drops as gaps in the sequence. */
gboolean
tick_cb_locked(gpointer data)
{
    Dev *d = data;
    gint64 now = g_get_monotonic_time();
    guint32 seq = (guint32) d->frames++;
    struct timeval ts = { now / 1000000, now % 1000000 };

    if (d->streaming) {
        if (!g_queue_is_empty(&d->queued)) {
            guint i = GPOINTER_TO_UINT(g_queue_pop_head(&d->queued));
            Buf *bf = &d->bufs[i];
            bf->bytesused = render_frame(d, d->map + bf->offset, bf->length, seq);
            bf->sequence = seq;
            bf->ts = ts;
            bf->state = BUF_DONE;
            g_queue_push_tail(&d->done, GUINT_TO_POINTER(i));
            d->stat_frames++;
        } else {
            d->stat_drops++;
        }
        if (d->dq_waiter && !g_queue_is_empty(&d->done))
            complete_dqbuf(d);
    } else if (d->rd_waiter) {
        UMockdevIoctlClient *c = d->rd_waiter;
        UMockdevIoctlData *a = umockdev_ioctl_client_get_arg(c);
        d->rd_waiter = NULL;
        guint32 n = render_frame(d, a->data, (guint32) a->data_len, seq);
        d->stat_frames++;
        d->rd_idle_since = now;
        char ex[48];
        snprintf(ex, sizeof ex, "read seq=%u bytes=%u", seq, n);
        if (opt_trace)
            fprintf(stderr, "v4l2emu %s [%p] read(%d) -> %u %s\n", d->node, (void *) c, a->data_len, n, ex);
        umockdev_ioctl_client_complete(c, n, 0);
        g_object_unref(c);
    } else if (now - d->rd_idle_since > 1000000) {
        /* read() emulation streams while someone reads; stop after 1 s idle */
        tick_stop(d);
        return G_SOURCE_REMOVE;
    } else {
        d->stat_drops++;
    }
    /* next frame on the sensor's own clock; skip frames when we fell behind */
    gint64 next = d->t0 + (gint64) d->frames * interval_us(d);
    /* Each skipped period also advances the sequence. With 33333 us periods and next 100000 us
       behind, the loop skips three frames and stops 1 us behind. Counting from t0 keeps late ticks
       from accumulating as drift. */
    while (next < now - interval_us(d)) {
        d->frames++;
        d->stat_drops++;
        next += interval_us(d);
    }
    g_source_set_ready_time(d->tick, next + interval_us(d) - interval_us(d));
    return G_SOURCE_CONTINUE;
}

void
release_buffers(Dev *d)
{
    /* The clock stops before the unmap so that no later tick renders into memory that is gone. */
    tick_stop(d);
    d->streaming = FALSE;
    if (d->map)
        munmap(d->map, d->map_len);
    d->map = NULL;
    d->map_len = 0;
    d->nbufs = 0;
    g_queue_clear(&d->queued);
    g_queue_clear(&d->done);
    d->owner = NULL;
    if (d->stat_frames || d->stat_drops)
        fprintf(stderr, "v4l2emu %s: %" G_GUINT64_FORMAT " frames delivered, %" G_GUINT64_FORMAT " dropped\n",
                d->node, d->stat_frames, d->stat_drops);
    d->stat_frames = d->stat_drops = 0;
}

/* A device without an owner is free to all. Descriptors made by dup() share one Fh, so they count
   as the same owner. */
gboolean
busy(Dev *d, UMockdevIoctlClient *cl)
{
    return d->owner && d->owner != fh_of(cl);
}

/* Scans from the highest priority down: counts {0, 1, 2, 0} give 2. Slot 0 needs no test, as it
   equals the unset result. */
guint32
max_prio(Dev *d)
{
    for (int p = V4L2_PRIORITY_RECORD; p > 0; p--)
        if (d->prios[p] > 0)
            return (guint32) p;
    return V4L2_PRIORITY_UNSET;
}

/* What the V4L2 core does for the ioctls that change state: EBUSY when
 * another file handle holds a higher priority. */
gboolean
prio_denied(Dev *d, UMockdevIoctlClient *cl)
{
    /* Equal priority passes: a handle at 2 is refused only while some handle is at 3. */
    return fh_of(cl)->prio < max_prio(d);
}

void
do_reqbufs(Dev *d, UMockdevIoctlClient *cl)
{
    struct v4l2_requestbuffers *r = arg_struct(cl, sizeof *r, NULL);
    if (!r)
        return finish(d, cl, -1, EFAULT, NULL);
    if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return finish(d, cl, -1, EINVAL, NULL);
    /* as vb2 since Linux 5.0: REQBUFS 0 frees the queue while buffers are
     * still mapped (GStreamer's pool stops so while frames are held) */
    r->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;
    if (!(d->io_caps & V4L2_CAP_STREAMING) || r->memory != V4L2_MEMORY_MMAP)
        return finish(d, cl, -1, EINVAL, NULL);
    if (busy(d, cl))
        return finish(d, cl, -1, EBUSY, NULL);
    /* During streaming only a count of 0 is accepted, and it ends the stream through
       release_buffers(). */
    if (d->streaming && r->count)
        return finish(d, cl, -1, EBUSY, NULL);
    /* The old buffers go before the new ones exist, so a failure further down leaves the device
       with no buffers and no owner. */
    release_buffers(d);
    memset(r->reserved, 0, sizeof r->reserved);
    r->flags = 0;
    if (r->count == 0)
        return finish(d, cl, 0, 0, "count=0");
    /* The upper bound is the size of Dev.bufs. A request for 1 gives 2 and one for 100 gives 32;
       the client reads the real number back from count. */
    guint n = CLAMP(r->count, 2u, 32u);
    gsize page = (gsize) sysconf(_SC_PAGESIZE);
    guint32 len = sizeimage(cur_fmt(d)->fourcc, d->w, d->h);
    /* Buffer offsets are handed to mmap(), which needs page multiples. With 4096-byte pages, a len
       of 10000 takes a slot of 12288, while the buffer still reports 10000. */
    gsize slot = (len + page - 1) / page * page;
    /* the file only grows: orphaned buffers stay mapped by the client, and
     * their pages must stay (they show newer frames, unlike a driver's) */
    int fd = open(d->file, O_RDWR);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) < 0 ||
        ((off_t) (slot * n) > st.st_size && ftruncate(fd, (off_t) (slot * n)) < 0)) {
        if (fd >= 0)
            close(fd);
        return finish(d, cl, -1, ENOMEM, NULL);
    }
    /* Shared, so frames rendered here appear in the client's own mapping of the file. The mapping
       outlives the close below. */
    d->map = mmap(NULL, slot * n, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (d->map == MAP_FAILED) {
        /* release_buffers() unmaps any non-NULL map, so MAP_FAILED must not stay here. */
        d->map = NULL;
        return finish(d, cl, -1, ENOMEM, NULL);
    }
    d->map_len = slot * n;
    for (guint i = 0; i < n; i++)
        d->bufs[i] = (Buf) { BUF_DEQUEUED, (guint32) (i * slot), len, 0, 0, {0, 0} };
    d->nbufs = n;
    d->owner = fh_of(cl);
    r->count = n;
    char ex[32];
    snprintf(ex, sizeof ex, "count=%u", n);
    finish(d, cl, 0, 0, ex);
}

void
do_buf(Dev *d, UMockdevIoctlClient *cl, unsigned long req)
{
    UMockdevIoctlData *bd = NULL;
    struct v4l2_buffer *b = arg_struct(cl, sizeof *b, &bd);
    if (!b)
        return finish(d, cl, -1, EFAULT, NULL);
    /* Both forms share the checks below; the original request is read again later to decide
       whether to wait. */
    if (req == V4L2EMU_DQBUF_NB)
        req = VIDIOC_DQBUF;
    /* DQBUF skips the index check because there the index is an output. With no buffers allocated,
       every index fails. */
    if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || (req != VIDIOC_DQBUF && b->index >= d->nbufs))
        return finish(d, cl, -1, EINVAL, NULL);
    if (busy(d, cl))
        return finish(d, cl, -1, EBUSY, NULL);
    if (req != VIDIOC_QUERYBUF && b->memory != V4L2_MEMORY_MMAP)
        return finish(d, cl, -1, EINVAL, NULL);
    if (req == VIDIOC_QBUF && (b->flags & V4L2_BUF_FLAG_REQUEST_FD))
        return finish(d, cl, -1, EBADR, NULL);
    if (req == VIDIOC_QUERYBUF) {
        fill_v4l2_buffer(d, b->index, b);
        return finish(d, cl, 0, 0, NULL);
    }
    if (req == VIDIOC_QBUF) {
        Buf *bf = &d->bufs[b->index];
        /* Stops a buffer from entering the queue twice, or again before its finished frame is
           collected. */
        if (bf->state != BUF_DEQUEUED)
            return finish(d, cl, -1, EINVAL, NULL);
        bf->state = BUF_QUEUED;
        g_queue_push_tail(&d->queued, GUINT_TO_POINTER(b->index));
        fill_v4l2_buffer(d, b->index, b);
        char ex[32];
        snprintf(ex, sizeof ex, "index=%u", b->index);
        return finish(d, cl, 0, 0, ex);
    }
    /* DQBUF: blocks until the sensor delivers a frame into a queued buffer
     * (the shim sends V4L2EMU_DQBUF_NB instead and waits in poll, so that
     * other calls on the same fd are not held up meanwhile) */
    if (!d->streaming)
        return finish(d, cl, -1, EINVAL, NULL);
    if (umockdev_ioctl_client_get_request(cl) == V4L2EMU_DQBUF_NB && g_queue_is_empty(&d->done))
        return finish(d, cl, -1, EAGAIN, NULL);
    /* With no finished frame, the call returns without an answer and the client stays blocked
       until tick_cb_locked() completes it. The references keep the client and its argument alive
       until then. */
    d->dq_waiter = g_object_ref(cl);
    d->dq_arg = g_object_ref(bd);
    if (!g_queue_is_empty(&d->done))
        complete_dqbuf(d);
}

void
do_stream(Dev *d, UMockdevIoctlClient *cl, gboolean on)
{
    int *t = arg_struct(cl, sizeof(int), NULL);
    if (!t)
        return finish(d, cl, -1, EFAULT, NULL);
    if (*t != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return finish(d, cl, -1, EINVAL, NULL);
    /* Starting without buffers reports EINVAL even if another handle owns the device; otherwise a
       foreign owner means EBUSY. */
    if (busy(d, cl) || (on && !d->nbufs))
        return finish(d, cl, -1, on && !d->nbufs ? EINVAL : EBUSY, NULL);
    if (on) {
        d->streaming = TRUE;
        tick_start(d);
    } else {
        /* Stopping discards finished frames nobody collected and hands all buffers back to the
           client. Mapping and owner remain, so it can queue them and start again without REQBUFS. */
        tick_stop(d);
        d->streaming = FALSE;
        for (guint i = 0; i < d->nbufs; i++)
            d->bufs[i].state = BUF_DEQUEUED;
        g_queue_clear(&d->queued);
        g_queue_clear(&d->done);
    }
    finish(d, cl, 0, 0, NULL);
}

