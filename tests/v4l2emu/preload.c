/*
 * v4l2emu-dup.so: preloaded before libumockdev-preload.so.  umockdev forwards
 * ioctl()/read() only for fds that open() returned, and does not follow
 * dup(); GStreamer's v4l2 buffer pool dup()s the device fd and streams on
 * the copy.  Here dup() of an emulated node opens the node again (a new
 * connection to the emulator) and tells the emulator, through two private
 * ioctls, that the new fd shares the old one's file handle.
 *
 * It also guards umockdev's fixed table of 50 wrapped fds (0.17.16 aborts
 * the process when it overflows, and every failed open() of a /dev path
 * takes a slot for good): a /dev path that exists nowhere fails with ENOENT
 * before umockdev sees it, and past 45 open /dev fds open() fails with
 * EMFILE instead of aborting.
 *
 * close() of a node releases its file handle in the emulator before the fd
 * goes (V4L2EMU_CLOSE), as a driver does within close().
 *
 * And it answers poll()/ppoll() for emulated nodes: umockdev's node is a
 * plain file, always "ready"; here the emulator says what a V4L2 driver
 * would (POLLIN when a buffer is done, POLLPRI for events, POLLERR when not
 * streaming or unplugged). Other fds in the same set are polled for real in
 * 2 ms slices meanwhile.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define V4L2EMU_GET_TOKEN _IOR('v', 0xe0, uint32_t)
#define V4L2EMU_ALIAS     _IOW('v', 0xe1, uint32_t)
#define V4L2EMU_POLL      _IOWR('v', 0xe2, uint32_t)
#define V4L2EMU_CLOSE     _IO('v', 0xe4)
#include <linux/videodev2.h>
#define V4L2EMU_DQBUF_NB  _IOWR('v', 0xe3, struct v4l2_buffer)

#define MAX_DEV_FDS 45
static unsigned char dev_fd[4096]; /* 1: a /dev fd, 2: one of the emulator's nodes */
static int dev_fds;

/* 0 to go on, or -1 with errno set */
static int
dev_guard(const char *path)
{
    const char *root = getenv("UMOCKDEV_DIR");
    char p[PATH_MAX];
    if (!root || !path || strncmp(path, "/dev/", 5) != 0)
        return 0;
    snprintf(p, sizeof p, "%s%s", root, path);
    if (syscall(SYS_faccessat, AT_FDCWD, p, F_OK, 0) != 0 &&
        syscall(SYS_faccessat, AT_FDCWD, path, F_OK, 0) != 0) {
        errno = ENOENT;
        return -1;
    }
    if (__atomic_load_n(&dev_fds, __ATOMIC_SEQ_CST) >= MAX_DEV_FDS) {
        errno = EMFILE;
        return -1;
    }
    return 0;
}

static void
dev_track(int fd, const char *path)
{
    if (fd >= 0 && fd < (int) sizeof dev_fd && path && strncmp(path, "/dev/", 5) == 0 &&
        getenv("UMOCKDEV_DIR") && !dev_fd[fd]) {
        char sock[PATH_MAX];
        snprintf(sock, sizeof sock, "%s/ioctl%s", getenv("UMOCKDEV_DIR"), path);
        dev_fd[fd] = syscall(SYS_faccessat, AT_FDCWD, sock, F_OK, 0) == 0 ? 2 : 1;
        __atomic_add_fetch(&dev_fds, 1, __ATOMIC_SEQ_CST);
    }
}

#define OPEN_WRAPPER(name)                                                   \
    int name(const char *path, int flags, ...)                               \
    {                                                                        \
        static int (*real)(const char *, int, ...);                          \
        mode_t mode = 0;                                                     \
        if (flags & (O_CREAT | O_TMPFILE)) {                                 \
            va_list ap;                                                      \
            va_start(ap, flags);                                             \
            mode = va_arg(ap, mode_t);                                       \
            va_end(ap);                                                      \
        }                                                                    \
        if (!real)                                                           \
            real = (int (*)(const char *, int, ...)) dlsym(RTLD_NEXT, #name); \
        if (dev_guard(path) < 0)                                             \
            return -1;                                                       \
        int fd = real(path, flags, mode);                                    \
        dev_track(fd, path);                                                 \
        return fd;                                                           \
    }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPEN2_WRAPPER(name)                                                  \
    int name(const char *path, int flags);                                   \
    int name(const char *path, int flags)                                    \
    {                                                                        \
        static int (*real)(const char *, int);                               \
        if (!real)                                                           \
            real = (int (*)(const char *, int)) dlsym(RTLD_NEXT, #name);     \
        if (dev_guard(path) < 0)                                             \
            return -1;                                                       \
        int fd = real(path, flags);                                          \
        dev_track(fd, path);                                                 \
        return fd;                                                           \
    }
OPEN2_WRAPPER(__open_2)
OPEN2_WRAPPER(__open64_2)

#define OPENAT_WRAPPER(name)                                                 \
    int name(int dirfd, const char *path, int flags, ...)                    \
    {                                                                        \
        static int (*real)(int, const char *, int, ...);                     \
        mode_t mode = 0;                                                     \
        if (flags & (O_CREAT | O_TMPFILE)) {                                 \
            va_list ap;                                                      \
            va_start(ap, flags);                                             \
            mode = va_arg(ap, mode_t);                                       \
            va_end(ap);                                                      \
        }                                                                    \
        if (!real)                                                           \
            real = (int (*)(int, const char *, int, ...)) dlsym(RTLD_NEXT, #name); \
        if (dev_guard(path) < 0)                                             \
            return -1;                                                       \
        int fd = real(dirfd, path, flags, mode);                             \
        dev_track(fd, path);                                                 \
        return fd;                                                           \
    }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

int
close(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int)) dlsym(RTLD_NEXT, "close");
    if (fd >= 0 && fd < (int) sizeof dev_fd && dev_fd[fd]) {
        /* the emulator learns of a closed socket later; a driver lets go of
         * the file handle within close(), and a program may open again at once */
        if (dev_fd[fd] == 2)
            ioctl(fd, V4L2EMU_CLOSE, 0);
        dev_fd[fd] = 0;
        __atomic_sub_fetch(&dev_fds, 1, __ATOMIC_SEQ_CST);
    }
    return real(fd);
}

/* "/dev/..." path of an fd that is an emulated node, or 0 */
static int
emulated_path(int fd, char *out, size_t len)
{
    const char *root = getenv("UMOCKDEV_DIR");
    char proc[64], target[PATH_MAX];
    if (!root)
        return 0;
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(proc, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    size_t rl = strlen(root);
    if (strncmp(target, root, rl) != 0 || strncmp(target + rl, "/dev/", 5) != 0)
        return 0;
    snprintf(out, len, "%s", target + rl);
    return 1;
}

static int
redup(int fd, int cloexec)
{
    char path[PATH_MAX];
    uint32_t token = 0;
    if (!emulated_path(fd, path, sizeof path) || ioctl(fd, V4L2EMU_GET_TOKEN, &token) != 0)
        return -2;
    int fl = fcntl(fd, F_GETFL);
    int nfd = open(path, (fl & (O_ACCMODE | O_NONBLOCK)) | (cloexec ? O_CLOEXEC : 0));
    if (nfd < 0)
        return -1;
    if (ioctl(nfd, V4L2EMU_ALIAS, &token) != 0) {
        int e = errno;
        close(nfd);
        errno = e;
        return -1;
    }
    return nfd;
}

int
dup(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int)) dlsym(RTLD_NEXT, "dup");
    int r = redup(fd, 0);
    return r == -2 ? real(fd) : r;
}

int
fcntl(int fd, int cmd, ...)
{
    static int (*real)(int, int, ...);
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (!real)
        real = (int (*)(int, int, ...)) dlsym(RTLD_NEXT, "fcntl");
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC) {
        int r = redup(fd, cmd == F_DUPFD_CLOEXEC);
        if (r != -2)
            return r;
    }
    return real(fd, cmd, arg);
}

/* ------------------------------------------------------------------ poll */

static int
is_emu(int fd)
{
    return fd >= 0 && fd < (int) sizeof dev_fd && dev_fd[fd] == 2;
}

static long long
mono_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

static int (*real_ppoll)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *);

static int
emu_poll(struct pollfd *fds, nfds_t n, int timeout_ms, const sigset_t *mask)
{
    struct pollfd other[n ? n : 1];
    nfds_t map[n ? n : 1];
    long long deadline = timeout_ms < 0 ? -1 : mono_ms() + timeout_ms;
    if (!real_ppoll)
        real_ppoll = dlsym(RTLD_NEXT, "ppoll");
    for (;;) {
        int ready = 0;
        nfds_t m = 0;
        for (nfds_t i = 0; i < n; i++) {
            fds[i].revents = 0;
            if (!is_emu(fds[i].fd)) {
                other[m] = fds[i];
                map[m++] = i;
                continue;
            }
            uint32_t ev = (uint32_t) fds[i].events;
            if (ioctl(fds[i].fd, V4L2EMU_POLL, &ev) < 0)
                ev = fds[i].events & (POLLIN | POLLOUT | POLLRDNORM | POLLWRNORM);
            fds[i].revents = (short) (ev & ((uint32_t) fds[i].events | POLLERR | POLLHUP | POLLNVAL));
            if (fds[i].revents)
                ready++;
        }
        long long left = deadline < 0 ? 2 : deadline - mono_ms();
        if (left < 0)
            left = 0;
        struct timespec slice = { 0, (ready ? 0 : (left < 2 ? left : 2)) * 1000000L };
        int r = real_ppoll(other, m, &slice, mask);
        if (r < 0)
            return -1;
        for (nfds_t k = 0; k < m; k++) {
            fds[map[k]].revents = other[k].revents;
            if (other[k].revents)
                ready++;
        }
        if (ready || timeout_ms == 0 || (deadline >= 0 && mono_ms() >= deadline))
            return ready;
    }
}

static int
any_emu(struct pollfd *fds, nfds_t n)
{
    for (nfds_t i = 0; i < n; i++)
        if (is_emu(fds[i].fd))
            return 1;
    return 0;
}

int
poll(struct pollfd *fds, nfds_t n, int timeout)
{
    static int (*real)(struct pollfd *, nfds_t, int);
    if (!real)
        real = dlsym(RTLD_NEXT, "poll");
    if (!any_emu(fds, n))
        return real(fds, n, timeout);
    return emu_poll(fds, n, timeout, NULL);
}

int
ppoll(struct pollfd *fds, nfds_t n, const struct timespec *tmo, const sigset_t *mask)
{
    if (!real_ppoll)
        real_ppoll = dlsym(RTLD_NEXT, "ppoll");
    if (!any_emu(fds, n))
        return real_ppoll(fds, n, tmo, mask);
    return emu_poll(fds, n, tmo ? (int) (tmo->tv_sec * 1000 + tmo->tv_nsec / 1000000) : -1, mask);
}

int __poll_chk(struct pollfd *fds, nfds_t n, int timeout, size_t len);
int
__poll_chk(struct pollfd *fds, nfds_t n, int timeout, size_t len)
{
    (void) len;
    return poll(fds, n, timeout);
}

int __ppoll_chk(struct pollfd *fds, nfds_t n, const struct timespec *tmo, const sigset_t *mask, size_t len);
int
__ppoll_chk(struct pollfd *fds, nfds_t n, const struct timespec *tmo, const sigset_t *mask, size_t len)
{
    (void) len;
    return ppoll(fds, n, tmo, mask);
}

/* select()/pselect() on an emulated node: the same answers, through poll */
#include <sys/select.h>

static int
emu_select(int nfds, fd_set *rd, fd_set *wr, fd_set *ex, int timeout_ms, const sigset_t *mask)
{
    struct pollfd p[FD_SETSIZE];
    int n = 0;
    for (int fd = 0; fd < nfds && fd < FD_SETSIZE; fd++) {
        short ev = (rd && FD_ISSET(fd, rd) ? POLLIN : 0) | (wr && FD_ISSET(fd, wr) ? POLLOUT : 0) |
                   (ex && FD_ISSET(fd, ex) ? POLLPRI : 0);
        if (ev)
            p[n++] = (struct pollfd) { fd, ev, 0 };
    }
    int r = emu_poll(p, (nfds_t) n, timeout_ms, mask);
    if (r < 0)
        return -1;
    int count = 0;
    for (int i = 0; i < n; i++) {
        int fd = p[i].fd;
        short re = p[i].revents;
        if (rd && FD_ISSET(fd, rd) && !(re & (POLLIN | POLLERR | POLLHUP)))
            FD_CLR(fd, rd);
        else if (rd && FD_ISSET(fd, rd))
            count++;
        if (wr && FD_ISSET(fd, wr) && !(re & (POLLOUT | POLLERR)))
            FD_CLR(fd, wr);
        else if (wr && FD_ISSET(fd, wr))
            count++;
        if (ex && FD_ISSET(fd, ex) && !(re & POLLPRI))
            FD_CLR(fd, ex);
        else if (ex && FD_ISSET(fd, ex))
            count++;
    }
    return count;
}

static int
sets_have_emu(int nfds, fd_set *rd, fd_set *wr, fd_set *ex)
{
    for (int fd = 0; fd < nfds && fd < FD_SETSIZE; fd++)
        if (is_emu(fd) && ((rd && FD_ISSET(fd, rd)) || (wr && FD_ISSET(fd, wr)) || (ex && FD_ISSET(fd, ex))))
            return 1;
    return 0;
}

int
select(int nfds, fd_set *rd, fd_set *wr, fd_set *ex, struct timeval *tv)
{
    static int (*real)(int, fd_set *, fd_set *, fd_set *, struct timeval *);
    if (!real)
        real = dlsym(RTLD_NEXT, "select");
    if (!sets_have_emu(nfds, rd, wr, ex))
        return real(nfds, rd, wr, ex, tv);
    return emu_select(nfds, rd, wr, ex, tv ? (int) (tv->tv_sec * 1000 + (tv->tv_usec + 999) / 1000) : -1, NULL);
}

int
pselect(int nfds, fd_set *rd, fd_set *wr, fd_set *ex, const struct timespec *ts, const sigset_t *mask)
{
    static int (*real)(int, fd_set *, fd_set *, fd_set *, const struct timespec *, const sigset_t *);
    if (!real)
        real = dlsym(RTLD_NEXT, "pselect");
    if (!sets_have_emu(nfds, rd, wr, ex))
        return real(nfds, rd, wr, ex, ts, mask);
    return emu_select(nfds, rd, wr, ex, ts ? (int) (ts->tv_sec * 1000 + (ts->tv_nsec + 999999) / 1000000) : -1, mask);
}

/* VIDIOC_DQBUF on an emulated node: ask without waiting, and wait in poll,
 * so that STREAMOFF, QBUF or a control from another thread on the same fd
 * gets through meanwhile (umockdev serves one call per fd at a time). */
static int emu_poll(struct pollfd *fds, nfds_t n, int timeout_ms, const sigset_t *mask);

int
ioctl(int fd, unsigned long req, ...)
{
    static int (*real)(int, unsigned long, ...);
    va_list ap;
    va_start(ap, req);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (!real)
        real = (int (*)(int, unsigned long, ...)) dlsym(RTLD_NEXT, "ioctl");
    if ((unsigned int) req != (unsigned int) VIDIOC_DQBUF || !is_emu(fd))
        return real(fd, req, arg);
    for (;;) {
        int r = real(fd, V4L2EMU_DQBUF_NB, arg);
        if (r == 0 || errno != EAGAIN)
            return r;
        if (fcntl(fd, F_GETFL) & O_NONBLOCK)
            return r;
        struct pollfd p = { fd, POLLIN, 0 };
        emu_poll(&p, 1, -1, NULL);
    }
}
