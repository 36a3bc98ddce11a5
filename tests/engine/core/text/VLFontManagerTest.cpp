#include "engine/core/text/VLFontManager.h"

#include <gtest/gtest.h>

namespace {

// The system's bold font is asked for by a fontconfig pattern; a family name alone gives the regular face.
TEST(VLFontManagerTest, APatternWithAColonAsksForAStyle) {
    VLFontManager* fonts = VLFontManager::sharedFontManager();
    const auto regular = fonts->fileForName("sans-serif");
    const auto bold = fonts->fileForName("sans-serif:bold");
    ASSERT_TRUE(regular && bold) << "fonts-dejavu-core is installed";
    EXPECT_NE(bold->path, regular->path);
    EXPECT_NE(bold->path.find("Bold"), std::string::npos) << bold->path;
    EXPECT_EQ(bold->path, fonts->fileForName("DejaVu Sans:weight=bold")->path);
}

} // namespace
