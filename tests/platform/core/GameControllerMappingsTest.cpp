/*
 * Feeds controller mapping lines to the loader, from a string and from a file, and checks its
 * counts of added and refused lines. It then asks SDL itself for the mapping of a GUID, so a line
 * counts as added only if SDL really knows it.
 */
#include "platform/core/GameControllerMappings.h"

#include <SDL.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using platform::GameControllerMappings;

namespace {

constexpr const char* kGuid = "03000000de2800000112000001000000";

class GameControllerMappingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    // Gives an empty string when SDL has no mapping for the GUID. SDL allocates the text, so it is
    // copied before being freed.
    static std::string mappingOf(const char* guid) {
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
        const std::string text = mapping ? mapping : "";
        SDL_free(mapping);
        return text;
    }
};

TEST_F(GameControllerMappingsTest, TakesThisPlatformsLinesAndRefusesWhatIsNoMapping) {
    // Added are the Linux line, despite its carriage return, and the last one, which names no
    // platform and has no line end. Refused are the line without fields, the name with a control
    // character and the line of over 5000 characters. The comment, the blank line and the Windows
    // line count as neither.
    const std::string text =
        std::string("# a comment\n\n") + kGuid + ",Test Pad,a:b0,b:b1,x:b2,y:b3,platform:Linux,\r\n" +
        "03000000aaaa00000000000000000000,Other Pad,a:b0,platform:Windows,\n" + "this is no mapping\n" +
        "03000000bbbb00000000000000000000,Tab\x01Pad,a:b0,\n" + "03000000cccc00000000000000000000,Long," +
        std::string(5000, 'a') + ":b0,\n" + "03000000dddd00000000000000000000,Plain Pad,a:b0,b:b1";
    const GameControllerMappings::Result result = GameControllerMappings::addFromText(text, "test");
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.refused, 3);
    EXPECT_NE(mappingOf(kGuid).find("Test Pad,a:b0,b:b1,x:b2,y:b3"), std::string::npos) << mappingOf(kGuid);
    EXPECT_EQ(mappingOf("03000000aaaa00000000000000000000"), "") << "another platform's line is passed over";
    EXPECT_NE(mappingOf("03000000dddd00000000000000000000"), "");
}

TEST_F(GameControllerMappingsTest, AFileIsReadWholeAndAMissingOneSaysNothing) {
    EXPECT_EQ(GameControllerMappings::addFromFile("/nonexistent/gamecontrollerdb.txt").added, 0);
    const std::string dir = ::testing::TempDir();
    EXPECT_EQ(GameControllerMappings::addFromFile(dir).added, 0) << "a folder is no file";

    const std::string path = dir + "/gamecontrollerdb.txt";
    {
        // The inner scope closes the stream, so the whole content is on disk before the loader
        // opens it.
        std::ofstream file(path, std::ios::binary);
        file << "03000000eeee00000000000000000000,File Pad,a:b0,platform:Linux,\n\xff\xfe garbage\n";
    }
    const GameControllerMappings::Result result = GameControllerMappings::addFromFile(path);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.refused, 1);
    EXPECT_NE(mappingOf("03000000eeee00000000000000000000"), "");
    std::filesystem::remove(path);
}

} // namespace
