// Scale, picture position, window bounds, border, always on top, menus and
// ApplyParameters.

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/RunMode.h"
#include "app/Saturating.h"
#include "app/uMain.h"
#include "base/IntegerSyntax.h"
#include "platform/WindowBounds.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kApplied = 100;

// A native Wayland client can neither place its window nor learn where the
// compositor put it: Qt reports the client area at 0,0 less its own title
// bar. Such a window is never moved, and its position is never recorded.
bool WindowPositionKnown() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

void TfMain::miScale00Click(QAction *sender) {
    ScalePercent = sender->data().toInt();
    CheckScaleItem(miScale);
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
    SetParamText(Row::Scale, QString::number(ScalePercent));
}

void TfMain::miScalePlus10Click(QAction *sender) {
    // No bounds but the int's: 0 fills the panel, below 0 shows nothing.
    ScalePercent = SaturatingAdd(ScalePercent, sender->data().toInt());
    CheckScaleItem(miScale);
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
    SetParamText(Row::Scale, QString::number(ScalePercent));
}

void TfMain::CheckScaleItem(QMenu *menu) {
    for (QAction *item : menu->actions())
        if (item->isCheckable()) item->setChecked(false);
    for (QAction *preset : {miScale00, miScale50, miScale100, miScale150, miScale200, miScale300}) {
        if (preset->data().toInt() == ScalePercent) preset->setChecked(true);
    }
}

void TfMain::acStepLeftExecute() {
    SetParamInt(Row::VideoX, SaturatingSub(GetParamInt(Row::VideoX), GetParamInt(Row::Step)));
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::acStepRightExecute() {
    SetParamInt(Row::VideoX, SaturatingAdd(GetParamInt(Row::VideoX), GetParamInt(Row::Step)));
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::acStepUpExecute() {
    SetParamInt(Row::VideoY, SaturatingSub(GetParamInt(Row::VideoY), GetParamInt(Row::Step)));
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::acStepDownExecute() {
    SetParamInt(Row::VideoY, SaturatingAdd(GetParamInt(Row::VideoY), GetParamInt(Row::Step)));
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::acTopLeftExecute() {
    SetParamInt(Row::VideoX, 0);
    SetParamInt(Row::VideoY, 0);
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::acCenterExecute() {
    // C++ division truncates toward zero, as the centring wants.
    SetParamInt(Row::VideoX, (VideoBox->width() - VideoWindow->width()) / 2);
    SetParamInt(Row::VideoY, (VideoBox->height() - VideoWindow->height()) / 2);
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    RunGuarded([this] { FormResize(); });
}

void TfMain::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    RunGuarded([this] { WindowMoved(); });
}

void TfMain::RecordBounds() {
    // While the window keeps the bounds that the rows gave it (made showable),
    // the rows keep what they say; the first change of its own is recorded.
    if (size() != boundsFromRows_.size) {
        boundsFromRows_.size.reset();
        SetParamInt(Row::WindowWidth, width());
        SetParamInt(Row::WindowHeight, height());
    }
    if (!WindowPositionKnown()) return;
    if (boundsFromRows_.pos) {
        // Framing a window may shift it by part of its frame.
        const QMargins frame = FrameMargins(this);
        const QPoint shift = pos() - *boundsFromRows_.pos;
        if (std::abs(shift.x()) <= std::max(frame.left(), frame.right()) && std::abs(shift.y()) <= frame.top()) return;
        boundsFromRows_.pos.reset();
    }
    SetParamInt(Row::WindowX, x());
    SetParamInt(Row::WindowY, y());
}

void TfMain::PlaceFromRows() {
    const QList<QRect> screens = ScreenAreas();
    const QMargins frame = FrameMargins(this);
    resize(ShowableWindowSize(QSize(GetParamInt(Row::WindowWidth), GetParamInt(Row::WindowHeight)), screens, frame));
    boundsFromRows_.size = size();
    boundsFromRows_.pos.reset();
    if (!WindowPositionKnown()) return;
    // move() and x() both speak of the frame, so recorded positions round-trip.
    QPoint at(GetParamInt(Row::WindowX), GetParamInt(Row::WindowY));
    if (GetParamInt(Row::Borders) == 1)   // a title bar to reach
        at = TitleBarOnScreen(at, size().grownBy(frame), TitleBarHeight(this), screens);
    MoveFrameTo(this, at);
    boundsFromRows_.pos = pos();
}

void TfMain::FormResize() {
    if (Tag <= 0) return;
    RecordBounds();
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
}

void TfMain::WindowMoved() { FormResize(); }

bool TfMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == VideoBox && event->type() == QEvent::Resize && ScalePercent == 0)
        RunGuarded([this] { PlaceVideo(SourceWidth, SourceHeight, ScalePercent); });
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::mousePressEvent(QMouseEvent *event) {
    RunGuarded([&] { FormMouseDown(event->button(), event->position().toPoint()); });
    QMainWindow::mousePressEvent(event);
}

void TfMain::FormMouseDown(Qt::MouseButton button, QPoint at) {
    if (button == Qt::LeftButton) pm1->popup(mapToGlobal(at));
}

void TfMain::contextMenuEvent(QContextMenuEvent *event) {
    pm1->popup(event->globalPos());
    event->accept();
}

namespace {
// Changing a window flag needs show() again; set the bounds again first, or
// the window drifts by its decoration at every switch.
void SetWindowFlagInPlace(QWidget *window, Qt::WindowType flag, bool on) {
    if (window->windowFlags().testFlag(flag) == on) return;
    const QRect bounds(window->pos(), window->size());
    const bool visible = window->isVisible();
    window->setWindowFlag(flag, on);
    if (WindowPositionKnown()) window->move(bounds.topLeft());
    window->resize(bounds.size());
    if (visible) window->show();
}

QString AlwaysOnTopKey(const QWidget *window) { return window->objectName() + QStringLiteral("_AlwaysOnTop"); }
}  // namespace

void TfMain::SetBorder(bool sizeable) { SetWindowFlagInPlace(this, Qt::FramelessWindowHint, !sizeable); }

// Unlike the border, this leaves a running view (and its recording) alone:
// the picture is a widget of the window, whatever its native window.
void TfMain::miAlwaysOnTopClick() { SetAlwaysOnTop(miAlwaysOnTop->isChecked()); }

void TfMain::SetAlwaysOnTop(bool onTop) {
    if (AlwaysOnTop() != onTop) {
        Qt::WindowFlags flags = windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
        // Told to the window as it is: a widget's changed flag makes a new
        // native window, which a window manager places anew, off by its frame.
        if (QWindow *native = windowHandle()) {
            overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
    miAlwaysOnTop->setChecked(onTop);
}

bool TfMain::AlwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Written once it was ever set: a profile of a window never kept on top
// holds the four bounds only, as ever.
void TfMain::SaveAlwaysOnTop(IniFile &ini) const {
    const QString key = AlwaysOnTopKey(this);
    if (!AlwaysOnTop() && !ini.Value(ips.Section(), key)) return;
    ini.SetValue(ips.Section(), key, AlwaysOnTop() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A profile without the key (or with no integer in it) leaves the window as
// it is, like the bounds.
void TfMain::RestoreAlwaysOnTop(const IniFile &ini) {
    const std::optional<QString> text = ini.Value(ips.Section(), AlwaysOnTopKey(this));
    const std::optional<int> value = text ? TryStrToInt(*text) : std::nullopt;
    if (value) SetAlwaysOnTop(*value == 1);
}

void TfMain::miDisplayFormBordersClick() {
    // The checkable item has already inverted its check mark.
    const bool sizeable = miDisplayFormBorders->isChecked();
    SetBorder(sizeable);
    SetParamInt(Row::Borders, sizeable ? 1 : 0);
    if (acStart->data().toInt() == 1) {   // restart a running view on the changed window
        acStartExecute();
        acStartExecute();
    }
}

void TfMain::MoveMenuItems(QMenu *from, QMenu *to) {
    while (!from->actions().isEmpty()) {
        QAction *item = from->actions().constFirst();
        from->removeAction(item);
        to->addAction(item);
    }
}

void TfMain::pm1Popup() {
    if ((MenuMode == 2 || MenuMode == 3) && pm1->actions().size() <= 1) MoveMenuItems(miMainMenu, pm1);
}

void TfMain::miMainMenuClick() {
    if (miMainMenu->actions().isEmpty()) MoveMenuItems(pm1, miMainMenu);
}

void TfMain::ApplyParameters() {
    Tag = 0;
    StopVideo();
    PlaceFromRows();
    ScalePercent = GetParamInt(Row::Scale);
    FlipMode = GetParamInt(Row::Flip);
    CheckScaleItem(miScale);
    RestoreChoice();
    miDisplayFormBorders->setChecked(GetParamInt(Row::Borders) == 1);
    SetBorder(miDisplayFormBorders->isChecked());
    PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
    // Before the window first shows, an interactive run starts the camera
    // once it does; a scripted run has it started before, as its timers
    // expect.
    startWhenShown_ = GetParamInt(Row::AutoStart) == 1 && !timer3Armed_ && !CurrentRunMode().unattended;
    if (GetParamInt(Row::AutoStart) == 1 && !startWhenShown_) acStartExecute();
    MenuMode = GetParamInt(Row::MenuMode);
    miMainMenu->menuAction()->setVisible(MenuMode == 1 || MenuMode == 3);
    if (miMainMenu->actions().isEmpty()) MoveMenuItems(pm1, miMainMenu);
    Tag = kApplied;
}
