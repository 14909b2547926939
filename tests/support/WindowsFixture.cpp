#include "support/WindowsFixture.h"

#include "app/AppWindows.h"

void WindowsFixture::SetUp() { CreateWindows(); }

void WindowsFixture::TearDown() { DestroyWindows(); }
