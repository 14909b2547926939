#include "app/LensoraApplication.h"

#include "base/LensoraError.h"
#include "app/MessageBoxes.h"
#include "app/RunMode.h"

#include <QFile>
#include <cstdio>
#include <exception>

namespace {
std::function<void(const QString &)> &Presenter() {
    static std::function<void(const QString &)> presenter;
    return presenter;
}

int &ErrorCount() {
    static int count = 0;
    return count;
}

QString TextOf(const std::exception &e) {
    // LensoraError supplies its message through text(); for other exceptions the bytes of what()
    // are read in the local 8-bit encoding.
    if (const auto *own = dynamic_cast<const LensoraError *>(&e)) return own->text();
    return QString::fromLocal8Bit(e.what());
}
}  // namespace

// QApplication keeps the reference to argc, so argc and argv must outlive this object.
LensoraApplication::LensoraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool LensoraApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(TextOf(e));
    } catch (...) {
        ReportError(QStringLiteral("Unknown error"));
    }
    return false;
}

void LensoraApplication::ReportError(const QString &text) {
    std::fprintf(stderr, "Lensora: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    ++ErrorCount();
    if (Presenter()) {
        Presenter()(text);
        return;
    }
    if (CurrentRunMode().unattended) return;
    ShowMessageBox(QMessageBox::Critical, QStringLiteral("Lensora"), text);
}

void LensoraApplication::ReportWrittenFile(const QString &absolutePath) {
    if (!CurrentRunMode().unattended) return;
    std::fprintf(stdout, "%s\n", QFile::encodeName(absolutePath).constData());
    std::fflush(stdout);
}

void LensoraApplication::LogError(const QString &text) {
    std::fprintf(stderr, "Lensora: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int LensoraApplication::ReportedErrorCount() { return ErrorCount(); }

void LensoraApplication::ResetReportedErrorCount() { ErrorCount() = 0; }

void LensoraApplication::SetErrorPresenter(std::function<void(const QString &)> presenter) {
    Presenter() = std::move(presenter);
}

void RunGuarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        LensoraApplication::ReportError(TextOf(e));
    } catch (...) {
        LensoraApplication::ReportError(QStringLiteral("Unknown error"));
    }
}

namespace {
QtMessageHandler qtHandler = nullptr;

void FilterQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("propagateSizeHints")) ||
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (CurrentRunMode().unattended && type != QtFatalMsg) {
        if (type == QtCriticalMsg) {
            std::fprintf(stderr, "Lensora: %s\n", message.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        return;
    }
    if (qtHandler != nullptr) {
        qtHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }
}
}  // namespace

void InstallQtMessageFilter() { qtHandler = qInstallMessageHandler(FilterQtMessage); }
