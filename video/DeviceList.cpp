// The device and format lists and the "Video" menu.

#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>

namespace {

constexpr int kHideVideoInfo2 = 1;
constexpr int kHideVideoInfo = 2;

bool HiddenByListingMode(const VideoFormat &format, int mode) {
    return (mode == kHideVideoInfo2 && format.interlaced) || (mode == kHideVideoInfo && !format.interlaced);
}

CaptureBackend &Capture(const TfMain *window) {
    if (!window->CaptureGraph) throw LensoraError(QStringLiteral("Video capture is not available."));
    return *window->CaptureGraph;
}

// The menu of a format item (its device item), or null for other items.
QMenu *DeviceMenuOf(const TfMain *window, const QAction *formatItem) {
    for (const QPointer<QAction> &item : window->VideoMenuItems) {
        if (item && item->menu() && item->menu()->actions().contains(const_cast<QAction *>(formatItem)))
            return item->menu();
    }
    return nullptr;
}

}  // namespace

void TfMain::acRefreshExecute() {
    const int mode = GetParamInt(Row::FormatListing) & 0xFF;   // the low byte, unsigned
    VideoCapFilters->clear();
    VideoFormats->clear();
    for (const QPointer<QAction> &item : VideoMenuItems) {
        if (item && item->menu()) delete item->menu();   // takes its format items along
    }
    VideoMenuItems.clear();
    miVideo->clear();

    CaptureBackend &capture = Capture(this);
    // The list as it is: the back end follows devices as they come and go.
    capture.RefreshDevices();
    const std::vector<CaptureDevice> &devices = capture.Devices();
    const QString chosenDevice = GetParamText(Row::Device);
    const QString chosenFormat = GetParamText(Row::Format);
    int selected = -1;
    // A named camera that is not listed is never replaced by another: the
    // last listed device stands in only when row 1 names none.
    VideoSourceDevice = -1;
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
        const CaptureDevice &device = devices[static_cast<size_t>(i)];
        VideoCapFilters->addItem(device.name);
        auto *deviceMenu = new QMenu(device.name, this);
        QAction *deviceItem = deviceMenu->menuAction();
        deviceItem->setData(i);
        deviceItem->setCheckable(true);
        VideoMenuItems << deviceItem;
        // A plain name checks each device of that name and selects the last;
        // a qualified one picks its device alone.
        if (DeviceMatchesChoice(device, chosenDevice)) {
            deviceItem->setChecked(true);
            selected = i;
        }
        miVideo->addMenu(deviceMenu);
        if (chosenDevice.isEmpty()) VideoSourceDevice = i;   // the last device listed

        for (int j = 0; j < static_cast<int>(device.formats.size()); ++j) {
            const VideoFormat &format = device.formats[static_cast<size_t>(j)];
            QAction *formatItem = deviceMenu->addAction(FormatDescription(format));
            formatItem->setData(j);
            formatItem->setCheckable(true);
            formatItem->setVisible(!HiddenByListingMode(format, mode));
            connect(formatItem, &QAction::triggered, this, Guarded([this, formatItem] { miNotDeleteClick(formatItem); }));
            if (formatItem->isVisible() && formatItem->text() == chosenFormat) {
                formatItem->setChecked(true);
                FormatIndex = j;
            }
            VideoMenuItems << formatItem;
        }
    }
    // A combo box selects the first item it gets; only a match selects here.
    VideoCapFilters->setCurrentIndex(selected);
    // The chosen camera and format stay the ones that start and that the
    // menu checks.
    if (selected >= 0) RestoreChoice();
    ChosenCameraChanged();
}

void TfMain::miVideoClick() { acRefreshExecute(); }

void TfMain::VideoCapFiltersClick() {
    const int index = VideoCapFilters->currentIndex();
    if (index < 0) return;
    const QString name = VideoCapFilters->currentText();
    const std::vector<CaptureDevice> &devices = Capture(this).Devices();
    if (index >= static_cast<int>(devices.size()) || devices[static_cast<size_t>(index)].name != name) {
        // Gone since the menu was made: the stored choice stays, and the menu
        // shows what is there now.
        acRefreshExecute();
        throw LensoraError(DeviceGoneText(name));
    }
    // Qualified where the name alone would pick another device of that name.
    SetParamText(Row::Device, DeviceChoiceText(devices, static_cast<size_t>(index)));
    VideoSourceDevice = index;
    ChosenCameraChanged();

    const std::vector<VideoFormat> &formats = devices[static_cast<size_t>(index)].formats;
    VideoFormats->clear();
    for (const VideoFormat &format : formats) VideoFormats->addItem(FormatDescription(format));
    VideoFormats->setCurrentIndex(-1);
    // A format index beyond the list (a device with fewer formats) leaves the
    // source size as it was; the stream then takes the device's own format.
    if (FormatIndex >= 0 && FormatIndex < static_cast<int>(formats.size())) {
        const VideoFormat &format = formats[static_cast<size_t>(FormatIndex)];
        SourceWidth = format.width;
        SourceHeight = format.height;
        PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
    }
}

void TfMain::miNotDeleteClick(QAction *sender) {
    QMenu *deviceMenu = DeviceMenuOf(this, sender);
    if (!deviceMenu) return;   // the designed "Not delete" item lists no format
    for (const QPointer<QAction> &item : VideoMenuItems)
        if (item) item->setChecked(false);
    sender->setChecked(true);
    deviceMenu->menuAction()->setChecked(true);
    FormatIndex = sender->data().toInt();
    VideoCapFilters->setCurrentIndex(deviceMenu->menuAction()->data().toInt());
    VideoCapFiltersClick();
    VideoFormats->setCurrentIndex(FormatIndex);
    SetParamText(Row::Format, VideoFormats->currentText());
}

void TfMain::RestoreChoice() {
    const QString chosenDevice = GetParamText(Row::Device);
    const QString chosenFormat = GetParamText(Row::Format);
    // Restoring writes row 1 only as it was: a plain name stays plain.
    const auto keepRowOne = qScopeGuard([&] { SetParamText(Row::Device, chosenDevice); });
    for (int i = 0; i < VideoCapFilters->count(); ++i) {
        const std::vector<CaptureDevice> &devices = Capture(this).Devices();
        if (i >= static_cast<int>(devices.size()) || !DeviceMatchesChoice(devices[static_cast<size_t>(i)], chosenDevice))
            continue;
        VideoCapFilters->setCurrentIndex(i);
        VideoCapFiltersClick();
        for (int j = 0; j < VideoFormats->count(); ++j) {
            if (VideoFormats->itemText(j) != chosenFormat) continue;
            VideoFormats->setCurrentIndex(j);
            // Device item i and its format item j (hidden ones included).
            for (const QPointer<QAction> &item : VideoMenuItems) {
                if (!item || !item->menu() || item->data().toInt() != i) continue;
                item->setChecked(true);
                const QList<QAction *> formatItems = item->menu()->actions();
                if (j < formatItems.size()) formatItems[j]->setChecked(true);
            }
        }
    }
}
