// Build-time helper: writes the logo scaled to each given square size as
// <folder>/<N>x<N>/apps/<name>.png, the layout of the hicolor icon theme.
// Usage: ScaleIcon <logo.png> <folder> <name> <size>...

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv) {
    // argv[0] counts too, so 5 means three fixed arguments and at least one size.
    if (argc < 5) {
        std::fprintf(stderr, "usage: ScaleIcon <logo.png> <folder> <name> <size>...\n");
        return 2;
    }
    const QString logoPath = QString::fromLocal8Bit(argv[1]);
    const QImage logo(logoPath);
    if (logo.isNull()) {
        std::fprintf(stderr, "cannot read the picture %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        // "48px" fails the conversion and "0" the range test. Bad arguments return 2, read and
        // write failures 1; icons written for earlier sizes stay on disk.
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        // The second arg() fills both %2 marks, so 48 gives <folder>/48x48/apps.
        const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString path = sizeFolder + u'/' + name + QStringLiteral(".png");
        // The result is exactly square: a logo that is not square gets stretched.
        const QImage icon = logo.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // mkpath also succeeds when the folder already exists, so the helper can run again over
        // its own output.
        if (!QDir().mkpath(sizeFolder) || !icon.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
