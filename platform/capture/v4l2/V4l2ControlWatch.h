#pragma once
// Control events of a v4l2 node: a thread of its own subscribes to every
// control's V4L2_EVENT_CTRL, waits for them (POLLPRI), and gathers what
// changed until the GUI thread takes it. `wake` runs on that thread when a
// batch starts (once until TakeChanges) and when the node goes away; it
// must post a queued call.

#include "platform/capture/v4l2/V4l2Node.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class V4l2ControlWatch {
public:
    struct Change {
        quint32 id = 0;
        bool valueChanged = false;
        bool flagsChanged = false;
        bool rangeChanged = false;
        qint64 value = 0;
        quint32 flags = 0;
        qint64 minimum = 0;
        qint64 maximum = 0;
        qint64 step = 1;
        qint64 defaultValue = 0;
    };
    struct Changes {
        std::vector<Change> controls;  // the newest state of each control that changed
        bool gone = false;             // the node went away (unplugged)
    };

    // Watches `ids` on `node`, which must outlive the watch.
    V4l2ControlWatch(const V4l2Node &node, const std::vector<quint32> &ids, std::function<void()> wake);
    // Ends the thread: `wake` is not called after this returns.
    ~V4l2ControlWatch();
    V4l2ControlWatch(const V4l2ControlWatch &) = delete;
    V4l2ControlWatch &operator=(const V4l2ControlWatch &) = delete;

    // What changed since the last call; any thread.
    Changes TakeChanges();

private:
    void Run();
    void Gather();
    void Note(const Change &change, bool gone);

    const V4l2Node &node_;
    std::function<void()> wake_;
    int stopFd_ = -1;   // an eventfd written to stop the thread
    std::mutex mutex_;
    std::map<quint32, Change> pending_;  // guarded by mutex_
    bool gone_ = false;                  // guarded by mutex_
    bool woken_ = false;                 // guarded by mutex_: a wake is on its way
    std::thread thread_;
};
