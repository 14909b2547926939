#pragma once
// Creates the program's three windows for one test and destroys them after.

#include <gtest/gtest.h>

class WindowsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
