/*
 * Checks that command-line arguments are parsed into launch options, with a value given either as
 * the next argument or after an equals sign, and that bad input is refused with a message.
 */
#include "app/shell/LaunchOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchOptionsTest, AcceptsEveryOptionInBothSpellings) {
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(LaunchOptions::parse({"--frames", "120", "--screenshot=shot.png", "--device", "tablet"},
                                     options, error))
        << error;
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.device.kind, platform::DeviceProfile::Kind::Tablet);
    EXPECT_EQ(options.device.widthPixels(), 1024);

    ASSERT_TRUE(LaunchOptions::parse({"--device=retina4"}, options, error));
    EXPECT_EQ(options.device.widthPixels(), 1136);
    EXPECT_EQ(options.device.heightPixels(), 640);
    EXPECT_EQ(options.frames, 0) << "a new parse starts from the defaults";
}

TEST(LaunchOptionsTest, RefusesBadArgumentsWithAMessage) {
    // A frame count must be a whole positive number, so 0, -3 and 12x are refused, as are missing
    // or empty values, unknown devices, unknown options and stray words.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},          {"--frames", "0"}, {"--frames", "-3"}, {"--frames", "12x"}, {"--frames="},
        {"--device", "watch"}, {"--screenshot="}, {"--fullscreen"},   {"stray"},
    };
    for (const auto& args : cases) {
        LaunchOptions options;
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

} // namespace
