// main() of every test program: a QApplication on the offscreen platform,
// then GoogleTest.

#include "app/LensoraApplication.h"

#include <gmock/gmock.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
    LensoraApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
