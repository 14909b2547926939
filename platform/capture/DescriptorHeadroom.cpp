/*
 * Finds out whether descriptors are free by holding the wanted number at once, and words the
 * reason when they are not.
 */
#include "platform/capture/DescriptorHeadroom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

bool HasDescriptorsLeft(int count) {
    std::vector<int> opened;
    // Reserved up front so that, for a positive count, no push_back can throw and leak open
    // descriptors.
    opened.reserve(static_cast<std::size_t>(count));
    const int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (first >= 0) opened.push_back(first);
    while (first >= 0 && static_cast<int>(opened.size()) < count) {
        const int next = fcntl(first, F_DUPFD_CLOEXEC, 0);
        if (next < 0) break;
        opened.push_back(next);
    }
    // With 32 wanted and 10 free, the loop breaks at 10 and this is false.
    const bool enough = static_cast<int>(opened.size()) >= count;
    for (const int fd : opened) close(fd);
    return enough;
}

QString NoDescriptorsLeftReason() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return QStringLiteral("the program has too many files open.");
    return QStringLiteral("the program has too many files open (its limit is %1).")
        .arg(static_cast<qulonglong>(limit.rlim_cur));
}
