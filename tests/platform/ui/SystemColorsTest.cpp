// The platform's system colours by the names colour sets use.
#include "platform/ui/SystemColors.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(SystemColors, ReferencesByName) {
  // Every family resolves, named as colour sets name them or without the "Color" ending.
  for (const char* reference :
       {"labelColor", "secondaryLabelColor", "tertiaryLabelColor", "quaternaryLabelColor", "placeholderTextColor",
        "linkColor", "separatorColor", "opaqueSeparatorColor", "systemFillColor", "secondarySystemFillColor",
        "tertiarySystemFillColor", "quaternarySystemFillColor", "systemBackgroundColor",
        "secondarySystemBackgroundColor", "tertiarySystemBackgroundColor", "systemGroupedBackgroundColor",
        "secondarySystemGroupedBackgroundColor", "tertiarySystemGroupedBackgroundColor", "systemRedColor",
        "systemOrangeColor", "systemYellowColor", "systemGreenColor", "systemMintColor", "systemTealColor",
        "systemCyanColor", "systemBlueColor", "systemIndigoColor", "systemPurpleColor", "systemPinkColor",
        "systemBrownColor", "systemGrayColor", "systemGray2Color", "systemGray3Color", "systemGray4Color",
        "systemGray5Color", "systemGray6Color", "systemBlue"}) {
    SCOPED_TRACE(reference);
    auto c = systemColor(reference);
    ASSERT_TRUE(c);
    for (const RGBA& v : {c->first, c->second}) {
      for (double x : {v.red, v.green, v.blue, v.alpha}) {
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, 1.0);
      }
    }
  }
  for (const char* unknown : {"fancyNewColor", "Color", "", "systemgreenColor", "labelColorColor"}) {
    EXPECT_FALSE(systemColor(unknown)) << unknown;
  }
  // Text and backgrounds swap between the appearances; separators and fills let what is under
  // them show through.
  EXPECT_EQ(systemColor("labelColor")->first, (RGBA{0, 0, 0, 1}));
  EXPECT_EQ(systemColor("labelColor")->second, (RGBA{1, 1, 1, 1}));
  EXPECT_EQ(systemColor("systemBackgroundColor")->first, (RGBA{1, 1, 1, 1}));
  EXPECT_EQ(systemColor("systemBackgroundColor")->second, (RGBA{0, 0, 0, 1}));
  for (const char* translucent : {"separatorColor", "systemFillColor", "secondaryLabelColor"}) {
    EXPECT_LT(systemColor(translucent)->first.alpha, 1.0) << translucent;
    EXPECT_LT(systemColor(translucent)->second.alpha, 1.0) << translucent;
  }
}
