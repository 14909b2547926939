/*
 * Each fixture builds on its base: set-up adds its own state around the base's SetUp, and teardown
 * undoes it only after the windows are destroyed.
 */
#include "support/WindowsFixture.h"

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"
#include "support/TestCams.h"

void WindowsFixture::SetUp() { CreateWindows(); }

void WindowsFixture::TearDown() { DestroyWindows(); }

void RecordingWindowsFixture::SetUp() {
    // Set before the windows exist, so an error raised while they are created is recorded too.
    LensoraApplication::SetErrorPresenter([this](const QString &text) { errors << text; });
    WindowsFixture::SetUp();
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
}

void RecordingWindowsFixture::TearDown() {
    WindowsFixture::TearDown();
    LensoraApplication::SetErrorPresenter({});
}

void ShownWindowsFixture::SetUp() {
    SetTestCams(nullptr);
    RecordingWindowsFixture::SetUp();
    fMain->show();
}

void ShownWindowsFixture::TearDown() {
    RecordingWindowsFixture::TearDown();
    SetTestCams(nullptr);
}
