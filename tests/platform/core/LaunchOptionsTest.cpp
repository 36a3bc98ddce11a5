/*
 * Parses command lines into LaunchOptions and plays the scripted input they describe into SDL's
 * event queue. Parsing checks each value and collects clicks, keys, drags and texts in
 * options.input, and play(frame) then pushes the events that belong to that frame, so a caller has
 * to go through the frames one by one. Options that belong to a single program are passed in as
 * extras with their own handlers. The tests that play input start SDL's event subsystem and flush
 * the queue first, because that queue is shared by the whole process.
 */
#include "platform/core/LaunchOptions.h"

#include <SDL.h>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>

using platform::LaunchOptions;
using platform::ScriptedInput;

namespace {

TEST(LaunchOptionsTest, ReadsTheSharedOptionsInBothSpellingsAndKeepsTheOtherWords) {
    LaunchOptions options;
    std::string error;
    // An option takes its value from the next word or from after the equals sign. --stats takes
    // none, so the x behind it stays a free word and joins title in arguments.
    ASSERT_TRUE(
        LaunchOptions::parse({"title", "--frames", "120", "--screenshot=shot.png", "--device", "tablet",
                              "--seed=42", "--click", "480,320@60", "--click=0,0@0", "--stats", "x"},
                             options, error))
        << error;
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.device.kind, platform::DeviceProfile::Kind::Tablet);
    EXPECT_TRUE(options.deviceGiven);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_TRUE(options.stats);
    // Clicks are kept in the order given, not sorted by frame: the one for frame 60 comes before
    // the one for frame 0.
    ASSERT_EQ(options.input.clicks().size(), 2u);
    EXPECT_EQ(options.input.clicks()[0].x, 480);
    EXPECT_EQ(options.input.clicks()[0].y, 320);
    EXPECT_EQ(options.input.clicks()[0].frame, 60);
    EXPECT_EQ(options.input.clicks()[1].frame, 0);
    EXPECT_EQ(options.arguments, (std::vector<std::string>{"title", "x"}));

    ASSERT_TRUE(LaunchOptions::parse({"--device=retina4"}, options, error));
    EXPECT_EQ(options.device.widthPixels(), 1136);
    EXPECT_EQ(options.frames, 0) << "a new parse starts from the defaults";
    // The seed is optional, so none given can be told apart from a seed of 0.
    EXPECT_FALSE(options.seed);
    EXPECT_TRUE(options.input.empty());

    // A screenshot goes into a folder that is there; a missing one is said before the run.
    const std::string inFolder = (std::filesystem::temp_directory_path() / "shot.png").string();
    // Only the folder has to exist, not the picture. When it is missing, parsing refuses and does
    // not create it.
    ASSERT_TRUE(LaunchOptions::parse({"--screenshot", inFolder}, options, error)) << error;
    EXPECT_EQ(options.screenshot, inFolder);
    EXPECT_FALSE(LaunchOptions::parse({"--screenshot", "/nonexistent/shots/last.png"}, options, error));
    EXPECT_NE(error.find("no folder '/nonexistent/shots'"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/shots"));
}

TEST(LaunchOptionsTest, RefusesBadArgumentsWithAMessage) {
    // Numbers must fill the whole word, without sign, blank, hex prefix or trailing text. Ranges
    // count too: 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit seed can
    // hold. A frame count of 0 is refused when given, although 0 is the value when the option is
    // left out.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "+3"},
        {"--frames", "12x"},
        {"--frames="},
        {"--frames", "99999999999999999999999"},
        {"--device", "watch"},
        {"--device="},
        {"--screenshot="},
        {"--screenshot=/etc/passwd/last.png"}, // a file, not a folder
        {"--fullscreen"},
        {"-x"},
        {"--stats=yes"},
        {"--seed"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--seed", "0x10"},
        {"--seed", " 7"},
        {"--click", "10,20"},
        {"--click", "10@20"},
        {"--click", "10,20@"},
        {"--click", "@5"},
        {"--click", "-1,2@3"},
        {"--click", "1,2@-3"},
        {"--click", "1,,2@3"},
        {"--click", "1,2@3@4"},
        {"--click", "1,2@3 "},
        {"--click", "99999999999,2@3"},
        {"--click", "1@2,3"},
        {"--press"},
        {"--press", "Return"},
        {"--press", "@5"},
        {"--press", "Return@"},
        {"--press", "Return@-1"},
        {"--press", "Nokey@5"},
        {"--release", "Up@five"},
    };
    for (const auto& args : cases) {
        LaunchOptions options;
        std::string error;
        EXPECT_FALSE(LaunchOptions::parse(args, options, error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
}

TEST(LaunchOptionsTest, ExtrasAreAProgramsOwnFlagsAndValuedOptions) {
    bool list = false;
    std::string size;
    // An extra with an empty second field is a flag, and one with text there takes a value and
    // shows that text in the usage. The handler returns whether it accepts; the flag's handler
    // assigns and returns true in one expression. Both write to the locals above by reference.
    const std::array<LaunchOptions::Extra, 2> extras{{
        {"--list", "", "name the scenes", [&](const std::string&, std::string&) { return list = true; }},
        {"--sprite", "WxH", "sprite size",
         [&](const std::string& value, std::string& error) {
             // A handler that returns false sets the message itself, and parse() hands it on
             // unchanged.
             if (value.find('x') == std::string::npos) {
                 error = "--sprite wants WxH";
                 return false;
             }
             size = value;
             return true;
         }},
    }};
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(LaunchOptions::parse({"--list", "--sprite=2x2", "--frames", "3"}, options, error, extras))
        << error;
    EXPECT_TRUE(list);
    EXPECT_EQ(size, "2x2");
    EXPECT_EQ(options.frames, 3);

    EXPECT_FALSE(LaunchOptions::parse({"--sprite", "22"}, options, error, extras));
    EXPECT_EQ(error, "--sprite wants WxH") << "the extra's own words";
    EXPECT_FALSE(LaunchOptions::parse({"--sprite"}, options, error, extras));
    EXPECT_FALSE(LaunchOptions::parse({"--list=all"}, options, error, extras)) << "a flag takes no value";
    EXPECT_FALSE(LaunchOptions::parse({"--list"}, options, error)) << "extras belong to one program";

    const std::string usage = LaunchOptions::usage("usage: demo", extras);
    EXPECT_NE(usage.find("--sprite WxH"), std::string::npos);
    EXPECT_NE(usage.find("--seed N"), std::string::npos);
}

TEST(LaunchOptionsTest, KeysAreReadBySDLsNamesAndPushedBeforeTheirFrames) {
    LaunchOptions options;
    std::string error;
    ASSERT_TRUE(LaunchOptions::parse(
        {"--press", "Return@60", "--release=Return@61", "--press", "Left Shift@2", "--press", "A@3"}, options,
        error))
        << error;
    const auto& keys = options.input.keys();
    ASSERT_EQ(keys.size(), 4u);
    // Keys keep the order of the command line across --press and --release, so a press and its
    // release are two separate entries and nothing pairs them up.
    EXPECT_EQ(keys[0].keycode, SDLK_RETURN);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[0].frame, 60);
    EXPECT_EQ(keys[1].keycode, SDLK_RETURN);
    EXPECT_FALSE(keys[1].down);
    EXPECT_EQ(keys[2].keycode, SDLK_LSHIFT);
    EXPECT_EQ(keys[3].keycode, SDLK_a) << "a letter is its own key, in either case";

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Starting SDL can queue events of its own, which would upset the exact counts below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Frame 59 pushes nothing, although the keys for frames 2 and 3 were never played: play() does
    // not catch up on frames that were left out.
    options.input.play(59);
    SDL_Event event;
    EXPECT_EQ(SDL_PollEvent(&event), 0);
    options.input.play(60);
    ASSERT_EQ(SDL_PollEvent(&event), 1);
    EXPECT_EQ(event.type, SDL_KEYDOWN);
    EXPECT_EQ(event.key.keysym.sym, SDLK_RETURN);
    EXPECT_EQ(event.key.repeat, 0);
    EXPECT_EQ(SDL_PollEvent(&event), 0) << "Return types no text";
    options.input.play(61);
    ASSERT_EQ(SDL_PollEvent(&event), 1);
    EXPECT_EQ(event.type, SDL_KEYUP);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(LaunchOptionsTest, ModifierKeysAlsoTakeTheirShortNamesInAnyCase) {
    const struct {
        const char* text;
        SDL_Keycode key;
    } cases[] = {
        {"LCtrl@30", SDLK_LCTRL},   {"lctrl@30", SDLK_LCTRL},     {"RCTRL@30", SDLK_RCTRL},
        {"LShift@30", SDLK_LSHIFT}, {"rShift@30", SDLK_RSHIFT},   {"LAlt@30", SDLK_LALT},
        {"ralt@30", SDLK_RALT},     {"Left Ctrl@30", SDLK_LCTRL}, {"right alt@30", SDLK_RALT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = LaunchOptions::parseKey(c.text, true);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->keycode, c.key);
        EXPECT_EQ(key->frame, 30);
    }
    // Only the whole short name counts.
    for (const char* text : {"LCtr@30", "LCtrlX@30", "L Ctrl@30", "Ctrl@30", "@30"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LaunchOptions::parseKey(text, true));
    }
    LaunchOptions options;
    std::string error;
    EXPECT_FALSE(LaunchOptions::parse({"--press", "LCtr@30"}, options, error));
    // The message for an unknown key names the short forms, so a near miss such as LCtr shows what
    // would have worked.
    EXPECT_NE(error.find("LCtrl"), std::string::npos) << error;
    EXPECT_NE(LaunchOptions::usage("wakeloop-lab", {}).find("LCtrl, RCtrl, LShift, RShift, LAlt, RAlt"),
              std::string::npos);
}

TEST(LaunchOptionsTest, ScriptedClicksArePushedAsButtonEventsBeforeTheirFrames) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ScriptedInput input;
    input.addClick({12, 34, 5});
    // Empties the queue but returns only the button events, so anything else that SDL queues does
    // not disturb the counts.
    const auto drain = [] {
        std::vector<SDL_Event> events;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                events.push_back(event);
        return events;
    };
    input.play(4);
    EXPECT_TRUE(drain().empty());
    input.play(5);
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(events[0].button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(events[0].button.x, 12);
    EXPECT_EQ(events[0].button.y, 34);
    // A click given for frame 5 is pressed before frame 5 and released before frame 6, so the
    // button is held for one frame. Stopping after the frame of the click would leave it down.
    input.play(6);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_MOUSEBUTTONUP);
    input.play(7);
    EXPECT_TRUE(drain().empty());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A drag is a program's own option (the game takes none): pressed at F1, moved evenly before every frame
// up to F2, released at F2.
TEST(LaunchOptionsTest, DragsAreSwipesInEvenStepsForTheProgramsThatTakeThem) {
    LaunchOptions options;
    std::string error;
    // The option is built from the same options object that is parsed into, because its handler
    // stores the drag in that object's input.
    const std::array<LaunchOptions::Extra, 1> extras{{LaunchOptions::dragOption(options)}};
    ASSERT_TRUE(
        LaunchOptions::parse({"--drag", "600,320:280,300@10-14", "--frames=60"}, options, error, extras))
        << error;
    ASSERT_EQ(options.input.drags().size(), 1u);
    EXPECT_FALSE(options.input.empty());
    // The drag is copied, because the parses below start options from its defaults again.
    const ScriptedInput::Drag drag = options.input.drags()[0];
    EXPECT_EQ(drag.fromX, 600);
    EXPECT_EQ(drag.toY, 300);
    EXPECT_EQ(drag.fromFrame, 10);
    EXPECT_EQ(drag.toFrame, 14);
    EXPECT_FALSE(LaunchOptions::parse({"--drag", "600,320:280,300@10-14"}, options, error))
        << "not the game's";

    // The end frame must come after the start frame: 20-10 runs backwards and 10-10 leaves no
    // frame to move in. The others lack a part, have one too many, or hold something that is not a
    // plain number.
    for (const char* bad :
         {"600,320:280,320@20-10", "600,320:280,320@10-10", "600,320:280,320@10", "600,320@10-20",
          "600,320:280@10-20", "-1,0:0,0@1-2", "1,2:3,4@1-2-3", "1,2:3,4@a-2", ":@-", ""}) {
        EXPECT_FALSE(LaunchOptions::parse({"--drag", bad}, options, error, extras)) << bad;
        EXPECT_NE(error.find("--drag needs"), std::string::npos) << bad;
    }

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ScriptedInput input;
    input.addDrag(drag);
    std::vector<std::string> seen;
    // Frames 9 and 15 lie just outside the drag and must add nothing.
    for (long frame = 9; frame <= 15; ++frame) {
        input.play(frame);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
                seen.push_back((event.type == SDL_MOUSEBUTTONDOWN ? "down " : "up ") +
                               std::to_string(event.button.x) + "," + std::to_string(event.button.y));
            else if (event.type == SDL_MOUSEMOTION)
                seen.push_back("move " + std::to_string(event.motion.x) + "," +
                               std::to_string(event.motion.y));
        }
    }
    // Four frames cover -320 in x and -20 in y, so each step is -80 and -5: from 600,320 to
    // 520,315 at frame 11 and so on to 280,300 at frame 14. The release follows the last move in
    // that same frame, at the end point.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 600,320", "move 520,315", "move 440,310", "move 360,305",
                                              "move 280,300", "up 280,300"}));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(LaunchOptionsTest, TextIsTypedAsCommittedTextCutBetweenCharacters) {
    LaunchOptions options;
    std::string error;
    const std::array<LaunchOptions::Extra, 1> extras{{LaunchOptions::textOption(options)}};
    // Thirty bytes of letters, then characters of two bytes: one event holds 31 bytes at most.
    const std::string long_ = std::string(30, 'a') + "\xC3\xA9\xC3\xA9x";
    ASSERT_TRUE(LaunchOptions::parse({"--text", "Nadia@260", "--text=a@b@3", "--text", long_ + "@4"}, options,
                                     error, extras))
        << error;
    ASSERT_EQ(options.input.texts().size(), 3u);
    EXPECT_EQ(options.input.texts()[0].text, "Nadia");
    EXPECT_EQ(options.input.texts()[0].frame, 260);
    EXPECT_EQ(options.input.texts()[1].text, "a@b") << "the frame follows the last @";
    // In turn: no text, no frame, an empty frame, a negative frame, and a byte that is not UTF-8.
    for (const char* bad : {"@5", "Nadia", "Nadia@", "Nadia@-1", "\xFF@2"}) {
        EXPECT_FALSE(LaunchOptions::parse({"--text", bad}, options, error, extras)) << bad;
        EXPECT_NE(error.find("--text needs"), std::string::npos) << bad;
    }

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_StartTextInput();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ScriptedInput input;
    input.addText({long_, 4});
    input.play(4);
    std::vector<std::string> seen;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_TEXTINPUT)
            seen.emplace_back(event.text.text);
    // The 30 letters and the first two-byte character make 32 bytes, one more than fits. The cut
    // falls before that character and not through it, so the first event carries 30 bytes and the
    // second the remaining 5.
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(30, 'a'), "\xC3\xA9\xC3\xA9x"}));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
