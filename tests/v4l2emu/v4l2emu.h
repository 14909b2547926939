/*
 * The emulator's model (camera profiles), its state (devices, file handles)
 * and the functions its parts share. Handlers run on umockdev's worker
 * thread under the emu lock; hot-plug runs on the main thread under it too.
 */
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <glib.h>
#include <glib-unix.h>
#include <linux/version.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>
#include <umockdev.h>
/* ---------------------------------------------------------------- model -- */

typedef struct { guint32 num, den; } Frac;
typedef struct { guint w, h; const Frac *iv; guint niv; } DSize;

typedef struct {
    guint32 fourcc;
    const char *desc;
    guint32 flags;
    const DSize *sizes;      /* discrete sizes, or NULL for stepwise */
    guint nsizes;
    struct v4l2_frmsize_stepwise sw; /* when sizes == NULL */
    Frac ivmin, ivmax;       /* continuous intervals for stepwise sizes */
} Fmt;

typedef struct {
    guint32 id, type;
    const char *name;
    gint64 min, max, step, def;
    guint32 flags;
    const char *const *menu; /* menu item names, NULL entries are holes */
} CtrlDef;

typedef struct {
    const char *name;          /* profile name */
    const char *card, *driver, *bus_info, *model_id, *serial;
    gboolean meta_node;        /* a second node that only does metadata */
    const Fmt *fmts; guint nfmts;
    const CtrlDef *ctrls; guint nctrls;
} Profile;
/* ---------------------------------------------------------------- state -- */

enum { BUF_DEQUEUED, BUF_QUEUED, BUF_DONE };

typedef struct {
    guint state;
    guint32 offset, length, bytesused, sequence;
    struct timeval ts;
} Buf;

typedef struct Dev {
    const Profile *prof;
    gboolean meta;             /* the metadata-only node of a UVC camera */
    char node[32];             /* "/dev/videoN" */
    int index;
    char *file;                /* the node file in the testbed */
    guint32 io_caps;           /* V4L2_CAP_STREAMING and/or V4L2_CAP_READWRITE */

    /* format */
    guint fmt_i;
    guint w, h;
    Frac iv;

    gint64 *vals;              /* control values, by profile table index */

    /* streaming */
    struct Fh *owner;          /* the file handle that holds the buffers */
    Buf bufs[32];
    guint nbufs;
    guint8 *map;
    gsize map_len;
    GQueue queued, done;       /* buffer indices */
    gboolean streaming;
    GSource *tick;
    gint64 t0;
    guint64 frames;            /* frames the sensor produced since STREAMON */
    UMockdevIoctlClient *dq_waiter; /* a DQBUF waiting for a frame */
    UMockdevIoctlData *dq_arg;
    UMockdevIoctlClient *rd_waiter; /* a read() waiting for a frame */
    gint64 rd_idle_since;

    /* scratch for frames */
    guint8 *rgb;
    guint8 *jpg;
    gulong jpg_cap;
    tjhandle tj;
    guint64 stat_frames, stat_drops;

    /* hot-plug */
    gboolean gone;             /* unplugged: every call fails with ENODEV */
    char *desc;                /* umockdev description, to plug it back */
    char *syspaths[3];         /* sysfs paths it added, parents first */
    struct Dev *meta_node;     /* the camera's metadata node, if any */
    int prios[4];              /* open file handles at each priority */
    GList *fhs;                /* every open file handle */
} Dev;

/* handlers run on umockdev's worker thread, hot-plug on the main thread */
G_LOCK_EXTERN(emu);

/* A V4L2 file handle: what one open() gives; fds that dup() made share it. */
typedef struct Fh {
    int refs;
    guint32 token;
    guint32 prio;              /* enum v4l2_priority */
    GArray *subs;              /* struct v4l2_event_subscription */
    GQueue events;             /* struct v4l2_event * */
    guint32 ev_seq;
} Fh;

/* Private ioctls of the dup() shim (v4l2emu-dup.so) */
#define V4L2EMU_GET_TOKEN _IOR('v', 0xe0, guint32)
#define V4L2EMU_ALIAS     _IOW('v', 0xe1, guint32)
#define V4L2EMU_POLL      _IOWR('v', 0xe2, guint32) /* in: events, out: revents */
#define V4L2EMU_DQBUF_NB  _IOWR('v', 0xe3, struct v4l2_buffer) /* DQBUF that never waits */
#define V4L2EMU_CLOSE     _IO('v', 0xe4) /* the fd is being closed: release its file handle now */

extern GHashTable *fh_by_token; /* token -> Fh*, not owning */
extern guint32 next_token;

static inline Fh *
fh_of(UMockdevIoctlClient *c)
{
    return g_object_get_data(G_OBJECT(c), "v4l2emu-fh");
}

extern gboolean opt_trace;
extern const char *opt_io;

static inline const Fmt *cur_fmt(Dev *d) { return &d->prof->fmts[d->fmt_i]; }

/* profiles.c */
const Profile *find_profile(const char *name);

/* controls.c */
int ctrl_index(Dev *d, guint32 id);
gint64 ctrl_val(Dev *d, guint32 id);
guint32 ctrl_flags(Dev *d, const CtrlDef *c);
int ctrl_next(Dev *d, guint32 id);
int ctrl_lookup(Dev *d, guint32 qid);
int ctrl_check(Dev *d, const CtrlDef *c, gint64 *v);
void queue_ctrl_event(Dev *d, Fh *from, const CtrlDef *c, guint32 changes);
int ctrl_set_from(Dev *d, Fh *from, int i, gint64 v);
int ctrl_set(Dev *d, int i, gint64 v, gboolean apply);
void do_queryctrl(Dev *d, UMockdevIoctlClient *cl);
void do_query_ext_ctrl(Dev *d, UMockdevIoctlClient *cl);
void do_querymenu(Dev *d, UMockdevIoctlClient *cl);
void do_g_s_ctrl(Dev *d, UMockdevIoctlClient *cl, gboolean set);
void do_ext_ctrls(Dev *d, UMockdevIoctlClient *cl, unsigned long req);

/* frames.c */
void render_rgb(Dev *d, guint8 *rgb, guint32 seq);
void rgb_to_yuyv(const guint8 *rgb, guint8 *out, guint w, guint h);
guint32 render_frame(Dev *d, guint8 *dst, guint32 cap, guint32 seq);
void reset_scratch(Dev *d);

/* stream.c */
gboolean tick_dispatch(GSource *s, GSourceFunc cb, gpointer data);
gint64 interval_us(Dev *d);
void tick_start(Dev *d);
void tick_stop(Dev *d);
void fill_v4l2_buffer(Dev *d, guint i, struct v4l2_buffer *b);
void complete_dqbuf(Dev *d);
gboolean tick_cb(gpointer data);
gboolean tick_cb_locked(gpointer data);
void release_buffers(Dev *d);
gboolean busy(Dev *d, UMockdevIoctlClient *cl);
guint32 max_prio(Dev *d);
gboolean prio_denied(Dev *d, UMockdevIoctlClient *cl);
void do_reqbufs(Dev *d, UMockdevIoctlClient *cl);
void do_buf(Dev *d, UMockdevIoctlClient *cl, unsigned long req);
void do_stream(Dev *d, UMockdevIoctlClient *cl, gboolean on);

/* ioctls.c */
const char *ioctl_name(unsigned long req);
void trace(Dev *d, UMockdevIoctlClient *c, unsigned long req, long res, int err, const char *extra);
void finish(Dev *d, UMockdevIoctlClient *c, long res, int err, const char *extra);
void *arg_struct(UMockdevIoctlClient *c, gsize len, UMockdevIoctlData **out);
guint32 bytesperline(guint32 fourcc, guint w);
guint32 sizeimage(guint32 fourcc, guint w, guint h);
int find_fmt(Dev *d, guint32 fourcc);
void fit_size(const Fmt *f, guint *w, guint *h);
const DSize *find_dsize(const Fmt *f, guint w, guint h);
Frac fit_interval(Dev *d, Frac want);
void fill_pix(Dev *d, struct v4l2_pix_format *p, guint32 fourcc, guint w, guint h);
guint32 device_caps(Dev *d);
void do_querycap(Dev *d, UMockdevIoctlClient *cl);
void do_enum_fmt(Dev *d, UMockdevIoctlClient *cl);
void do_enum_framesizes(Dev *d, UMockdevIoctlClient *cl);
void do_enum_frameintervals(Dev *d, UMockdevIoctlClient *cl);
void do_fmt(Dev *d, UMockdevIoctlClient *cl, unsigned long req);
void do_parm(Dev *d, UMockdevIoctlClient *cl, gboolean set);
void do_input(Dev *d, UMockdevIoctlClient *cl, unsigned long req);
void do_selection(Dev *d, UMockdevIoctlClient *cl, unsigned long req);
gboolean on_ioctl_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);
gboolean on_ioctl(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);
gboolean on_read_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);
gboolean on_read(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);
void fh_unref(Dev *d, Fh *fh);
void on_client_gone_locked(GObject *obj, GParamSpec *ps, gpointer data);
void on_client_gone(GObject *obj, GParamSpec *ps, gpointer data);
void on_client_connected_locked(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);
void on_client_connected(UMockdevIoctlBase *h, UMockdevIoctlClient *cl, gpointer data);

/* main.c */
Dev *add_camera(UMockdevTestbed *tb, const Profile *p, int index, gboolean meta, int cam);
void reset_dev(Dev *d);
void unplug_node(Dev *d);
gboolean on_hotplug(gpointer data);
void child_exited(GPid pid, gint status, gpointer data);
gboolean on_term(gpointer data);
