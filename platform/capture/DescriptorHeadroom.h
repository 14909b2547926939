#pragma once
// Whether the process can still open files. A stream started without enough
// descriptors runs anyway: GStreamer's buses and buffer pools then lack the
// descriptors they wait on, which costs two criticals per frame and, soon, the
// picture. A start checks first and fails with a clear reason instead.

#include <QString>

// True when `count` more descriptors can be opened now (they are opened and
// closed again to find out).
bool HasDescriptorsLeft(int count);

// The reason for a start that found none left, with the limit of open files.
QString NoDescriptorsLeftReason();
