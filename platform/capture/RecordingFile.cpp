/*
 * Opens a recording's file, syncs it from a second thread and closes it. StartSyncing launches the
 * loop; Close ends it before the last sync, and the destructor goes through Close as well. The
 * threads share fd_ and, under mutex_, stopping_.
 */
#include "platform/capture/RecordingFile.h"

#include "base/LensoraError.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kSyncInterval{1};

}  // namespace

RecordingFile::RecordingFile(const QString &path) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    // Asked before open, because O_CREAT leaves a file there either way. One that existed is
    // emptied, but Close never unlinks it.
    struct stat before {};
    const bool existed = stat(name.constData(), &before) == 0;
    fd_ = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw LensoraError(
            QStringLiteral("the file cannot be created: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat opened {};
    created_ = !existed && fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
}

RecordingFile::~RecordingFile() { Close(false); }

void RecordingFile::StartSyncing() {
    if (fd_ < 0 || syncer_.joinable()) return;
    syncer_ = std::thread([this] { SyncUntilStopped(); });
}

void RecordingFile::SyncUntilStopped() {
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, kSyncInterval, [this] { return stopping_; })) {
        // Unlocked while the disk works, so that Close can set stopping_ meanwhile.
        lock.unlock();
        fdatasync(fd_);   // fails harmlessly where there is nothing to sync to (a device)
        lock.lock();
    }
}

void RecordingFile::Close(bool discard) {
    if (fd_ < 0) return;
    if (syncer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        // The loop still uses fd_ until it is joined; closed earlier, its number could already
        // belong to another file.
        syncer_.join();
    }
    struct stat written {};
    const bool empty = fstat(fd_, &written) == 0 && written.st_size == 0;
    if (!discard) fdatasync(fd_);
    close(fd_);
    fd_ = -1;
    if (created_ && (discard || empty)) unlink(QFile::encodeName(path_).constData());
}
