#include "platform/capture/gst/GstDeviceId.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString PropertyText(const GstStructure *properties, const char *key) {
    const char *text = gst_structure_get_string(properties, key);
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The link in `folder` that leads to `node` (both resolved), by file name.
QString LinkTo(const QString &folder, const QString &node) {
    const QString target = QFileInfo(node).canonicalFilePath();
    if (target.isEmpty()) return QString();
    const QFileInfoList links = QDir(folder).entryInfoList(QDir::System | QDir::Files, QDir::Name);
    for (const QFileInfo &link : links) {
        if (link.isSymLink() && link.canonicalFilePath() == target) return link.fileName();
    }
    return QString();
}

}  // namespace

QString StableDeviceId(GstDevice *device) {
    const GstStructurePtr owned(gst_device_get_properties(device));
    if (!owned) return QString();
    const GstStructure *properties = owned.get();
    QString id;
    // PipeWire: the node's name is what its publisher chose; the object
    // serial is new with every restart of the service.
    for (const char *key : {"node.name", "object.path"}) {
        if (id.isEmpty()) id = PropertyText(properties, key);
    }
    // v4l2: the port the camera sits in tells twins apart, its by-id link
    // (from its serial number, when it has one) does not always.
    const QString node = PropertyText(properties, "api.v4l2.path").isEmpty()
                             ? PropertyText(properties, "device.path")
                             : PropertyText(properties, "api.v4l2.path");
    if (id.isEmpty() && node.startsWith(QLatin1String("/dev/"))) {
        id = LinkTo(QStringLiteral("/dev/v4l/by-path"), node);
        if (id.isEmpty()) id = LinkTo(QStringLiteral("/dev/v4l/by-id"), node);
        if (id.isEmpty()) id = PropertyText(properties, "device.bus_path");
    }
    if (id.isEmpty()) id = node;
    return id;
}
