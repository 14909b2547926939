#pragma once
// Creates the program's three windows for one test and destroys them after.

#include <QStringList>
#include <gtest/gtest.h>

class WindowsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The windows with every setting at its default; what reaches the general
// error handler is recorded in `errors` instead of shown.
class RecordingWindowsFixture : public WindowsFixture {
protected:
    QStringList errors;
    void SetUp() override;
    void TearDown() override;
};

// The same, with the main window shown and the virtual cameras as they are
// listed by default, before and after the test (its words taken back).
class ShownWindowsFixture : public RecordingWindowsFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};
