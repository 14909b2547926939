/*
 * Asks the desktop portal over the D-Bus session bus for a screenshot and returns it as a QImage.
 * The method call yields just the path of a request object; the picture's URI comes in that
 * object's Response signal, which PortalResponse stores while a nested event loop waits. The
 * subscription is therefore made before the call, on a path worked out in advance, and moved if
 * the portal replies with a different one.
 */
#include "snapshots/PortalScreenshot.h"

#include "base/LensoraError.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";

// Receives the portal request's one Response signal.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    bool received = false;
    // Starts nonzero so that an unanswered request cannot pass for success, which is 0.
    uint code = 2;
    QVariantMap results;
    QEventLoop loop;

public slots:
    void Response(uint responseCode, const QVariantMap &responseResults) {
        received = true;
        code = responseCode;
        results = responseResults;
        loop.quit();
    }
};

// Works out the request path the portal derives from the caller's bus name and handle_token, so
// that it can be listened to before the call.
QString RequestPath(const QDBusConnection &bus, const QString &token) {
    QString sender = bus.baseService().mid(1);   // ":1.42" -> "1_42"
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPortalPath), sender, token);
}

// The slot is matched by its signature text, so it has to stay in step with
// PortalResponse::Response and with the signal's arguments, a uint and a string-to-variant map.
bool ListenTo(QDBusConnection &bus, const QString &path, PortalResponse *receiver) {
    return bus.connect(QLatin1String(kPortalService), path, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), receiver, SLOT(Response(uint, QVariantMap)));
}

// `why` is set inside a sentence that ends in a full stop, so callers pass a lower-case phrase
// without one.
[[noreturn]] void Fail(const QString &why) {
    throw LensoraError(QStringLiteral("The screen could not be read through the desktop portal: %1.").arg(why));
}

bool IsTemporaryCopy(const QString &file) {
    const QString folder = QFileInfo(file).absolutePath();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, and every path starts with that; without the
    // isEmpty test every returned file would count as temporary and be deleted.
    return folder.startsWith(QDir::tempPath()) || (!runtime.isEmpty() && folder.startsWith(runtime));
}

}  // namespace

QImage GrabScreenThroughPortal(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString missing =
        QStringLiteral("the service %1 (package xdg-desktop-portal) is not available").arg(QLatin1String(kPortalService));
    if (!bus.isConnected()) Fail(QStringLiteral("there is no D-Bus session bus, so %1").arg(missing));

    // Listen before asking: the answer may come before the call returns.
    const QString token = QStringLiteral("lensora%1").arg(QRandomGenerator::global()->generate());
    PortalResponse response;
    QString requestPath = RequestPath(bus, token);
    ListenTo(bus, requestPath, &response);

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), false}};
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        const QDBusError::ErrorType type = reply.error().type();
        // These four mean that nobody offers the screenshot interface, so the user is told which
        // package is needed; other errors keep their D-Bus text.
        if (type == QDBusError::ServiceUnknown || type == QDBusError::UnknownObject ||
            type == QDBusError::UnknownInterface || type == QDBusError::UnknownMethod)
            Fail(missing);
        Fail(QStringLiteral("%1 (%2)").arg(reply.error().message(), reply.error().name()));
    }
    // Older portals choose the request's path themselves.
    if (reply.value().path() != requestPath) {
        bus.disconnect(QLatin1String(kPortalService), requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &response, SLOT(Response(uint, QVariantMap)));
        requestPath = reply.value().path();
        ListenTo(bus, requestPath, &response);
    }
    // quit() on a loop that is not yet running has no effect on a later exec(), so an answer
    // already received must skip the wait.
    if (!response.received) {
        // The wait gets its own timeoutMs, counted from here and not from the start of the call.
        // The loop is the timer's context object, so a timer still pending when `response` goes
        // away does not fire.
        QTimer::singleShot(timeoutMs, &response.loop, &QEventLoop::quit);
        response.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!response.received) Fail(QStringLiteral("no answer within %1 seconds").arg(timeoutMs / 1000));
    if (response.code == 1) Fail(QStringLiteral("the shot was refused"));
    if (response.code != 0) Fail(QStringLiteral("the portal could not take the shot"));

    const QUrl uri(response.results.value(QStringLiteral("uri")).toString());
    // Also catches an answer without a "uri" entry, which gives an empty QUrl.
    if (!uri.isLocalFile()) Fail(QStringLiteral("the portal handed back no file (\"%1\")").arg(uri.toString()));
    const QString file = uri.toLocalFile();
    const QImage picture(file);
    // QImage has read the file by now, so it can go. Removing it before the null check keeps an
    // unreadable temporary file from being left behind.
    if (IsTemporaryCopy(file)) QFile::remove(file);
    if (picture.isNull()) Fail(QStringLiteral("\"%1\" is no picture").arg(file));
    return picture;
}

#include "PortalScreenshot.moc"
