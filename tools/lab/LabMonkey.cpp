/*
 * Plays the game with random input drawn from a seed and watches for states a player should not
 * reach. The keys-only option has to be read before script() runs, because script() draws the plan
 * from it, hands keys, clicks, drags and text to the launch options, and leaves controller buttons
 * for the checker. scene() then hangs the checker on the root view, where a frame observer drives
 * update(): it presses the buttons due, then judges the visible screen. All stages share one Run
 * record, and a fault prints the seed with options that replay the inputs. savesLoad() is a
 * separate test of what the run saved.
 */
#include "tools/lab/LabMonkey.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/RootViewController.h"
#include "app/shell/SceneLoadingScreen.h"
#include "app/shell/VisibleScreen.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/ProfileSettings.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLScene.h"
#include "platform/core/Defaults.h"
#include "platform/core/Log.h"
#include "story/StoryCoordinator.h"
#include "tools/lab/LabTitleScene.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

namespace {

struct NamedKey {
    int code;
    const char* name;
};

// The keys a player of the desktop reaches for, by the names the options read.
constexpr std::array<NamedKey, 11> kKeys{{{SDLK_RETURN, "Return"},
                                          {SDLK_SPACE, "Space"},
                                          {SDLK_BACKSPACE, "Backspace"},
                                          {SDLK_ESCAPE, "Escape"},
                                          {SDLK_UP, "Up"},
                                          {SDLK_DOWN, "Down"},
                                          {SDLK_LEFT, "Left"},
                                          {SDLK_RIGHT, "Right"},
                                          {SDLK_LSHIFT, "LShift"},
                                          {SDLK_LCTRL, "LCtrl"},
                                          {SDLK_a, "a"}}};

// A controller's buttons, each with the key that stands for it (its control event is the same).
struct Button {
    int code;
    const char* standIn;
};
constexpr std::array<Button, 13> kButtons{{{ControlEvent::kA, "Return"},
                                           {ControlEvent::kB, "Backspace"},
                                           {ControlEvent::kX, "LShift"},
                                           {ControlEvent::kY, "LCtrl"},
                                           {ControlEvent::kUp, "Up"},
                                           {ControlEvent::kDown, "Down"},
                                           {ControlEvent::kLeft, "Left"},
                                           {ControlEvent::kRight, "Right"},
                                           {ControlEvent::kPause, "Escape"},
                                           {ControlEvent::kLeftTrigger, "LCtrl"},
                                           {ControlEvent::kRightTrigger, "LShift"},
                                           {ControlEvent::kLeftShoulder, "LCtrl"},
                                           {ControlEvent::kRightShoulder, "LShift"}}};

// replayOptions() puts each text between single quotes, so an entry may hold a space but no single
// quote. The last entry is spelled as UTF-8 bytes, which brings multi-byte characters into the
// typing.
constexpr std::array<const char*, 5> kTexts{{"Nadia", "Wake", "42", "Zoe Loop", "\xc3\xa9t\xc3\xa9"}};

// The state of the one run in the process, shared by the static functions and the checker node.
// The inputs stay in rising order of frame, which the checker's counting relies on.
struct Run {
    std::uint32_t seed = 0;
    bool keysOnly = false;
    std::vector<LabMonkey::Input> inputs;
    std::function<void()> finish;
    int faults = 0;
};

// Built on first use, so option callbacks may touch it at any moment of the launch.
Run& run() {
    static Run state;
    return state;
}

// Where a replay starts: the profile the run wrote, when it wrote one.
std::string replayProfile() {
    // Without a career setting the replay needs no prepared profile, and the fault message gets no
    // note about one.
    const auto career = LabTitleScene::settings().career;
    if (!career)
        return "";
    return std::string(" (on a profile that `wakeloop-lab title --career ") + LabTitleScene::name(*career) +
           " --frames 30` writes)";
}

// plan() draws codes from kKeys alone, so the fallback is not reached by planned inputs; it keeps
// the result a valid key name for printing.
const char* keyName(int code) {
    for (const NamedKey& key : kKeys)
        if (key.code == code)
            return key.name;
    return "Return";
}

const char* standIn(int code) {
    for (const Button& button : kButtons)
        if (button.code == code)
            return button.standIn;
    return "Return";
}

// With no story running yet, a conversation counts as not seen.
bool isDone(int convo) {
    const StoryCoordinator* story = StoryCoordinator::current();
    return story && story->hasDoneConvo(convo);
}

// As the title menu opens Arcade: its conversation seen and the first licence category passed.
bool arcadeOpen() {
    constexpr int kConvoArcade = 12;
    // A missing first category leaves Arcade closed.
    const LicenseBundle* first = GlobalDataManager::sharedInstance()->getLicenseForCategory(0);
    return isDone(kConvoArcade) && first && first->isCompleted();
}

// What locks the race about to run, or "" when nothing does.
std::string lockedRace() {
    // Held by value for the whole function, since the raw pointers below are taken from its
    // members.
    const GameSettings race = ProfileSettings::sharedInstance()->currentGameSettings();
    switch (race.gamemode) {
    case GameSettings::kLicenseTest: {
        const License* license = race.license.get();
        const LicenseBundle* bundle = license ? license->licenseBundle() : nullptr;
        // A test counts as locked through its own lock or through its bundle's, so an unlocked
        // test inside a locked bundle is still reported. Events below follow the same rule.
        if (license && (license->isLocked() || (bundle && bundle->isLocked())))
            return "licence test " + std::to_string(license->licenseId()) + ", which is locked";
        return "";
    }
    case GameSettings::kCareerEvent: {
        const Event* event = race.event.get();
        const EventBundle* bundle = event ? event->eventBundle() : nullptr;
        if (event && (event->isLocked() || (bundle && bundle->isLocked())))
            return "event " + std::to_string(event->eventId()) + ", which is locked";
        return "";
    }
    case GameSettings::kArcade:
    case GameSettings::kArcadeAlone:
        return arcadeOpen() ? "" : "an arcade race before Arcade's unlock";
    default:
        return "";
    }
}

} // namespace

// The same arguments give the same plan with the same standard library. Each draw moves the
// generator on, so adding, removing or reordering one changes everything after it for every seed
// already noted.
std::vector<LabMonkey::Input> LabMonkey::plan(std::uint32_t seed, long frames, int width, int height,
                                              bool keysOnly) {
    std::mt19937 random(seed);
    const auto between = [&random](long low, long high) {
        return std::uniform_int_distribution<long>(low, high)(random);
    };
    // The longest hold is 40 frames, so with 1000 frames the last input starts by frame 949 and is
    // released by 989. A run of 70 frames or fewer gets an empty plan, as the first input comes at
    // frame 20 at the earliest.
    std::vector<Input> inputs;
    // The first frames draw the title; the last leave room for every release.
    for (long frame = between(20, 40); frame < frames - 50; frame += between(2, 24)) {
        Input input;
        input.frame = frame;
        // A roll of 0 to 99 picks the kind: 40 in 100 are keys, 30 clicks, 8 drags, 6 texts and 16
        // buttons. With keys only, rolls 40 to 63 become keys and 64 to 77 buttons, which makes 64
        // keys, 6 texts and 30 buttons.
        long kind = between(0, 99);
        // Without the mouse, what would have been a click or a drag is a key or a controller's button.
        if (keysOnly && kind >= 40 && kind < 78)
            kind = kind < 64 ? 0 : 84;
        if (kind < 40) {
            input.kind = Input::Kind::Key;
            input.code = kKeys[static_cast<std::size_t>(between(0, kKeys.size() - 1))].code;
            // The release comes at least one frame after the press, so the two never fall on the
            // same frame.
            input.until = frame + between(1, 40);
        } else if (kind < 70) {
            input.kind = Input::Kind::Click;
            // Each coordinate is drawn in a statement of its own, which fixes the order of the
            // draws; as arguments of one call their order would be left to the compiler.
            input.x = static_cast<int>(between(0, width - 1));
            input.y = static_cast<int>(between(0, height - 1));
        } else if (kind < 78) {
            input.kind = Input::Kind::Drag;
            input.x = static_cast<int>(between(0, width - 1));
            input.y = static_cast<int>(between(0, height - 1));
            input.toX = static_cast<int>(between(0, width - 1));
            input.toY = static_cast<int>(between(0, height - 1));
            input.until = frame + between(3, 20);
        } else if (kind < 84) {
            input.kind = Input::Kind::Text;
            input.text = kTexts[static_cast<std::size_t>(between(0, kTexts.size() - 1))];
        } else {
            input.kind = Input::Kind::Button;
            input.code = kButtons[static_cast<std::size_t>(between(0, kButtons.size() - 1))].code;
            input.until = frame + between(1, 30);
        }
        // The step between inputs is at least 2 frames, so frames strictly rise through the list
        // and no two inputs start together.
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// Writes inputs as launch options, separated by spaces. A press of Up at frame 30 held until 42
// becomes "--press Up@30 --release Up@42", and a drag reads "--drag 10,20:300,40@50-60".
std::string LabMonkey::replayOptions(const std::vector<Input>& inputs) {
    std::string options;
    const auto add = [&options](const std::string& option) {
        if (!options.empty())
            options += ' ';
        options += option;
    };
    for (const Input& input : inputs) {
        const std::string at = std::to_string(input.frame);
        switch (input.kind) {
        case Input::Kind::Key:
        case Input::Kind::Button: {
            const std::string key =
                input.kind == Input::Kind::Key ? keyName(input.code) : standIn(input.code);
            add("--press " + key + "@" + at + " --release " + key + "@" + std::to_string(input.until));
            break;
        }
        case Input::Kind::Click:
            add("--click " + std::to_string(input.x) + "," + std::to_string(input.y) + "@" + at);
            break;
        case Input::Kind::Drag:
            add("--drag " + std::to_string(input.x) + "," + std::to_string(input.y) + ":" +
                std::to_string(input.toX) + "," + std::to_string(input.toY) + "@" + at + "-" +
                std::to_string(input.until));
            break;
        case Input::Kind::Text:
            add("--text '" + input.text + "@" + at + "'");
            break;
        }
    }
    return options;
}

std::span<const platform::LaunchOptions::Extra> LabMonkey::options() {
    // Static because the returned span only points at the vector's elements, which must outlive
    // the call.
    static const std::vector<platform::LaunchOptions::Extra> extras{
        {"--keys-only", "",
         "monkey: keys, typed text and controller buttons only, as a player without a mouse",
         [](const std::string&, std::string&) {
             run().keysOnly = true;
             return true;
         }},
    };
    return extras;
}

// Fills in what the command line left out, then plans the run and queues its inputs. It changes
// the options in place, so it has to run before they are used to launch.
void LabMonkey::script(platform::LaunchOptions& options) {
    if (options.frames <= 0)
        options.frames = kDefaultFrames;
    // A random seed is stored back in the options, so the rest of the launch sees the same seed
    // that is printed.
    if (!options.seed)
        options.seed = std::random_device{}();
    Run& state = run();
    state.seed = *options.seed;
    state.inputs = plan(state.seed, options.frames, options.device.widthPixels(),
                        options.device.heightPixels(), state.keysOnly);
    for (const Input& input : state.inputs) {
        switch (input.kind) {
        case Input::Kind::Key:
            // One planned key becomes two events, the press at its frame and the release at its
            // end.
            options.input.addKey({input.code, true, input.frame});
            options.input.addKey({input.code, false, input.until});
            break;
        case Input::Kind::Click:
            options.input.addClick({input.x, input.y, input.frame});
            break;
        case Input::Kind::Drag:
            options.input.addDrag({input.x, input.y, input.toX, input.toY, input.frame, input.until});
            break;
        case Input::Kind::Text:
            options.input.addText({input.text, input.frame});
            break;
        case Input::Kind::Button:
            // Pressed by the checker at its frame, as the controller's handlers press them.
            break;
        }
    }
    const std::optional<LabTitleScene::Career> career = LabTitleScene::settings().career;
    std::printf("monkey: seed %u, %ld frames on %s, %s%s%zu inputs\n", state.seed, options.frames,
                options.device.name.c_str(), state.keysOnly ? "keys only, " : "",
                career ? ("career " + std::string(LabTitleScene::name(*career)) + ", ").c_str() : "",
                state.inputs.size());
    // Flushed at once, so the seed is known even if the game crashes later in the run.
    std::fflush(stdout);
}

VLScene* LabMonkey::scene() {
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return nullptr;
    auto* checker = newAutoreleased<LabMonkey>();
    // The checker is a child of the root view and not of the returned scene, so replacing the
    // scene does not take it away.
    root->view()->addChild(checker, 0, kTag);
    // Frames go on while the pause menu stops the scheduler: the checker counts the director's frames.
    WeakRef<LabMonkey> weak(checker);
    // The observer holds a weak reference, so it does nothing once the checker is gone.
    VLDirector::sharedDirector()->addFrameObserver([weak](float dt) {
        if (LabMonkey* alive = weak.get())
            alive->update(dt);
    });
    // From the game's first screen, so that "Touch to Start" and its fade to the title take input too; it
    // loads the career and starts the services as at a launch.
    return SceneLoadingScreen::scene();
}

void LabMonkey::setFinish(std::function<void()> finish) {
    run().finish = std::move(finish);
}

int LabMonkey::faults() {
    return run().faults;
}

// Relies on being called once for each value of mFrame: a release is matched by equality, so a
// skipped frame would leave its button held.
void LabMonkey::pressButtonsDue() {
    const std::vector<Input>& inputs = run().inputs;
    RootViewController* root = AppDelegate::getViewController();
    // Releases first, each at its frame; a button's press and release both come through the controller's
    // entry point, as its handlers report them.
    for (const Input& input : inputs)
        if (input.kind == Input::Kind::Button && input.until == mFrame && root)
            root->buttonUp(input.code);
    // mNextButton walks over inputs of every kind and never goes back, so each button is pressed
    // at most once. As releases come first, a button released and pressed again on the same frame
    // ends up held.
    for (; mNextButton < inputs.size() && inputs[mNextButton].frame <= mFrame; ++mNextButton)
        if (inputs[mNextButton].kind == Input::Kind::Button && root)
            root->buttonDown(inputs[mNextButton].code);
}

// One pass for each frame. After the first fault it does nothing more, so one run reports one
// fault from here.
void LabMonkey::update(float) {
    if (run().faults > 0)
        return;
    // The career the loading screen has just loaded, written before the title menu reads it.
    const std::optional<LabTitleScene::Career> career = LabTitleScene::settings().career;
    // Waits until the manager exists and the start screen shows, then writes just once; writing
    // again later would undo the progress the run has made.
    if (career && !mCareerWritten && GlobalDataManager::existingInstance() &&
        VisibleScreen::name() == "start") {
        LabTitleScene::writeCareer(*career);
        mCareerWritten = true;
    }
    pressButtonsDue();
    const std::vector<Input>& inputs = run().inputs;
    std::size_t played = 0;
    // Counts inputs of every kind whose frame has come, including those the game receives through
    // the launch options.
    while (played < inputs.size() && inputs[played].frame <= mFrame)
        ++played;
    // Moved on before the checks, so that fault(), which takes inputs with a frame below mFrame,
    // includes those of the frame just played: after frame 120, mFrame is 121 and an input at 120
    // is listed.
    ++mFrame;
    const std::string& screen = VisibleScreen::name();
    // The lock checks run only on the frame a screen appears. A change also restarts the count of
    // inputs without progress.
    if (screen != mScreen) {
        mScreen = screen;
        mInputsAtChange = played;
        if (screen == "arcade" && !arcadeOpen())
            return fault("the arcade screen before Arcade's unlock");
        if (screen == "race")
            if (const std::string locked = lockedRace(); !locked.empty())
                return fault("a race of " + locked);
        return;
    }
    // Progress is measured in inputs, not frames, so a long wait with little input does not count
    // as stuck. The count of played inputs never falls, which keeps the unsigned subtraction from
    // wrapping.
    if (played - mInputsAtChange > static_cast<std::size_t>(kStuckInputs))
        fault("stuck on '" + screen + "' for " + std::to_string(kStuckInputs) + " inputs");
}

// Reports the fault and ends the run. Raising the count is what silences later updates, so it
// holds even when no finish callback is set.
void LabMonkey::fault(const std::string& what) {
    Run& state = run();
    ++state.faults;
    std::vector<Input> led;
    // Inputs still to come are left out, which keeps the replay to what could have caused the
    // fault. A listed input's release may still lie ahead.
    for (const Input& input : state.inputs)
        if (input.frame < mFrame)
            led.push_back(input);
    std::printf("monkey: fault at frame %ld: %s\nmonkey: seed %u; the inputs that led to it%s:\n%s\n", mFrame,
                what.c_str(), state.seed, replayProfile().c_str(), replayOptions(led).c_str());
    std::fflush(stdout);
    if (state.finish)
        state.finish();
}

// Meant for after play: it destroys the career in memory and loads it again, so pointers into the
// old one must not be used afterwards. It prints each problem it finds and returns false if there
// was one.
bool LabMonkey::savesLoad() {
    platform::Defaults& standard = platform::Defaults::standard();
    const std::filesystem::path folder = std::filesystem::path(standard.path()).parent_path();
    // The file read afresh holds what the game last saved.
    const platform::Defaults reread(standard.path());
    // Compares the values in memory with a second reading of the same file, so a value changed but
    // not written shows up as a difference.
    bool loads = reread.snapshot() == standard.snapshot();
    if (!loads)
        std::printf("monkey: the saved defaults do not read back as the game left them\n");
    {
        // The lock covers both the destruction and the reload, so other code that takes it cannot
        // meet the career between the two.
        std::lock_guard lock(GlobalDataManager::careerLock());
        // Without this, sharedInstance() would hand back the career already in memory and the
        // saves would not be tested.
        GlobalDataManager::destroy();
        if (!GlobalDataManager::sharedInstance()->pilotPlayer()) {
            std::printf("monkey: the career does not load from the saves\n");
            loads = false;
        }
    }
    std::error_code ignored;
    // With the error code passed in, a folder that cannot be opened gives an empty listing instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            std::printf("monkey: a save could not be read and was kept aside: %s\n",
                        entry.path().filename().c_str());
            loads = false;
        }
    if (!loads) {
        // Several failed checks add one fault together. The whole plan is printed here, since the
        // saves reflect the full run and not the inputs up to one frame.
        ++run().faults;
        std::printf("monkey: seed %u; the inputs of the run%s:\n%s\n", run().seed, replayProfile().c_str(),
                    replayOptions(run().inputs).c_str());
    }
    std::fflush(stdout);
    return loads;
}
