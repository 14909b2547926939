/*
 * Turns a v4l2 node's controls into the program's neutral description. ReadV4l2Controls walks the
 * driver's list and fills one entry per usable control: first its type, texts, range and flags,
 * then the menu items, last the current value, because the value falls back to the default taken
 * before it. The other functions refresh part of an entry and find the control by the id stored in
 * it, so they need an entry that the walk has filled. Nothing is kept between calls; state lives
 * in the caller's entries.
 */
#include "platform/capture/v4l2/V4l2ControlList.h"

#include "platform/capture/v4l2/V4l2Controls.h"

#include <linux/videodev2.h>

#include <cstring>

namespace {

// Controls that switch others between automatic and manual, for drivers
// that do not flag them with V4L2_CTRL_FLAG_UPDATE.
constexpr quint32 kAutomaticIds[] = {
    V4L2_CID_EXPOSURE_AUTO, V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_FOCUS_AUTO, V4L2_CID_AUTOGAIN,
    V4L2_CID_HUE_AUTO,      V4L2_CID_AUTOBRIGHTNESS,     V4L2_CID_AUTO_FOCUS_RANGE,
    V4L2_CID_ISO_SENSITIVITY_AUTO, V4L2_CID_AUTO_EXPOSURE_BIAS,
};

// The update flag is the driver's own word and is enough alone; the table is asked only without
// it. The result is therefore true for each control that has changesOthers set, and for the listed
// ids besides.
bool IsAutomatic(quint32 id, quint32 flags) {
    if (flags & V4L2_CTRL_FLAG_UPDATE) return true;
    for (quint32 automatic : kAutomaticIds) {
        if (automatic == id) return true;
    }
    return false;
}

CameraControlClass ClassOf(quint32 id) {
    switch (V4L2_CTRL_ID2WHICH(id)) {
    case V4L2_CTRL_CLASS_USER: return CameraControlClass::User;
    case V4L2_CTRL_CLASS_CAMERA: return CameraControlClass::Camera;
    default: return CameraControlClass::Other;
    }
}

// On false `type` is left untouched and the caller skips the control. Class headers end here too:
// the walk reports them like controls, but they hold no value.
bool TypeOf(quint32 v4l2Type, CameraControlType &type) {
    switch (v4l2Type) {
    case V4L2_CTRL_TYPE_INTEGER:
    case V4L2_CTRL_TYPE_INTEGER64: type = CameraControlType::Integer; return true;
    case V4L2_CTRL_TYPE_BOOLEAN: type = CameraControlType::Boolean; return true;
    case V4L2_CTRL_TYPE_MENU:
    case V4L2_CTRL_TYPE_INTEGER_MENU: type = CameraControlType::Menu; return true;
    case V4L2_CTRL_TYPE_BUTTON: type = CameraControlType::Button; return true;
    default: return false;
    }
}

// The driver's texts sit in arrays of fixed size. The length is bounded by the array, so a text
// that fills it without a closing zero is not read past its end.
QString FixedText(const char *text, std::size_t size) {
    return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, size)));
}

// The menu's items: every index in the range that the driver answers for;
// the others are holes.
void ReadMenu(const V4l2Node &node, const v4l2_query_ext_ctrl &query, CameraControl &control) {
    // The index itself becomes the item's value, not its place in the list. With a range of 0 to 3
    // where the driver answers for 1 and 3, the menu holds two items with the values 1 and 3.
    for (qint64 index = query.minimum; index <= query.maximum; ++index) {
        v4l2_querymenu item{};
        item.id = query.id;
        item.index = static_cast<quint32>(index);
        if (node.Call(VIDIOC_QUERYMENU, &item) != 0) continue;
        // An integer menu answers with a number in the place where other menus have a name, so the
        // caption is made from that number.
        const QString caption = query.type == V4L2_CTRL_TYPE_INTEGER_MENU
                                    ? QString::number(item.value)
                                    : FixedText(reinterpret_cast<const char *>(item.name), sizeof item.name);
        control.menu.push_back({index, caption});
    }
}

}  // namespace

void TakeV4l2Flags(CameraControl &control, quint32 flags) {
    // Grabbed means the driver refuses changes for now, which to the user is the same as inactive:
    // the control is shown but cannot be set at this moment.
    control.inactive = (flags & (V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_GRABBED)) != 0;
    control.readOnly = (flags & V4L2_CTRL_FLAG_READ_ONLY) != 0;
    control.changesOthers = (flags & V4L2_CTRL_FLAG_UPDATE) != 0;
}

// The list is emptied first. When an error is returned it holds the controls read before the
// failure, so a caller should use it only after 0.
int ReadV4l2Controls(const V4l2Node &node, std::vector<V4l2Control> &controls) {
    controls.clear();
    // With these flags the driver answers with the first control whose id is above the given one,
    // so starting from id 0 finds the lowest. The second flag includes compound controls in the
    // walk.
    quint32 next = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    for (;;) {
        v4l2_query_ext_ctrl query{};
        query.id = next;
        const int error = node.Call(VIDIOC_QUERY_EXT_CTRL, &query);
        if (error == EINVAL) break;                        // past the last control
        if (error == ENOTTY && controls.empty()) return 0;  // a node without controls
        if (error != 0) return error;
        // Moved on before the checks below, as each of them may skip the control: a `continue`
        // with the old `next` would ask for the same control for ever.
        next = query.id | V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;

        V4l2Control entry;
        entry.id = query.id;
        entry.wide = query.type == V4L2_CTRL_TYPE_INTEGER64;
        CameraControl &control = entry.control;
        if (query.flags & V4L2_CTRL_FLAG_DISABLED) continue;
        if (query.elems > 1 || (query.flags & V4L2_CTRL_FLAG_HAS_PAYLOAD)) continue;  // arrays, strings
        if (!TypeOf(query.type, control.type)) continue;
        control.caption = FixedText(query.name, sizeof query.name);
        control.name = V4l2ControlName(control.caption);
        control.controlClass = ClassOf(query.id);
        control.minimum = query.minimum;
        control.maximum = query.maximum;
        // A step of 0 becomes 1, so that code which divides by the step or counts in it has a
        // usable number.
        control.step = query.step > 0 ? static_cast<qint64>(query.step) : 1;
        control.defaultValue = query.default_value;
        TakeV4l2Flags(control, query.flags);
        control.automatic = IsAutomatic(query.id, query.flags);
        entry.writeOnly = control.type == CameraControlType::Button || (query.flags & V4L2_CTRL_FLAG_WRITE_ONLY);
        if (control.type == CameraControlType::Menu) ReadMenu(node, query, control);
        if (!entry.writeOnly) {
            // An inactive control may refuse to be read (EACCES): it keeps its default.
            const int readError = ReadV4l2Value(node, entry);
            // A device that went away ends the walk, since the remaining queries would fail as
            // well. Other read errors concern this one control.
            if (readError == ENODEV) return readError;
            if (readError != 0) control.value = control.defaultValue;
        }
        controls.push_back(std::move(entry));
    }
    return 0;
}

// Asks for exactly this id, without the flags for the next control. The value and range are left
// alone, and on an error the old flags stay.
int ReadV4l2Flags(const V4l2Node &node, V4l2Control &entry) {
    v4l2_query_ext_ctrl query{};
    query.id = entry.id;
    const int error = node.Call(VIDIOC_QUERY_EXT_CTRL, &query);
    if (error == 0) TakeV4l2Flags(entry.control, query.flags);
    return error;
}

int ReadV4l2Value(const V4l2Node &node, V4l2Control &entry) {
    v4l2_ext_control one{};
    one.id = entry.id;
    v4l2_ext_controls batch{};
    batch.which = V4L2_CTRL_WHICH_CUR_VAL;
    batch.count = 1;
    batch.controls = &one;
    const int error = node.Call(VIDIOC_G_EXT_CTRLS, &batch);
    // Both numbers share the same bytes, so the width noted in the walk decides which one is read.
    // The 32-bit one is signed: -5 arrives as -5. On an error the old value stays, and callers
    // rely on that when they choose their own fallback.
    if (error == 0) entry.control.value = entry.wide ? one.value64 : one.value;
    return error;
}
