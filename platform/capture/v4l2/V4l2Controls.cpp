// The controls of a v4l2 camera on a file handle of their own. Values and
// flags are read when opened and after every write that may move others;
// what the camera or another program changes meanwhile arrives as control
// events (V4L2_EVENT_CTRL), which a thread of ours takes from the node and
// hands to the GUI thread in batches, one queued call at a time.

#include "platform/capture/v4l2/V4l2Controls.h"

#include "base/LensoraError.h"
#include "platform/capture/Capture.h"
#include "platform/capture/v4l2/V4l2ControlList.h"
#include "platform/capture/v4l2/V4l2ControlWatch.h"

#include <QObject>

#include <linux/videodev2.h>

#include <cstring>

namespace {

// A removed camera shows in several ways: a handle still open answers ENODEV, while opening its
// path again can give ENXIO or, with the node file deleted, ENOENT.
bool IsGone(int error) { return error == ENODEV || error == ENXIO || error == ENOENT; }

// Chooses the sentence by errno. Set also passes EPERM and EINVAL for refusals it decides itself
// before asking the driver, so the user reads the same words whoever refused.
QString SetErrorText(const QString &camera, const CameraControl &control, int error, qint64 value) {
    switch (error) {
    case EACCES:
        return QStringLiteral("The control \"%1\" of the camera \"%2\" cannot be set while its automatic mode is on.")
            .arg(control.caption, camera);
    case EPERM:
        return QStringLiteral("The control \"%1\" of the camera \"%2\" can only be read.").arg(control.caption, camera);
    case EBUSY:
        return QStringLiteral("The control \"%1\" of the camera \"%2\" is held by another program.")
            .arg(control.caption, camera);
    case EINVAL:
    case ERANGE:
        if (control.type == CameraControlType::Menu) {
            return QStringLiteral("The control \"%1\" of the camera \"%2\" has no item %3.")
                .arg(control.caption, camera)
                .arg(value);
        }
        return QStringLiteral("The camera \"%1\" refused the value %2 for its control \"%3\".")
            .arg(camera)
            .arg(value)
            .arg(control.caption);
    default:
        if (IsGone(error)) return DeviceGoneText(camera);
        return QStringLiteral("The control \"%1\" of the camera \"%2\" could not be set: %3.")
            .arg(control.caption, camera, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Keeps two lists: entries_ with the v4l2 details, and controls_, the copy that callers see.
// Whatever changes an entry must call Publish afterwards, or Controls() goes on showing the old
// state. Neither list has a lock, so everything here belongs to one thread; the watch's thread
// does no more than queue a call to it.
class V4l2CameraControls final : public CameraControls {
public:
    V4l2CameraControls(QString cameraName, const QString &nodePath)
        : cameraName_(std::move(cameraName)), node_(nodePath) {
        if (!node_.IsOpen()) {
            // Taken at once, because building the texts below may overwrite errno.
            const int error = errno;
            if (IsGone(error)) throw LensoraError(DeviceGoneText(cameraName_));
            throw LensoraError(QStringLiteral("The controls of the camera \"%1\" could not be opened (%2): %3.")
                                   .arg(cameraName_, nodePath, QString::fromLocal8Bit(std::strerror(error))));
        }
        // Comes before the watch, which needs the ids found here. When it throws, no thread has
        // been started yet.
        ReadAll();
        std::vector<quint32> ids;
        for (const V4l2Control &entry : entries_) ids.push_back(entry.id);
        watch_ = std::make_unique<V4l2ControlWatch>(node_, ids, [this] {
            // Runs on the watch's thread and touches nothing but context_. Since the call is
            // queued, TakeChanges runs from the event loop of the thread context_ lives in, after
            // this constructor has returned and watch_ is set. Calls still queued when context_ is
            // destroyed are dropped.
            QMetaObject::invokeMethod(&context_, [this] { TakeChanges(); }, Qt::QueuedConnection);
        });
    }

    ~V4l2CameraControls() override { watch_.reset(); }  // no call of ours after this

    const QString &CameraName() const override { return cameraName_; }
    const std::vector<CameraControl> &Controls() const override { return controls_; }

    QString NoControlsText() const override {
        // The leading colons are needed: inside the class the member's name hides the free
        // function of the same name.
        return controls_.empty() ? ::NoControlsText(cameraName_) : QString();
    }

    void Refresh() override {
        ThrowIfGone();
        ReadAll();
    }

    qint64 Set(const QString &name, qint64 value) override {
        // The reference stays valid to the end of the method, since the steps below change entries
        // in place and do not resize entries_.
        V4l2Control &entry = EntryNamed(name);
        const CameraControl &control = entry.control;
        ThrowIfGone();
        if (control.readOnly) throw LensoraError(SetErrorText(cameraName_, control, EPERM, value));
        const bool button = control.type == CameraControlType::Button;
        // A button has no value to fit; the write itself is what triggers it.
        const qint64 fitted = button ? 0 : FitControlValue(control, value);
        // A value within the menu's range can still be a hole. With the items 1 and 3, a 2 is
        // refused here and does not reach the driver.
        if (control.type == CameraControlType::Menu && !HasItem(control, fitted))
            throw LensoraError(SetErrorText(cameraName_, control, EINVAL, fitted));

        v4l2_ext_control one{};
        one.id = entry.id;
        // The driver reads the member that fits the control's type, so the width must match the
        // one used when the value is read.
        if (entry.wide) {
            one.value64 = fitted;
        } else {
            one.value = static_cast<qint32>(fitted);
        }
        v4l2_ext_controls batch{};
        batch.which = V4L2_CTRL_WHICH_CUR_VAL;
        batch.count = 1;
        batch.controls = &one;
        const int error = node_.Call(VIDIOC_S_EXT_CTRLS, &batch);
        if (error != 0) {
            // Remembered, so that later calls stop at ThrowIfGone without asking the node again.
            if (IsGone(error)) gone_ = true;
            if (error == EACCES) {
                entry.control.inactive = true;  // the camera knows better than our flags
                // Published although the call fails, so that Controls() shows the control as
                // inactive by the time the caller handles the error.
                Publish();
            }
            throw LensoraError(SetErrorText(cameraName_, control, error, fitted));
        }
        // The value is read back because a driver may store something other than what it was
        // given, and the caller gets that number. Where reading is impossible or fails, the
        // written value is the best known.
        if (entry.writeOnly) {
            entry.control.value = fitted;
        } else if (ReadV4l2Value(node_, entry) != 0) {
            entry.control.value = fitted;
        }
        // The watch does not report what this handle's own writes cause, so partners moved by an
        // automatic mode have to be read here.
        if (control.automatic || control.changesOthers) ReadOthers(entry.id);
        Publish();
        return entry.control.value;
    }

    void ResetAll() override {
        ThrowIfGone();
        // Manual controls go first, the automatic ones second. Example: exposure mode is manual
        // and its default is automatic. The first pass still can write the exposure time's
        // default; the second then switches the mode. The other way round the exposure time would
        // already be inactive and be skipped, keeping its old value.
        for (const bool automatic : {false, true}) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                const CameraControl &control = entries_[i].control;
                // Looked up afresh for each control, because a Set before it may have changed the
                // flags and values of the others. Controls already at their default are not
                // written again.
                if (control.automatic != automatic || control.readOnly || control.inactive ||
                    control.type == CameraControlType::Button || control.value == control.defaultValue)
                    continue;
                // An error thrown here ends the reset; the controls handled before it keep their
                // defaults.
                Set(control.name, control.defaultValue);
            }
        }
    }

    void SetChangeHandler(ChangeHandler handler) override { onChange_ = std::move(handler); }

private:
    void ThrowIfGone() const {
        if (gone_) throw LensoraError(DeviceGoneText(cameraName_));
    }

    V4l2Control &EntryNamed(const QString &name) {
        for (V4l2Control &entry : entries_) {
            if (entry.control.name == name) return entry;
        }
        throw LensoraError(UnknownControlText(cameraName_, name));
    }

    static bool HasItem(const CameraControl &control, qint64 value) {
        for (const CameraMenuItem &item : control.menu) {
            if (item.value == value) return true;
        }
        return false;
    }

    void ReadAll() {
        // Read into a list of its own, so that a failure leaves entries_ and controls_ as they
        // were.
        std::vector<V4l2Control> read;
        const int error = ReadV4l2Controls(node_, read);
        if (error != 0) {
            if (IsGone(error)) {
                gone_ = true;
                throw LensoraError(DeviceGoneText(cameraName_));
            }
            throw LensoraError(QStringLiteral("The controls of the camera \"%1\" could not be read: %2.")
                                   .arg(cameraName_, QString::fromLocal8Bit(std::strerror(error))));
        }
        entries_ = std::move(read);
        Publish();
    }

    // Flags, and the values of readable controls, of every control but `id`:
    // an automatic mode switched greys or frees its partners.
    void ReadOthers(quint32 id) {
        // Errors are passed over: a control that cannot be read now keeps its last flags and
        // value, and the write that led here has already succeeded.
        for (V4l2Control &other : entries_) {
            if (other.id == id) continue;
            ReadV4l2Flags(node_, other);
            if (!other.writeOnly) ReadV4l2Value(node_, other);
        }
    }

    // Rebuilds the whole list, so references to its elements do not outlive the next Set, Refresh
    // or batch of events.
    void Publish() {
        controls_.clear();
        for (const V4l2Control &entry : entries_) controls_.push_back(entry.control);
    }

    void TakeChanges() {
        // Takes the whole batch, and by that allows the watch to queue the next call.
        V4l2ControlWatch::Changes changes = watch_->TakeChanges();
        bool changed = false;
        for (const V4l2ControlWatch::Change &change : changes.controls) {
            for (V4l2Control &entry : entries_) {
                // An id without an entry changes nothing, which can happen when a Refresh has
                // replaced the list since the watch subscribed.
                if (entry.id != change.id) continue;
                CameraControl &control = entry.control;
                // Only the parts marked as changed are taken. A write-only control keeps the value
                // last written, as it has none to report.
                if (change.valueChanged && !entry.writeOnly) control.value = change.value;
                if (change.flagsChanged) TakeV4l2Flags(control, change.flags);
                if (change.rangeChanged) {
                    control.minimum = change.minimum;
                    control.maximum = change.maximum;
                    // The same rule as in the first reading: the step is at least 1.
                    control.step = change.step > 0 ? change.step : 1;
                    control.defaultValue = change.defaultValue;
                }
                changed = true;
            }
        }
        if (changes.gone) gone_ = true;
        if (!changed && !changes.gone) return;
        Publish();
        // Comes last, so that a handler which asks for Controls() finds the new state. The
        // argument tells whether the camera is gone, and a lost camera is reported even when no
        // control changed.
        if (onChange_) onChange_(changes.gone);
    }

    const QString cameraName_;
    V4l2Node node_;
    std::vector<V4l2Control> entries_;
    std::vector<CameraControl> controls_;  // what Controls() gives: the entries' descriptions
    bool gone_ = false;
    ChangeHandler onChange_;
    QObject context_;  // GUI-thread receiver of the watch's calls
    // Declared last and so destroyed first: its thread uses node_ and posts to context_, which
    // must both outlive it.
    std::unique_ptr<V4l2ControlWatch> watch_;
};

}  // namespace

// Lower-cases ASCII letters and digits and turns each run of other characters between them into
// one underscore: "White Balance, Auto" gives "white_balance_auto", where the comma and the space
// are one gap. A gap is written only when the next usable character comes, so none stands at the
// start or the end. Letters outside ASCII count as a gap, and a caption without any usable
// character gives an empty name.
QString V4l2ControlName(const QString &caption) {
    QString name;
    bool gap = false;
    for (const QChar c : caption) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            if (gap && !name.isEmpty()) name += u'_';
            gap = false;
            name += c.toLower();
        } else {
            gap = true;
        }
    }
    return name;
}

std::unique_ptr<CameraControls> OpenV4l2Controls(const QString &cameraName, const QString &nodePath) {
    if (nodePath.isEmpty()) return NoCameraControls(cameraName);
    return std::make_unique<V4l2CameraControls>(cameraName, nodePath);
}
