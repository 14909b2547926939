#include "platform/display/DisplayFence.h"

#include <QGuiApplication>

#if defined(LENSORA_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

// On X11 the mark is a request with a reply (the cheapest one, as XSync
// uses): the server answers requests in order, so its answer tells that the
// requests before it, the flush among them, are handled.
class X11DisplayFence final : public DisplayFence {
public:
    explicit X11DisplayFence(xcb_connection_t *connection) : connection_(connection) {}
    ~X11DisplayFence() override {
        if (mark_) xcb_discard_reply(connection_, *mark_);
    }

    void Mark() override {
        if (mark_) xcb_discard_reply(connection_, *mark_);
        mark_ = xcb_get_input_focus(connection_).sequence;
        xcb_flush(connection_);
    }

    void WaitForMark() override {
        if (!mark_) return;
        // Null when the connection broke: nothing is left to wait for then.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{*mark_}, nullptr));
        mark_.reset();
    }

private:
    xcb_connection_t *connection_;
    std::optional<unsigned int> mark_;
};

}  // namespace

std::unique_ptr<DisplayFence> MakeDisplayFence() {
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    return std::make_unique<X11DisplayFence>(x11->connection());
}

#else

std::unique_ptr<DisplayFence> MakeDisplayFence() { return nullptr; }

#endif
