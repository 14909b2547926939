#pragma once
// A v4l2 device node opened for controls: the file descriptor, and ioctl
// calls that survive signals. Owned by one object, closed with it.

#include <QString>

#include <cerrno>

class V4l2Node {
public:
    // Opens `path` read-write and non-blocking; errno tells why when !IsOpen().
    explicit V4l2Node(const QString &path);
    ~V4l2Node();
    V4l2Node(const V4l2Node &) = delete;
    V4l2Node &operator=(const V4l2Node &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const QString &Path() const { return path_; }

    // ioctl(fd, request, arg), repeated when a signal cut it short; 0 or
    // the errno value of the failure.
    int Call(unsigned long request, void *arg) const;

private:
    QString path_;
    int fd_ = -1;
};
