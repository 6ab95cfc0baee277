/*
 * Checks that TextField picks a delimited field by its zero-based index and gives empty text
 * outside the list.
 */
#include <gtest/gtest.h>

#include "ui/TextMarkup.h"

using namespace orv::ui;

TEST(TextMarkup, TextFields) {
    EXPECT_EQ(TextField("a,b,c", 0, u','), "a");
    EXPECT_EQ(TextField("a,b,c", 2, u','), "c");
    EXPECT_EQ(TextField("a,b,c", 3, u','), "");
    EXPECT_EQ(TextField("a,b,c", -1, u','), "");
    EXPECT_EQ(TextField("", 0, u','), "");
}
