/*
 * Opens the node and keeps its descriptor until destruction; Call repeats an interrupted ioctl and
 * turns its outcome into 0 or the errno value.
 */
#include "platform/capture/v4l2/V4l2Node.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

V4l2Node::V4l2Node(const QString &path) : path_(path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

V4l2Node::~V4l2Node() {
    if (fd_ >= 0) ::close(fd_);
}

int V4l2Node::Call(unsigned long request, void *arg) const {
    int result;
    do {
        result = ::ioctl(fd_, request, arg);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}
