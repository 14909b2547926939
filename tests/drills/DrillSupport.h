#pragma once
// Helpers of the fault drills: a small tmpfs that a test mounts for itself,
// and running a stretch of code with the file system rights of another user.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A tmpfs of its own, mounted on `path` for the life of the object; its size
// can change while mounted. Needs root: Mounted() tells, Error() says why not.
class SmallDisk {
public:
    SmallDisk(const QString &path, qint64 bytes) : path_(path.toLocal8Bit()) { mounted_ = Mount(0, bytes); }
    ~SmallDisk() {
        if (mounted_) umount2(path_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Mounted() const { return mounted_; }
    const QString &Error() const { return error_; }
    bool Resize(qint64 bytes) { return Mount(MS_REMOUNT, bytes); }
    qint64 UsedBytes() const {
        struct statvfs info {};
        if (statvfs(path_.constData(), &info) != 0) return -1;
        return static_cast<qint64>(info.f_blocks - info.f_bfree) * static_cast<qint64>(info.f_frsize);
    }

private:
    bool Mount(unsigned long flags, qint64 bytes) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (mount("lensora-drill", path_.constData(), "tmpfs", flags | MS_NOSUID | MS_NODEV, options.constData()) == 0)
            return true;
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    QByteArray path_;
    bool mounted_ = false;
    QString error_;
};

// Root writes anywhere. Under root, this object gives the calling thread the
// file system rights of `user` (setfsuid: this thread only, other threads keep
// theirs) until it goes; under any other user it does nothing, the folder's
// permissions then speak for themselves.
class FileSystemUser {
public:
    FileSystemUser(uid_t user, gid_t group) {
        if (geteuid() != 0) return;
        setfsgid(group);
        setfsuid(user);
        dropped_ = true;
    }
    ~FileSystemUser() {
        if (!dropped_) return;
        setfsuid(0);
        setfsgid(0);
    }
    FileSystemUser(const FileSystemUser &) = delete;
    FileSystemUser &operator=(const FileSystemUser &) = delete;

private:
    bool dropped_ = false;
};

// The user and group "nobody".
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;
