#include <gtest/gtest.h>

#include "media/compose.h"

// PackColor uses only the low 8 bits of each argument.
TEST(PackColor, PlacesEachByteAndDropsHigherBits) {
    EXPECT_EQ(PackColor(1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(PackColor(0x1FF, -1, 0x100, 0x180), 0x80FFFF00u);
}
