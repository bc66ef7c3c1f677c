// Test runner: GoogleTest inside a Qt application object (the database
// drivers and the screens need one).
#include <gtest/gtest.h>

#ifdef BALCORA_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
