#include "platform/WindowBounds.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {
// How much of a title bar's width must lie on a screen for the user to grab it.
constexpr int kTitleBarGripPx = 40;
}  // namespace

QSize ShowableWindowSize(QSize asked, const QList<QRect> &screens, const QMargins &frame) {
    QRect desktop;
    for (const QRect &screen : screens) desktop = desktop.united(screen);
    int maxWidth = kMaxWindowExtent;
    int maxHeight = kMaxWindowExtent;
    if (!desktop.isEmpty()) {
        maxWidth = std::min(maxWidth, desktop.width() + frame.left() + frame.right());
        maxHeight = std::min(maxHeight, desktop.height() + frame.top() + frame.bottom());
    }
    return {std::min(asked.width(), maxWidth), std::min(asked.height(), maxHeight)};
}

QPoint TitleBarOnScreen(QPoint asked, QSize frameSize, int titleBarHeight, const QList<QRect> &screens) {
    const int grip = std::clamp(frameSize.width(), 1, kTitleBarGripPx);
    const int barHeight = std::max(titleBarHeight, 1);   // a window without one: its top edge
    std::optional<QPoint> nearest;
    long long nearestDistance = 0;
    for (const QRect &screen : screens) {
        if (screen.isEmpty()) continue;
        // 64 bits: asked positions may lie anywhere in the int range.
        const auto clamp = [](long long v, long long low, long long high) { return std::max(low, std::min(v, high)); };
        const long long x = clamp(asked.x(), static_cast<long long>(screen.left()) - frameSize.width() + grip,
                                  static_cast<long long>(screen.right()) - grip + 1);
        const long long y = clamp(asked.y(), screen.top(), std::max<long long>(screen.top(), screen.bottom() - barHeight + 1));
        const long long distance = std::llabs(x - asked.x()) + std::llabs(y - asked.y());
        if (distance == 0) return asked;
        if (!nearest || distance < nearestDistance) {
            nearest = QPoint(static_cast<int>(x), static_cast<int>(y));
            nearestDistance = distance;
        }
    }
    return nearest.value_or(asked);
}

namespace {
// Moves a window's frame to its place once the window system has framed the
// window again, then goes. The frame becomes known some time after the
// window shows, with no event of its own: it is looked at on a short timer.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget *window, QPoint at) : QObject(window), window_(window), at_(at) {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        timer_.setInterval(kLookEveryMs);
        connect(&timer_, &QTimer::timeout, this, &FramePlacer::Look);
    }
    static constexpr char kName[] = "lensoraFramePlacer";

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show) timer_.start();
        return false;
    }

private:
    static constexpr int kLookEveryMs = 20;
    static constexpr int kLooks = 100;    // two seconds
    static constexpr int kMaxMoves = 3;   // a window manager that puts it elsewhere has the last word

    void Look() {
        QWindow *native = window_->windowHandle();
        const bool framed = native && native->isExposed() && !native->frameMargins().isNull();
        if (!framed && ++looks_ < kLooks) return;
        if (!framed || native->framePosition() == at_ || ++moves_ > kMaxMoves) {
            window_->removeEventFilter(this);
            deleteLater();
            timer_.stop();
            return;
        }
        // Shifted by what is off: the window system reads the new position
        // the way it read the last one (client area or frame).
        native->setPosition(native->position() + (at_ - native->framePosition()));
    }

    QWidget *window_;
    QPoint at_;
    QTimer timer_;
    int looks_ = 0;
    int moves_ = 0;
};
}  // namespace

void MoveFrameTo(QWidget *window, QPoint at) {
    delete window->findChild<FramePlacer *>(QLatin1String(FramePlacer::kName), Qt::FindDirectChildrenOnly);
    window->move(at);
    if (window->windowHandle() && !window->isVisible() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        new FramePlacer(window, at);
}

QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

QMargins FrameMargins(const QWidget *window) {
    // The window system's word: a widget learns of a frame only at its next move.
    if (const QWindow *native = window->windowHandle()) return native->frameMargins();
    return {};
}

int TitleBarHeight(const QWidget *window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return 0;
    const int known = FrameMargins(window).top();
    return known > 0 ? known : window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}
