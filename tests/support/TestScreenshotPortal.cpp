// A desktop portal with only the Screenshot interface, for the tests' private
// session bus: every shot is a PNG of a fixed picture (a red left half and a
// blue right half, 160 x 120), written to a new file in the folder given as
// the first argument, and handed back as the portal does.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <cstdio>

namespace {

class ScreenshotPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit ScreenshotPortal(QString folder) : folder_(std::move(folder)) {}

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options, const QDBusMessage &call) {
        Q_UNUSED(parentWindow);
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        const bool interactive = options.value(QStringLiteral("interactive")).toBool();
        const QString file = QDir(folder_).filePath(QStringLiteral("portal-shot-%1.png").arg(++shots_));
        QImage picture(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, x < 80 ? 0xffff0000 : 0xff0000ff);
        picture.save(file);
        // The answer follows the call's reply, as a real portal's does; an
        // interactive request is refused, since nobody could answer it.
        QTimer::singleShot(0, this, [path, file, interactive] {
            QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            response << uint(interactive ? 2 : 0)
                     << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(file).toString()}};
            QDBusConnection::sessionBus().send(response);
        });
        return QDBusObjectPath(path);
    }

private:
    QString folder_;
    int shots_ = 0;
};

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: lensora_test_portal <folder for the shots>\n", stderr);
        return 2;
    }
    ScreenshotPortal screenshot(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &screenshot,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "lensora_test_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "TestScreenshotPortal.moc"
