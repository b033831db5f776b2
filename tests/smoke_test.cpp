/*
 * The fourth argument takes the top byte, the first three follow downwards.
 */
#include <gtest/gtest.h>

#include "media/compose.h"

TEST(PackColor, PlacesEachByte) { EXPECT_EQ(PackColor(1, 2, 3, 4), 0x04010203u); }
