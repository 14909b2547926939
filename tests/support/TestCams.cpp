/*
 * Changes the virtual cameras' words through environment variables or a control file, then holds
 * the test until a started provider reports the same words. Each change is made first and awaited
 * second, because the wait compares the provider's words with what the environment and file say at
 * that moment.
 */
#include "support/TestCams.h"

#include "capture/CaptureTestSupport.h"

#include <QFile>
#include <gst/gst.h>

#include <cstdio>

namespace {

QString ProviderWords() {
    GstDeviceProvider *provider = gst_device_provider_factory_get_by_name("lensoratestcamprovider");
    if (provider == nullptr) return QString();
    QString words;
    if (gst_device_provider_is_started(provider)) {
        gchar *text = nullptr;
        g_object_get(provider, "words", &text, nullptr);
        words = QString::fromUtf8(text != nullptr ? text : "");
        g_free(text);
    }
    gst_object_unref(provider);
    return words;
}

// The initialization check comes first, so a test that never starts GStreamer can set words
// without touching its registry.
bool ProviderStarted() {
    if (!gst_is_initialized()) return false;
    GstDeviceProvider *provider = gst_device_provider_factory_get_by_name("lensoratestcamprovider");
    if (provider == nullptr) return false;
    const bool started = gst_device_provider_is_started(provider);
    gst_object_unref(provider);
    return started;
}

// The words as the provider reads them: the variable, then the file.
QString ExpectedWords() {
    // A missing file counts as empty, but the newline stays: "a" with no file gives "a\n", with
    // "b" in the file "a\nb".
    QString file;
    const QString path = qEnvironmentVariable("LENSORA_TESTCAMS_FILE");
    QFile control(path);
    if (!path.isEmpty() && control.open(QIODevice::ReadOnly)) file = QString::fromUtf8(control.readAll());
    return qEnvironmentVariable("LENSORA_TESTCAMS") + u'\n' + file;
}

void AwaitProvider() {
    if (!ProviderStarted()) return;   // probed: it reads them at the next reading
    const QString expected = ExpectedWords();
    // Handles events itself: after a window closed (QCoreApplication::exit)
    // a new event loop would return at once.
    const QDeadlineTimer deadline(5000);
    while (ProviderWords() != expected) {
        // After 5 s the failure is recorded without throwing, so the caller carries on.
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "the virtual cameras did not follow";
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace

void SetTestCams(const char *words) {
    if (words == nullptr) {
        qunsetenv("LENSORA_TESTCAMS");
    } else {
        qputenv("LENSORA_TESTCAMS", words);
    }
    AwaitProvider();
}

TestCamsFile::TestCamsFile() : path_(dir_.filePath(QStringLiteral("testcams"))) {
    qputenv("LENSORA_TESTCAMS_FILE", QFile::encodeName(path_));
}

// The file goes while the variable still names it; dir_ outlives this body and removes the folder
// afterwards.
TestCamsFile::~TestCamsFile() {
    QFile::remove(path_);
    AwaitProvider();
    qunsetenv("LENSORA_TESTCAMS_FILE");
    AwaitProvider();
}

void TestCamsFile::Write(const QString &words) {
    QFile control(path_ + QStringLiteral(".new"));
    ASSERT_TRUE(control.open(QIODevice::WriteOnly) && control.write(words.toUtf8()) == words.toUtf8().size());
    // Closing flushes the buffered words, which must be on file before the rename puts them under
    // the watched name.
    control.close();
    // Whole or not at all: the provider reads it at any moment.
    ASSERT_EQ(std::rename(QFile::encodeName(control.fileName()).constData(), QFile::encodeName(path_).constData()), 0);
    AwaitProvider();
}
