#pragma once
// The virtual cameras' words (testcams/README.md), set by a test. A started
// provider (every back end starts one) reads them again on the event loop:
// these wait until it has, so the list a test reads next is the new one.

#include <QString>
#include <QTemporaryDir>

// Sets LENSORA_TESTCAMS (nullptr: unsets it).
void SetTestCams(const char *words);

// The file LENSORA_TESTCAMS_FILE names, for the life of the object: its
// words take cameras away and bring them back while streams run.
class TestCamsFile {
public:
    TestCamsFile();
    ~TestCamsFile();
    TestCamsFile(const TestCamsFile &) = delete;
    TestCamsFile &operator=(const TestCamsFile &) = delete;

    // Writes `words`; returns once the provider has read them.
    void Write(const QString &words);

private:
    QTemporaryDir dir_;
    QString path_;
};
