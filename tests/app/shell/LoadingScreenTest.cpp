#include "LaunchedGame.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/RootViewController.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTransitionFade.h"

#include "PrivateHome.h"
#include "VirtualPad.h"

#include <cmath>

namespace {

using Kind = platform::DeviceProfile::Kind;

class LoadingScreenTest : public LaunchedGame {};

TEST_F(LoadingScreenTest, ATouchBeforeThePreloadDoesNothingAndTheFirstAfterItFadesToTheMainMenu) {
    LoadingScreenLayer* layer = loadingLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isLoaded());
    EXPECT_TRUE(layer->loadingTxt()->visible());
    EXPECT_FALSE(layer->startTxt()->visible());

    // The first frame after the start is a still one; the preload runs in the next. Each click is handed
    // out before its frame's actions.
    pushClick(240, 160);
    frame();
    EXPECT_FALSE(layer->isLoaded());
    pushClick(240, 160);
    frame();
    ASSERT_TRUE(layer->isLoaded()) << "the preload runs a moment after the screen appears";
    EXPECT_TRUE(layer->startTxt()->visible());
    EXPECT_FALSE(layer->loadingTxt()->visible());
    frames(2);
    EXPECT_EQ(_director->runningScene(), static_cast<VLNode*>(layer->parent()))
        << "the early touch is ignored";
    EXPECT_EQ(_menu.get(), nullptr);

    pushClick(240, 160);
    frames(2);
    auto* fade = dynamic_cast<VLTransitionFade*>(_director->runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration(), 0.4f);
    EXPECT_EQ(fade->color().r, 0);
    ASSERT_NE(_menu.get(), nullptr);
    // The fade lasts 0.4 s; a frame later the menu runs by itself.
    frames(static_cast<int>(std::ceil(0.4 / kFrame)));
    frames(1);
    EXPECT_EQ(_director->runningScene(), static_cast<VLNode*>(_menu.get()));
}

// "Touch to Start" comes in a frame of the game's data alone: the career is loaded, while the services
// (Game Center's manager, analytics, sharing) start in the next frame.
TEST_F(LoadingScreenTest, TheServicesStartInTheFrameAfterTouchToStart) {
    frames(2);
    LoadingScreenLayer* layer = loadingLayer();
    ASSERT_TRUE(layer && layer->isLoaded());
    EXPECT_NE(GlobalDataManager::existingInstance(), nullptr);
    EXPECT_FALSE(layer->servicesStarted());
    EXPECT_EQ(TelemetrySession::currentSession(), nullptr);
    frame();
    EXPECT_TRUE(layer->servicesStarted());
    EXPECT_NE(TelemetrySession::currentSession(), nullptr);
    EXPECT_NO_THROW(SHRConfiguration::sharedInstance());
}

// A touch handed out before that frame's services starts them itself, before the title menu is made.
TEST_F(LoadingScreenTest, ATouchBeforeTheServicesStartStartsThemAheadOfTheMenu) {
    bool servicesBeforeMenu = false;
    AppDelegate::setMainMenuScene([this, &servicesBeforeMenu] {
        servicesBeforeMenu = TelemetrySession::currentSession() != nullptr;
        VLScene* scene = VLScene::node();
        _menu = scene;
        return scene;
    });
    frames(2);
    ASSERT_TRUE(loadingLayer() && loadingLayer()->isLoaded());
    pushClick(240, 160);
    pump();
    ASSERT_NE(_menu.get(), nullptr);
    EXPECT_TRUE(servicesBeforeMenu);
}

// Every enter asks for the preload, but the data start-up runs once: a second run would configure the
// sharing kit again, which throws.
TEST_F(LoadingScreenTest, ASecondEnterDoesNotPreloadAgain) {
    frames(3);
    LoadingScreenLayer* layer = loadingLayer();
    ASSERT_TRUE(layer && layer->isLoaded());
    ASSERT_NE(SHRConfiguration::sharedInstance(), nullptr);
    Telemetry::shutdown();

    _director->pushScene(VLScene::node());
    frames(2);
    _director->popScene();
    frames(2);
    ASSERT_EQ(loadingLayer(), layer) << "back on the loading screen";
    EXPECT_TRUE(layer->preloadLaunched());
    frames(3);
    EXPECT_EQ(TelemetrySession::currentSession(), nullptr) << "no second data start-up";
}

// The preload waits on the picture's actions; without a picture it must still come, or the game would never
// leave its loading screen.
TEST_F(LoadingScreenTest, AMissingSplashPictureStillLoadsAndStarts) {
    VLScene* scene = VLScene::node();
    LoadingScreenLayer* layer = LoadingScreenLayer::layerWithBackgroundImage("no-such-splash.png");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->back(), nullptr);
    scene->addChild(layer);
    _director->replaceScene(scene); // before the loading scene's own preload could run
    frame();
    layer->launchPreload(0.001f);
    frames(2);
    EXPECT_TRUE(layer->isLoaded());
    EXPECT_TRUE(layer->startTxt()->visible());
}

// Once loaded, the screen's control profile is current: a controller's A or B press acts as a touch, a
// release or another button does nothing. Leaving takes the profile away.
struct ControllerCase {
    ControlEvent event;
    bool fades;
};

// Test names carry the case, which must read the same each time the tests are listed.
void PrintTo(const ControllerCase& c, std::ostream* out) {
    *out << (c.event.pressed ? "press " : "release ") << c.event.button;
}

class LoadingScreenControllerTest : public LaunchedGame,
                                    public ::testing::WithParamInterface<ControllerCase> {};

TEST_P(LoadingScreenControllerTest, OnlyAnAOrBPressStartsTheFade) {
    const ControllerCase& c = GetParam();
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    root->triggerEvent(c.event); // before loading: no profile yet
    frames(2);
    const RefPtr<LoadingScreenLayer> layer = loadingLayer(); // kept past the screen's end
    ASSERT_TRUE(layer && layer->isLoaded());
    ASSERT_NE(layer->controlProfile(), nullptr);
    EXPECT_EQ(root->currentControlProfile(), layer->controlProfile());
    ASSERT_NE(root->iCadeControl(), nullptr) << "the preload turned the cabinet's reader on";
    root->triggerEvent(c.event);
    frame();
    EXPECT_EQ(dynamic_cast<VLTransitionFade*>(_director->runningScene()) != nullptr, c.fades);
    if (c.fades) {
        frames(30);
        EXPECT_EQ(root->currentControlProfile(), nullptr) << "gone with the screen";
        EXPECT_EQ(layer->controlProfile(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LoadingScreenControllerTest,
    ::testing::Values(ControllerCase{{false, 16}, false}, ControllerCase{{false, 32}, false},
                      ControllerCase{{true, 64}, false}, ControllerCase{{true, 1024}, false},
                      ControllerCase{{true, 16}, true}, ControllerCase{{true, 32}, true}),
    [](const ::testing::TestParamInfo<ControllerCase>& info) {
        return std::string(info.param.event.pressed ? "Press" : "Release") +
               std::to_string(info.param.event.button);
    });

// The whole way from a key to the menu: Return is the cabinet's A.
TEST_F(LoadingScreenTest, ReturnOnTheKeyboardStartsTheFade) {
    frames(2);
    platform::ScriptedInput keys;
    keys.addKey({SDLK_RETURN, true, 0});
    keys.addKey({SDLK_RETURN, false, 1});
    keys.play(0);
    keys.play(1);
    frames(2);
    EXPECT_NE(dynamic_cast<VLTransitionFade*>(_director->runningScene()), nullptr);
}

TEST_F(LoadingScreenTest, AControllersAStartsTheFade) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    frames(2);
    VirtualPad pad;
    frame();
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    EXPECT_NE(dynamic_cast<VLTransitionFade*>(_director->runningScene()), nullptr);
}

TEST(LoadingScreenLayout, SplashAndLabelsFollowTheDevice) {
    struct Case {
        Kind kind;
        const char* splash;
        float lineWidth;
        CGPoint position;
    };
    const Case cases[] = {
        {Kind::Phone, "splash_retina3_5.png", 440, {240, 25}},
        {Kind::Retina, "splash_retina3_5.png", 440, {240, 25}},
        {Kind::Retina4, "splash_Retina4.png", 520.652f, {283.992f, 25}},
        {Kind::Tablet, "splash_ipad.png", 938.652f, {511.992f, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.splash);
        platform::LaunchOptions options;
        options.device = platform::DeviceProfile::forKind(c.kind);
        VLEngineHost host(options);
        GlobalSettings::sharedInstance()->setIsOnIpad(c.kind == Kind::Tablet);
        GlobalSettings::sharedInstance()->setIsOnRetina4(c.kind == Kind::Retina4);
        VLDirectorDisplayLink* director = AppDelegate::setUpEngine(host);
        ASSERT_NE(director, nullptr);
        EXPECT_EQ(director->contentScaleFactor(), c.kind == Kind::Retina || c.kind == Kind::Retina4 ? 2 : 1)
            << "retina on phones that have it, never on tablets";
        SceneLoadingScreen* scene = SceneLoadingScreen::scene();
        director->runWithScene(scene);
        LoadingScreenLayer* layer = scene->loadingLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->backgroundImage(), c.splash);
        ASSERT_NE(layer->back(), nullptr);
        const CGSize win = director->winSize();
        EXPECT_FLOAT_EQ(layer->back()->contentSize().width * layer->back()->scaleX(), win.width);
        EXPECT_FLOAT_EQ(layer->back()->contentSize().height * layer->back()->scaleY(), win.height);
        EXPECT_EQ(layer->back()->anchorPoint(), (CGPoint{0, 0}));
        EXPECT_FLOAT_EQ(layer->loadingTxt()->width(), c.lineWidth);
        for (VLLabelBMFont* label : {layer->loadingTxt(), layer->startTxt()}) {
            EXPECT_EQ(label->position(), c.position);
            EXPECT_FLOAT_EQ(label->scale(), 0.9f);
        }
        EXPECT_EQ(layer->loadingTxt()->zOrder(), 1);
        EXPECT_EQ(layer->startTxt()->zOrder(), 2);
        EXPECT_FALSE(layer->startTxt()->visible());
    }
}

} // namespace
