#pragma once
// Where a window may go: bounds asked for by a profile or by the defaults,
// made ones the platform can show and the user can reach. Plain geometry; the
// caller passes what it knows of the screens and of the window's frame.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// X11 keeps window sizes and positions in 16 bits.
inline constexpr int kMaxWindowExtent = 32767;

// `asked` no larger than the screens' bounding box plus the frame `frame`
// adds, nor than kMaxWindowExtent: a window the size of the desktop is as
// large as one can use, and a larger one costs memory for nothing.
QSize ShowableWindowSize(QSize asked, const QList<QRect> &screens, const QMargins &frame);

// The top-left of a frame of `frameSize` asked at `asked`, moved as little as
// puts its title bar (the top `titleBarHeight` pixels, at least a grip of its
// width) onto the nearest screen when no screen shows it; `asked` itself
// when one does, or when there are no screens.
QPoint TitleBarOnScreen(QPoint asked, QSize frameSize, int titleBarHeight, const QList<QRect> &screens);

// Puts the window's frame at `at`. A hidden window that was shown before has
// forgotten its frame: told the frame's place, the window system puts the
// frame there when it shows the window again, not its client area.
void MoveFrameTo(class QWidget *window, QPoint at);

// The screens' available areas, as the application sees them now.
QList<QRect> ScreenAreas();
// The frame around a window's client area, as the window system says once
// it framed the window; none before.
QMargins FrameMargins(const class QWidget *window);
// The height of the window's title bar: the frame's top once framed, else the
// style's title bar height; 0 for a window without a border.
int TitleBarHeight(const class QWidget *window);
