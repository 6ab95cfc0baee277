/*
 * Starts GoogleTest and returns its result, without creating a QApplication.
 */
#include <gtest/gtest.h>

#include "common/SanitizerDefaults.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
