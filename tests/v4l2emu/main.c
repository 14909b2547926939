/*
 * v4l2emu: emulated V4L2 cameras for programs run under umockdev's preload.
 *
 * A umockdev testbed holds the sysfs/udev description of each camera and a
 * device node that is a plain file; an ioctl handler (UMockdevIoctlBase) in
 * this process answers the V4L2 ioctls and read() of every client fd.  MMAP
 * streaming works because the client mmap()s the plain node file (mmap is not
 * intercepted) and this process writes frames into the same file pages.
 *
 *   v4l2emu [-d uvc|capture]... [--io=mmap|rw|both] [--trace] -- CMD ARGS...
 *   v4l2emu [-d ...] --wait DIRFILE      (serve until SIGTERM; DIRFILE gets
 *                                        the testbed dir for other clients)
 */
#define _GNU_SOURCE
#include "v4l2emu.h"

G_LOCK_DEFINE(emu);
GHashTable *fh_by_token;
guint32 next_token = 1;
gboolean opt_trace;
const char *opt_io = NULL;

Dev *
add_camera(UMockdevTestbed *tb, const Profile *p, int index, gboolean meta, int cam)
{
    Dev *d = g_new0(Dev, 1);
    d->prof = p;
    d->meta = meta;
    d->index = index;
    snprintf(d->node, sizeof d->node, "/dev/video%d", index);
    d->io_caps = V4L2_CAP_STREAMING;
    if (opt_io && !strcmp(opt_io, "rw"))
        d->io_caps = V4L2_CAP_READWRITE;
    else if (opt_io && !strcmp(opt_io, "both"))
        d->io_caps = V4L2_CAP_STREAMING | V4L2_CAP_READWRITE;
    d->vals = g_new0(gint64, p->nctrls);
    for (guint i = 0; i < p->nctrls; i++)
        d->vals[i] = p->ctrls[i].def;
    d->fmt_i = 0;
    const Fmt *f = &p->fmts[0];
    d->w = f->sizes ? f->sizes[0].w : 640;
    d->h = f->sizes ? f->sizes[0].h : 480;
    d->iv = (Frac) { 1, 30 };

    char *usb = g_strdup_printf("/devices/pci0000:00/0000:00:14.0/usb1/1-%d", cam + 1);
    char *intf = g_strdup_printf("%s/1-%d:1.0", usb, cam + 1);
    char *idpath = g_strdup_printf("pci-0000:00:14.0-usb-0:%d:1.0", cam + 1);
    char *model = g_strdelimit(g_strdup(p->card), " ", '_'); /* udev's ID_MODEL has no blanks */
    GString *s = g_string_new(NULL);
    if (!meta) {
        g_string_append_printf(s,
            "P: %s\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: ID_VENDOR_ID=1d6b\nE: ID_MODEL_ID=%s\n"
            "A: idVendor=1d6b\nA: idProduct=%s\nA: product=%s\nA: manufacturer=Emulated\nA: serial=%s\n"
            "A: busnum=1\nA: devnum=%d\n\n",
            usb, p->model_id, p->model_id, p->card, p->serial, cam + 2);
        g_string_append_printf(s, "P: %s\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
            "A: bInterfaceClass=0e\nA: bInterfaceNumber=00\n\n", intf);
    }
    g_string_append_printf(s,
        "P: %s/video4linux/video%d\nN: video%d=00\nE: DEVNAME=/dev/video%d\nE: MAJOR=81\nE: MINOR=%d\n"
        "E: SUBSYSTEM=video4linux\nE: ID_V4L_VERSION=2\nE: ID_V4L_CAPABILITIES=%s\n"
        "E: ID_V4L_PRODUCT=%s\nE: ID_BUS=usb\nE: ID_VENDOR_ID=1d6b\nE: ID_MODEL_ID=%s\n"
        "E: ID_VENDOR=Emulated\nE: ID_MODEL=%s\nE: ID_SERIAL=Emulated_%s_%s\nE: ID_PATH=%s\n"
        "E: ID_USB_INTERFACES=:0e0100:0e0200:\nE: ID_USB_DRIVER=uvcvideo\n"
        "A: name=%s\nA: dev=81:%d\nA: index=%d\n\n",
        intf, index, index, index, index, meta ? ":" : ":capture:", p->card, p->model_id,
        model, model, p->serial, idpath, p->card, index, meta ? 1 : 0);
    g_free(model);
    GError *e = NULL;
    if (!umockdev_testbed_add_from_string(tb, s->str, &e))
        g_error("add_from_string: %s\n%s", e->message, s->str);
    d->desc = g_string_free(s, FALSE);
    int k = 0;
    if (!meta) {
        d->syspaths[k++] = g_strdup_printf("/sys%s", usb);
        d->syspaths[k++] = g_strdup_printf("/sys%s", intf);
    }
    d->syspaths[k++] = g_strdup_printf("/sys%s/video4linux/video%d", intf, index);
    g_free(usb);
    g_free(intf);
    g_free(idpath);

    char *root = umockdev_testbed_get_root_dir(tb);
    d->file = g_strdup_printf("%s%s", root, d->node);
    g_free(root);

    UMockdevIoctlBase *h = umockdev_ioctl_base_new();
    g_signal_connect(h, "handle-ioctl", G_CALLBACK(on_ioctl), d);
    g_signal_connect(h, "handle-read", G_CALLBACK(on_read), d);
    g_signal_connect(h, "client-connected", G_CALLBACK(on_client_connected), d);
    if (!umockdev_testbed_attach_ioctl(tb, d->node, h, &e))
        g_error("attach_ioctl: %s", e->message);
    return d;
}

static UMockdevTestbed *testbed;
static Dev *cameras[8];
static int ncameras;

void
reset_dev(Dev *d)
{
    for (guint i = 0; i < d->prof->nctrls; i++)
        d->vals[i] = d->prof->ctrls[i].def;
    d->fmt_i = 0;
    const Fmt *f = &d->prof->fmts[0];
    d->w = f->sizes ? f->sizes[0].w : 640;
    d->h = f->sizes ? f->sizes[0].h : 480;
    d->iv = (Frac) { 1, 30 };
    reset_scratch(d);
}

void
unplug_node(Dev *d)
{
    d->gone = TRUE;
    if (d->dq_waiter) {
        UMockdevIoctlClient *c = d->dq_waiter;
        d->dq_waiter = NULL;
        g_clear_object(&d->dq_arg);
        finish(d, c, -1, ENODEV, "unplugged while waiting");
        g_object_unref(c);
    }
    if (d->rd_waiter) {
        umockdev_ioctl_client_complete(d->rd_waiter, -1, ENODEV);
        g_clear_object(&d->rd_waiter);
    }
    release_buffers(d);
}

/* SIGUSR1: pull camera 1 out (uevents "remove", nodes and sysfs go);
 * SIGUSR2: plug it back (a fresh device, uevents "add"). */
gboolean
on_hotplug(gpointer data)
{
    gboolean plug = GPOINTER_TO_INT(data);
    Dev *d = ncameras ? cameras[0] : NULL;
    if (!d || d->gone != plug)
        return G_SOURCE_CONTINUE;
    G_LOCK(emu);
    Dev *nodes[2] = { d, d->meta_node };
    if (!plug) {
        for (int n = 1; n >= 0; n--) {
            if (!nodes[n])
                continue;
            unplug_node(nodes[n]);
            for (int k = 2; k >= 0; k--)
                if (nodes[n]->syspaths[k]) {
                    umockdev_testbed_uevent(testbed, nodes[n]->syspaths[k], "remove");
                    umockdev_testbed_remove_device(testbed, nodes[n]->syspaths[k]);
                }
        }
    } else {
        for (int n = 0; n < 2; n++) {
            if (!nodes[n])
                continue;
            GError *e = NULL;
            if (!umockdev_testbed_add_from_string(testbed, nodes[n]->desc, &e))
                g_error("add_from_string: %s", e->message);
            reset_dev(nodes[n]);
            nodes[n]->gone = FALSE; /* add_from_string sent the "add" uevents */
        }
    }
    fprintf(stderr, "v4l2emu: %s %s\n", d->prof->card, plug ? "plugged in" : "unplugged");
    G_UNLOCK(emu);
    return G_SOURCE_CONTINUE;
}

static GMainLoop *loop;
static int child_status = 0;

void
child_exited(GPid pid, gint status, gpointer data)
{
    (void) data;
    child_status = status;
    g_spawn_close_pid(pid);
    g_main_loop_quit(loop);
}

gboolean
on_term(gpointer data)
{
    (void) data;
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

int
main(int argc, char **argv)
{
    gchar **devs = NULL, **cmd = NULL;
    gchar *wait_file = NULL;
    GOptionEntry entries[] = {
        { "device", 'd', 0, G_OPTION_ARG_STRING_ARRAY, &devs, "camera profile (uvc, capture); repeatable", "P" },
        { "io", 0, 0, G_OPTION_ARG_STRING, &opt_io, "I/O the nodes offer: mmap (default), rw, both", "M" },
        { "trace", 't', 0, G_OPTION_ARG_NONE, &opt_trace, "trace every ioctl to stderr", NULL },
        { "wait", 'w', 0, G_OPTION_ARG_FILENAME, &wait_file, "serve until SIGTERM; write the testbed dir to FILE", "FILE" },
        { G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &cmd, NULL, "-- CMD ARGS" },
        { NULL, 0, 0, 0, NULL, NULL, NULL },
    };
    /* umockdev sends uevents through libudev in this process, so this
     * process has to see the testbed's /sys too: run under the preload. */
    if (!getenv("V4L2EMU_SELF_PRELOADED")) {
        const char *pre = getenv("LD_PRELOAD");
        setenv("V4L2EMU_ORIG_PRELOAD", pre ? pre : "", 1);
        setenv("V4L2EMU_SELF_PRELOADED", "1", 1);
        char *ld = g_strdup_printf("libumockdev-preload.so.0%s%s", pre && *pre ? ":" : "", pre ? pre : "");
        setenv("LD_PRELOAD", ld, 1);
        execv("/proc/self/exe", argv);
        perror("v4l2emu: re-exec");
        return 127;
    }
    GOptionContext *oc = g_option_context_new("-- CMD [ARGS]");
    g_option_context_add_main_entries(oc, entries, NULL);
    GError *e = NULL;
    if (!g_option_context_parse(oc, &argc, &argv, &e)) {
        fprintf(stderr, "v4l2emu: %s\n", e->message);
        return 2;
    }
    if (!cmd && !wait_file) {
        fprintf(stderr, "v4l2emu: give a command after -- or --wait FILE\n");
        return 2;
    }
    if (getenv("V4L2EMU_TRACE"))
        opt_trace = TRUE;
    if (!getenv("TMPDIR") && g_file_test("/dev/shm", G_FILE_TEST_IS_DIR))
        g_setenv("TMPDIR", "/dev/shm", TRUE); /* keep the frame file in memory */

    fh_by_token = g_hash_table_new(NULL, NULL);
    UMockdevTestbed *tb = umockdev_testbed_new();
    int index = 0, cam = 0;
    const char *dflt[] = { "uvc", NULL };
    for (const char *const *p = devs ? (const char *const *) devs : dflt; *p; p++, cam++) {
        const Profile *pr = find_profile(*p);
        if (!pr) {
            fprintf(stderr, "v4l2emu: unknown profile %s\n", *p);
            return 2;
        }
        Dev *d = add_camera(tb, pr, index++, FALSE, cam);
        if (pr->meta_node)
            d->meta_node = add_camera(tb, pr, index++, TRUE, cam);
        if (ncameras < 8)
            cameras[ncameras++] = d;
    }

    char *root = umockdev_testbed_get_root_dir(tb);
    loop = g_main_loop_new(NULL, FALSE);
    g_unix_signal_add(SIGTERM, on_term, NULL);
    g_unix_signal_add(SIGINT, on_term, NULL);
    testbed = tb;
    g_unix_signal_add(SIGUSR1, on_hotplug, GINT_TO_POINTER(FALSE));
    g_unix_signal_add(SIGUSR2, on_hotplug, GINT_TO_POINTER(TRUE));
    if (wait_file) {
        char *txt = g_strdup_printf("%s\n", root);
        g_file_set_contents(wait_file, txt, -1, NULL);
        g_free(txt);
        fprintf(stderr, "v4l2emu: serving, UMOCKDEV_DIR=%s\n", root);
        g_main_loop_run(loop);
        g_object_unref(tb); /* removes the testbed directory */
        return 0;
    }
    const char *pre = getenv("V4L2EMU_ORIG_PRELOAD");
    if (pre && !*pre)
        pre = NULL;
    char *self = g_file_read_link("/proc/self/exe", NULL);
    char *dir = g_path_get_dirname(self);
    char *ld = g_strdup_printf("%s/v4l2emu-dup.so:libumockdev-preload.so.0%s%s", dir, pre ? ":" : "",
                               pre ? pre : "");
    gchar **env = g_get_environ();
    env = g_environ_setenv(env, "LD_PRELOAD", ld, TRUE);
    env = g_environ_setenv(env, "UMOCKDEV_DIR", root, TRUE);
    env = g_environ_unsetenv(env, "TMPDIR");
    env = g_environ_unsetenv(env, "V4L2EMU_SELF_PRELOADED");
    env = g_environ_unsetenv(env, "V4L2EMU_ORIG_PRELOAD");
    GPid pid;
    if (!g_spawn_async(NULL, cmd, env, G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                       G_SPAWN_CHILD_INHERITS_STDIN, NULL, NULL, &pid, &e)) {
        fprintf(stderr, "v4l2emu: %s\n", e->message);
        return 127;
    }
    g_child_watch_add(pid, child_exited, NULL);
    g_main_loop_run(loop);
    g_object_unref(tb); /* removes the testbed directory */
    if (WIFEXITED(child_status))
        return WEXITSTATUS(child_status);
    return 128 + (WIFSIGNALED(child_status) ? WTERMSIG(child_status) : 0);
}

