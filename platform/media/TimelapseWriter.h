#pragma once
// A time-lapse file: JPEG pictures one after another in a Matroska file,
// played at a set frame rate. It is written as it goes: a program killed
// half-way leaves a file that plays the pictures added until then.
//
// One back end per system implements it (GstTimelapseWriter.cpp on
// GStreamer). Every member is called on one thread, the GUI thread; the file
// is written on threads of the back end.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

class TimelapseWriter {
public:
    // Ends the file as Finish does.
    virtual ~TimelapseWriter() = default;

    // Adds a picture after those before it, one frame long: `jpeg` holds a
    // whole JPEG file of `size` pixels (every picture of a file has the size
    // of the first). Returns once the picture is queued for writing. Throws
    // LensoraError ("Cannot write "<path>": <reason>") when writing the
    // file has failed, this picture's or an earlier one's; nothing is added
    // after that.
    virtual void AddJpeg(const QByteArray &jpeg, QSize size) = 0;

    // Writes what is queued and closes the file, complete with its length;
    // blocks until then, at most 3 s. Nothing happens a second time. Never
    // throws.
    virtual void Finish() = 0;

    // The pictures added.
    virtual int FrameCount() const = 0;
};

// Makes the file `path` (replaced if it exists) for pictures played at
// `framesPerSecond` (above 0). Throws LensoraError ("Cannot write "<path>":
// <reason>") when the file cannot be made or the media framework lacks a
// part.
std::unique_ptr<TimelapseWriter> OpenTimelapseWriter(const QString &path, double framesPerSecond);
