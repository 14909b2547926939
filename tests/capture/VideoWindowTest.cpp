// The live picture widget: stretch, flips, and presence in grabs.

#include "CaptureTestSupport.h"

#include "video/VideoWindow.h"

#include <QPaintEvent>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

// 2x2: red top-left, green top-right, blue bottom-left, white bottom-right.
QImage CornerFrame() {
    QImage frame(2, 2, QImage::Format_RGB32);
    frame.setPixel(0, 0, kRed);
    frame.setPixel(1, 0, kGreen);
    frame.setPixel(0, 1, kBlue);
    frame.setPixel(1, 1, kWhite);
    return frame;
}

// The centres of the four quarters of a grab, top-left, top-right,
// bottom-left, bottom-right.
std::array<QRgb, 4> Quarters(const QImage &image) {
    const int w = image.width();
    const int h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
            image.pixel(3 * w / 4, 3 * h / 4)};
}

// A widget filled with `colour` (as VideoBox is, in white).
void Fill(QWidget &widget, QColor colour) {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

// Waits until `window` shows on its screen.
bool Exposed(const QWidget &window) {
    return WaitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
}

struct FlipCase {
    int flipMode;
    std::array<QRgb, 4> quarters;
};

void PrintTo(const FlipCase &c, std::ostream *os) { *os << "flip mode " << c.flipMode; }

class VideoWindowFlip : public testing::TestWithParam<FlipCase> {};

// In a grab, and converted into its place in a larger picture (nothing
// around it touched).
TEST_P(VideoWindowFlip, PaintsTheFrameStretchedAndFlipped) {
    VideoWindowWidget video;
    video.resize(8, 6);
    video.SetFlipMode(GetParam().flipMode);
    video.SetFrame(CornerFrame());
    const QImage grabbed = video.grab().toImage();
    ASSERT_EQ(grabbed.size(), QSize(8, 6));
    EXPECT_EQ(Quarters(grabbed), GetParam().quarters);

    QImage target(12, 10, QImage::Format_RGB32);
    target.fill(kBlack);
    video.render(&target, QPoint(2, 2));
    EXPECT_EQ(Quarters(target.copy(2, 2, 8, 6)), GetParam().quarters);
    for (const QPoint outside : {QPoint(1, 1), QPoint(10, 2), QPoint(2, 8), QPoint(10, 8)})
        EXPECT_EQ(target.pixel(outside), kBlack) << outside.x() << "," << outside.y();
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoWindowFlip,
    testing::Values(FlipCase{0, {kRed, kGreen, kBlue, kWhite}},
                    FlipCase{1, {kGreen, kRed, kWhite, kBlue}},   // left to right
                    FlipCase{2, {kBlue, kWhite, kRed, kGreen}},   // upside down
                    FlipCase{3, {kWhite, kBlue, kGreen, kRed}},   // both
                    FlipCase{4, {kRed, kGreen, kBlue, kWhite}},   // other values: as delivered
                    FlipCase{-1, {kRed, kGreen, kBlue, kWhite}}),
    [](const auto &info) {
        return "Mode" + std::string(info.param.flipMode < 0 ? "Minus" : "") +
               std::to_string(std::abs(info.param.flipMode));
    });

TEST(VideoWindow, IsBlackWithoutAFrameAndShowsInItsParentsGrab) {
    QWidget box;  // as VideoBox: white, the picture at its place inside
    box.resize(20, 10);
    Fill(box, Qt::white);
    VideoWindowWidget video(&box);
    video.setGeometry(4, 2, 8, 6);

    QImage grabbed = box.grab().toImage();
    EXPECT_EQ(grabbed.pixel(0, 0), kWhite);
    EXPECT_EQ(grabbed.pixel(5, 3), kBlack);

    video.SetFrame(CornerFrame());
    grabbed = box.grab().toImage();
    EXPECT_EQ(grabbed.pixel(0, 0), kWhite);
    EXPECT_EQ(grabbed.pixel(5, 3), kRed);
    EXPECT_EQ(grabbed.pixel(10, 6), kWhite) << "bottom-right quarter of the picture";

    video.ClearFrame();
    EXPECT_EQ(box.grab().toImage().pixel(5, 3), kBlack);
}

TEST(VideoWindow, ShowsALiveFrameMirrored) {
    RecordingBackend backend;
    backend->RefreshDevices();
    const int camera = backend.IndexOf(QStringLiteral("Virtual Camera 1"));
    ASSERT_NE(camera, -1) << "no virtual cameras";
    backend->Start(camera, 0);
    ASSERT_TRUE(backend.WaitForNextFrame());

    VideoWindowWidget video;
    video.resize(160, 120);
    video.SetFlipMode(1);
    video.SetFrame(backend.lastFrame);
    const QImage grabbed = video.grab().toImage();
    EXPECT_EQ(MarkedCorners(grabbed, IsRed), (std::array<bool, 4>{false, true, false, false}));
}

// Unflipped and whole, a camera frame is converted straight into the pixels
// painted on: right way up, scaled, at its place, nothing around it touched,
// and the same picture as the painter draws in the other cases.
TEST(VideoWindow, ConvertsALiveFrameStraightIntoItsPlace) {
    RecordingBackend backend;
    backend->RefreshDevices();
    const int camera = backend.IndexOf(QStringLiteral("Virtual Camera 1"));
    ASSERT_NE(camera, -1) << "no virtual cameras";
    backend->Start(camera, 0);   // YUY2 640x480
    ASSERT_TRUE(backend.WaitForNextFrame());
    backend->Stop();

    VideoWindowWidget video;
    video.resize(320, 240);
    video.SetFrame(backend.lastVideoFrame);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage target(400, 300, format);
        target.fill(kWhite);
        video.render(&target, QPoint(40, 30));
        const QImage shown = target.copy(40, 30, 320, 240).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(MarkedCorners(shown, IsRed), kTopLeftOnly) << format;
        for (const QPoint outside : {QPoint(39, 29), QPoint(360, 270), QPoint(39, 150), QPoint(200, 270)})
            EXPECT_EQ(target.pixel(outside), kWhite) << format << " at " << outside.x() << "," << outside.y();
        EXPECT_EQ(target.pixel(40, 30) >> 24, 0xffu) << "opaque";

        // The painter's way: the frame's picture drawn stretched.
        const QImage drawn = backend.lastFrame.scaled(320, 240);
        int differing = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (qAbs(qGreen(shown.pixel(x, y)) - qGreen(drawn.pixel(x, y))) > 8) ++differing;
        EXPECT_LT(differing, 320 * 240 / 50) << format;
    }
}

// Frame pixels that count their conversions.
class CountedPixels final : public FramePixels {
public:
    explicit CountedPixels(int *conversions) : conversions_(conversions) {}
    QSize Size() const override { return {64, 48}; }
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &) const override {
        ++*conversions_;
        QImage(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32).fill(kGreen);
    }

private:
    int *conversions_;
};

// Minimized or hidden, the window converts no frame; shown again, it paints
// the newest one at once.
TEST(VideoWindow, ConvertsNothingWhileNobodySeesIt) {
    QWidget window;
    window.resize(64, 48);
    auto *video = new VideoWindowWidget(&window);
    video->resize(64, 48);
    QList<QSize> reported;
    video->OnSeenSizeChanged([&](QSize seen) { reported << seen; });
    window.show();
    ASSERT_TRUE(Exposed(window));
    ASSERT_TRUE(WaitUntil([&] { return reported.size() == 1; }));
    int conversions = 0;
    auto frame = [&] { return VideoFrame(std::make_shared<CountedPixels>(&conversions)); };
    video->SetFrame(frame());
    EXPECT_EQ(video->SeenSize(), QSize(64, 48));
    ASSERT_TRUE(WaitUntil([&] { return conversions > 0; }));

    for (const bool minimize : {true, false}) {
        SCOPED_TRACE(minimize ? "minimized" : "hidden");
        if (minimize) {
            window.showMinimized();
        } else {
            window.hide();
        }
        DrainEvents();
        EXPECT_TRUE(video->SeenSize().isEmpty());
        const int before = conversions;
        for (int i = 0; i < 5; ++i) {
            video->SetFrame(frame());
            DrainEvents();
        }
        EXPECT_EQ(conversions, before);

        const qint64 newest = video->Frame().cacheKey();
        window.showNormal();
        ASSERT_TRUE(WaitUntil([&] { return conversions > before; }));
        EXPECT_EQ(video->Frame().cacheKey(), newest);
        EXPECT_EQ(video->grab().toImage().pixel(10, 10), kGreen);
    }
    // Told once seen, and at each change: whoever prepares frames knows when
    // nobody looks.
    EXPECT_EQ(reported, (QList<QSize>{QSize(64, 48), QSize(), QSize(64, 48), QSize(), QSize(64, 48)}));
}

// A parent that notes which parts of it were painted.
class PaintNotingBox : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override { painted += event->region(); }
};

// A new frame of a picture that spans its window but for a border repaints
// the border beside it too, so that the window sends whole rows (which X
// servers drawing into memory copy fastest); a picture with more beside it
// repaints only itself.
TEST(VideoWindow, ANewFrameRepaintsItsRowsWholeWhenOnlyABorderIsBeside) {
    struct Case {
        int boxWidth;
        QRegion besidePainted;
    };
    for (const Case &c : {Case{322, QRegion(0, 1, 1, 240) + QRegion(321, 1, 1, 240)}, Case{400, QRegion()}}) {
        SCOPED_TRACE(c.boxWidth);
        PaintNotingBox box;
        box.resize(c.boxWidth, 242);
        auto *video = new VideoWindowWidget(&box);
        video->setGeometry(1, 1, 320, 240);
        box.show();
        ASSERT_TRUE(Exposed(box));
        int conversions = 0;
        auto frame = [&] { return VideoFrame(std::make_shared<CountedPixels>(&conversions)); };
        video->SetFrame(frame());
        ASSERT_TRUE(WaitUntil([&] { return conversions > 0; }));
        DrainEvents();

        box.painted = QRegion();
        const int before = conversions;
        video->SetFrame(frame());
        ASSERT_TRUE(WaitUntil([&] { return conversions > before; }));
        EXPECT_EQ(box.painted, c.besidePainted);
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What the X server shows of `part` of `widget`'s window (not what Qt holds).
QImage OnScreen(const QWidget &widget, const QRect &part) {
    const QWidget *top = widget.window();
    const QRect inTop = part.translated(widget.mapTo(top, QPoint(0, 0)));
    return top->screen()->grabWindow(top->winId(), inTop.x(), inTop.y(), inTop.width(), inTop.height()).toImage();
}

// A white box, as VideoBox, with the picture at `geometry` inside, shown.
struct ShownVideo {
    explicit ShownVideo(QSize boxSize, const QRect &geometry) {
        box.resize(boxSize);
        Fill(box, Qt::white);
        video = new VideoWindowWidget(&box);
        video->setGeometry(geometry);
        box.show();
    }

    QWidget box;
    VideoWindowWidget *video;
};

// On a real X server: where frames are written into the window's backing
// store and flushed without a paint.
class X11VideoWindow : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("LENSORA_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs the private X server of tests/support/with_window_manager.sh";
    }
};

// A new frame is on the screen as soon as SetFrame returns, with no paint,
// the border beside it untouched; when part of the window is covered and
// uncovered, what Qt flushes from its backing store there is that newest
// frame, not the one painted last.
TEST_F(X11VideoWindow, ANewFrameIsOnScreenAtOnceUnpaintedAndStaysThroughAnExpose) {
    ShownVideo shown(QSize(322, 242), QRect(1, 1, 320, 240));
    ASSERT_TRUE(Exposed(shown.box));
    VideoWindowWidget &video = *shown.video;
    video.SetFrame(CornerFrame());
    const std::array upright{kRed, kGreen, kBlue, kWhite};
    ASSERT_TRUE(WaitUntil([&] { return Quarters(OnScreen(video, video.rect())) == upright; }));
    DrainEvents();

    PaintCounter counter(&video);
    const QImage turned = CornerFrame().mirrored(true, true);
    video.SetFrame(turned);
    EXPECT_EQ(Quarters(OnScreen(video, video.rect())), (std::array{kWhite, kBlue, kGreen, kRed}));
    const QImage border = OnScreen(shown.box, QRect(0, 0, 322, 242));
    for (const QPoint at : {QPoint(0, 120), QPoint(321, 120), QPoint(160, 0), QPoint(160, 241)})
        EXPECT_EQ(border.pixel(at), kWhite) << at.x() << "," << at.y();
    DrainEvents();
    EXPECT_EQ(counter.paints, 0);

    // A window over the picture's left half, then gone: the X server asks
    // the window to draw that part again.
    QWidget cover(nullptr, Qt::ToolTip);
    cover.setGeometry(QRect(video.mapToGlobal(QPoint(0, 0)), QSize(160, 240)));
    Fill(cover, Qt::black);
    cover.show();
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(video, QRect(40, 60, 1, 1)).pixel(0, 0) == kBlack; }));
    cover.hide();
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(video, QRect(40, 60, 1, 1)).pixel(0, 0) != kBlack; }));
    EXPECT_EQ(Quarters(OnScreen(video, video.rect())), (std::array{kWhite, kBlue, kGreen, kRed}));
    EXPECT_EQ(counter.paints, 0) << "the part uncovered came from the backing store, not from a paint";
}

// Flipped, or larger than its box (the part inside it shows), the picture
// goes to the screen unpainted too.
TEST_F(X11VideoWindow, FlippedOrLargerThanItsBoxTheRightPartShowsUnpainted) {
    struct Case {
        const char *name;
        int flipMode;
        QRect geometry;            // in a 322x242 box
        std::array<QRgb, 4> seen;  // quarters of the part of the box it covers
    };
    for (const Case &c : {Case{"mirrored", 1, QRect(1, 1, 320, 240), {kGreen, kRed, kWhite, kBlue}},
                          Case{"upside down", 2, QRect(1, 1, 320, 240), {kBlue, kWhite, kRed, kGreen}},
                          Case{"larger", 0, QRect(0, 0, 644, 484), {kRed, kRed, kRed, kRed}},
                          Case{"larger, mirrored", 1, QRect(0, 0, 644, 484), {kGreen, kGreen, kGreen, kGreen}},
                          Case{"larger, both", 3, QRect(0, 0, 644, 484), {kWhite, kWhite, kWhite, kWhite}}}) {
        SCOPED_TRACE(c.name);
        ShownVideo shown(QSize(322, 242), c.geometry);
        ASSERT_TRUE(Exposed(shown.box));
        VideoWindowWidget &video = *shown.video;
        video.SetFlipMode(c.flipMode);
        video.SetFrame(CornerFrame().mirrored(true, true));
        DrainEvents();
        PaintCounter counter(&video);
        video.SetFrame(CornerFrame());
        const QRect part = c.geometry & QRect(0, 0, 322, 242);
        EXPECT_EQ(Quarters(OnScreen(shown.box, part)), c.seen);
        DrainEvents();
        EXPECT_EQ(counter.paints, 0);
    }
}

}  // namespace
