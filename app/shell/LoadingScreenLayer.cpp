#include "app/shell/LoadingScreenLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "app/shell/VisibleScreen.h"
#include "app/shell/WKL_IAP.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLCallFuncQV.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLTintBy.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/text/VLFontDefinition.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessClock.h"

#include <array>
#include <utility>

using platform::Log;

namespace {

// The sheets whose frames the menus and the HUD name, and their pictures.
struct Sheet {
    const char* frames;
    const char* image;
};
constexpr std::array<Sheet, 2> kSheets{{{"menu.plist", "menu.png"}, {"hud.plist", "hud.png"}}};

} // namespace

LoadingScreenLayer::LabelLayout LoadingScreenLayer::labelLayout() {
    const GlobalSettings* settings = GlobalSettings::sharedInstance();
    if (settings->isOnIpad())
        return {938.652f, {511.992f, 60}};
    if (settings->isOnRetina4())
        return {520.652f, {283.992f, 25}};
    return {440, {240, 25}};
}

LoadingScreenLayer* LoadingScreenLayer::layerWithBackgroundImage(const std::string& image) {
    auto* layer = newAutoreleased<LoadingScreenLayer>();
    return layer->initWithBackgroundImage(image) ? layer : nullptr;
}

LoadingScreenLayer::~LoadingScreenLayer() {
    stopWaitingForTheNextFrame();
}

bool LoadingScreenLayer::initWithBackgroundImage(const std::string& image) {
    if (!VLLayer::init())
        return false;
    // The labels' font page decodes on the texture loading queue while the splash is decoded here; the
    // labels then take it ready to upload. The menus' sheets wait until "Touch to Start" is up.
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    if (const VLBMFontConfiguration* font = vlFNTConfigurationLoad(kFont); font && !font->atlasName().empty())
        textures->addImageAsync(font->atlasName(), VLTextureCache::Callback());
    _backgroundImage = image;
    // Looked at one touch at a time, in front of nothing, and never claimed.
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(0);
    setTouchSwallow(false);
    setTouchEnabled(true);

    const CGSize win = VLDirector::sharedDirector()->winSize();
    _back = VLSprite::spriteWithFile(image);
    if (_back) {
        Log::info("loading screen on %s", image.c_str());
        _back->texture()->setAliasTexParameters();
        const CGSize size = _back->contentSize();
        _back->setScaleX(size.width > 0 ? win.width / size.width : 1);
        _back->setScaleY(size.height > 0 ? win.height / size.height : 1);
        _back->setAnchorPoint({0, 0});
        addChild(_back.get(), 0);
    } else {
        Log::error("loading screen: no splash picture %s", image.c_str());
    }

    const LabelLayout layout = labelLayout();
    _loadingTxt = VLLabelBMFont::labelWithString(platform::Localization::localized("Loading..."), kFont,
                                                 layout.lineWidth, kVLTextAlignmentCenter);
    _startTxt = VLLabelBMFont::labelWithString(platform::Localization::localized("Touch to Start"), kFont);
    for (const auto& [label, z] : {std::pair{_loadingTxt.get(), 1}, std::pair{_startTxt.get(), 2}}) {
        if (!label) {
            Log::error("loading screen: the font %s cannot be read", kFont);
            continue;
        }
        label->setScale(kLabelScale);
        label->setPosition(layout.position);
        addChild(label, z);
    }
    if (_startTxt)
        _startTxt->setVisible(false);
    return true;
}

void LoadingScreenLayer::launchPreload(float delay) {
    if (_preloadLaunched)
        return;
    _preloadLaunched = true;
    // On the picture, or on the layer itself when the picture is missing: loading must happen either way.
    VLNode* runner = _back ? static_cast<VLNode*>(_back.get()) : this;
    runner->runAction(
        VLSequence::actionOne(VLDelayTime::actionWithDuration(delay),
                              VLCallFuncQV::actionWithTarget(this, &LoadingScreenLayer::preload)));
}

void LoadingScreenLayer::preload() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->turniCadeOn();
    AppDelegate::loadGameData();
    showStart();
    // The menus' sheets are for the title menu, not this screen: they decode on the loading queue from
    // here and are uploaded with the services.
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    for (const Sheet& sheet : kSheets)
        textures->addImageAsync(sheet.image, VLTextureCache::Callback());
    // The services wait for the next frame, so that this one shows "Touch to Start" without them.
    if (!_servicesStarted && !_frameWatch) {
        VLDirector* director = VLDirector::sharedDirector();
        WeakRef<LoadingScreenLayer> self(this);
        _frameWatch = director->addFrameObserver([self](float) {
            if (LoadingScreenLayer* layer = self.get())
                layer->startServices();
        });
        _frameWatchDirector = director;
    }
}

void LoadingScreenLayer::startServices() {
    if (_servicesStarted)
        return;
    _servicesStarted = true;
    stopWaitingForTheNextFrame();
    // Before anything of the title menu is made.
    preloadSheets();
    // The store is asked first so that its products can arrive while the rest starts.
    if (WKL_IAP* store = WKL_IAP::sharedHelper())
        store->requestProducts();
    AppDelegate::startServices();
    // Game Center's manager has started the controllers: one already plugged in, whose arrival may have been
    // reported before the manager listened, drives the screen too.
    GameKitManager::launchDiscovery();
    // The engine's programs that this screen did not draw with, before the title menu and the races do.
    VLShaderCache::sharedShaderCache()->loadDefaultShaders();
}

void LoadingScreenLayer::stopWaitingForTheNextFrame() {
    if (VLDirector* director = _frameWatchDirector.get(); director && _frameWatch)
        director->removeFrameObserver(_frameWatch);
    _frameWatch = 0;
    _frameWatchDirector = nullptr;
}

bool LoadingScreenLayer::preloadSheets() {
    VLTextureCache* textures = VLTextureCache::sharedTextureCache();
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    bool loaded = true;
    for (const Sheet& sheet : kSheets) {
        // Takes a decoding started earlier rather than reading the file again.
        VLTexture2D* texture = textures->addImage(sheet.image);
        if (!texture) {
            Log::error("loading: the sheet %s is missing", sheet.image);
            loaded = false;
            continue;
        }
        texture->setAliasTexParameters();
        frames->addSpriteFramesWithFile(sheet.frames, texture);
    }
    return loaded;
}

void LoadingScreenLayer::showStart() {
    if (_startTxt) {
        _startTxt->runAction(VLRepeatForever::actionWithAction(VLSequence::actionOne(
            VLTintBy::actionWithDuration(0.4f, 180, 120, 100), VLTintBy::actionWithDuration(0.4f, 0, 0, 0))));
        _startTxt->setVisible(true);
    }
    if (_loadingTxt)
        _loadingTxt->setVisible(false);
    _isLoaded = true;
    VisibleScreen::enter("start");
    Log::info("\"Touch to Start\" %.3f s after the program started",
              platform::ProcessClock::secondsSinceStart());
    setupControllerForLayer();
}

void LoadingScreenLayer::setupControllerForLayer() {
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return;
    if (!_controlProfile) {
        // The profile outlives no screen: it reaches the layer weakly.
        WeakRef<LoadingScreenLayer> self(this);
        _controlProfile = ControlProfile::profileWithBlock([self](bool pressed, int button) {
            if (!pressed || (button != ControlEvent::kA && button != ControlEvent::kB))
                return;
            if (LoadingScreenLayer* layer = self.get())
                layer->handleTouchEvent();
        });
        _controlProfile->setOwner(this);
    }
    root->setControlProfile(_controlProfile.get());
}

void LoadingScreenLayer::onExitTransitionDidStart() {
    if (RootViewController* root = AppDelegate::getViewController())
        root->removeControlProfile(_controlProfile.get());
    _controlProfile = nullptr;
    VLLayer::onExitTransitionDidStart();
}

void LoadingScreenLayer::handleTouchEvent() {
    if (!_isLoaded)
        return;
    // A touch in the frame right after "Touch to Start" comes before the services would have started.
    startServices();
    VLScene* menu = AppDelegate::mainMenuScene();
    if (!menu)
        return;
    Log::info("loading screen: fading to the main menu");
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kFadeSeconds, menu));
}

void LoadingScreenLayer::setLoadingText(const std::string& text) {
    if (_loadingTxt)
        _loadingTxt->setString(text);
}

void LoadingScreenLayer::launchFadeOut(float delay, float duration, std::function<void()> then) {
    if (_back)
        _back->runAction(VLSequence::actions({VLDelayTime::actionWithDuration(delay),
                                              VLFadeOut::actionWithDuration(duration),
                                              VLCallBlock::actionWithBlock(std::move(then))}));
    else // nothing to fade; the call still comes when the fade would have ended
        runAction(VLSequence::actionOne(VLDelayTime::actionWithDuration(delay + duration),
                                        VLCallBlock::actionWithBlock(std::move(then))));
    if (_loadingTxt)
        _loadingTxt->runAction(VLFadeOut::actionWithDuration(duration));
}

bool LoadingScreenLayer::vlTouchBegan(VLTouch*, VLEvent*) {
    handleTouchEvent();
    return false;
}
