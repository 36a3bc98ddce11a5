#include "tools/enginedemo/SoundBoardScene.h"

#include "audio/VAAudioManager.h"
#include "audio/VASoundEngine.h"
#include "audio/game/WKLSounds.h"
#include "engine/core/VLDirector.h"
#include "engine/core/VLDrawingPrimitives.h"
#include "engine/core/VLTouchDispatcher.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int kColumns = 8;
constexpr float kCellWidth = 60, kCellHeight = 36;
constexpr float kTitleHeight = 30; // the title, and room for a way back in the corner
constexpr int kCrowd = 24;

constexpr std::array<const char*, 8> kTunes = {
    "WKL_intro.m4a",  "WKL_tune_1.m4a", "WKL_tune_4.m4a",  "WKL_tune_5.m4a",
    "WKL_tune_6.m4a", "WKL_tune_7.m4a", "WKL_tune_10.m4a", "WKL_tune_11.m4a",
};

bool loops(int soundId) {
    return soundId <= 3 || soundId == kCrowd || (soundId >= 48 && soundId <= 51);
}

// The tour before the first click: the menu tune and an engine loop, then one-shots across the groups.
constexpr std::array<int, 14> kTour = {34, 25, 8, 18, 15, 41, 5, 28, 19, 12, 45, 32, 36, 29};

} // namespace

VLNode* SoundBoardScene::scene() {
    return newAutoreleased<SoundBoardScene>();
}

void SoundBoardScene::onEnter() {
    VLNode::onEnter();
    const CGSize size = VLDirector::sharedDirector()->winSize();
    setContentSize(size);
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->addSpriteFramesWithFile("sheets/soundboard.plist"))
        platform::Log::error("engine-demo: the sound board's sheet 'sheets/soundboard.plist' cannot be read");
    // Loads every effect of the catalogue.
    WKLSounds::sharedInstance();

    const float left = (size.width - kColumns * kCellWidth) / 2 + kCellWidth / 2;
    const float top = size.height - kTitleHeight - kCellHeight / 2;
    if (VLSpriteFrame* titleFrame = frames->spriteFrameByName("title.png")) {
        VLSprite* title = VLSprite::spriteWithSpriteFrame(titleFrame);
        title->setPosition({size.width / 2, size.height - kTitleHeight / 2});
        addChild(title);
    }
    auto add = [&](Kind kind, int index, const std::string& frame, int cell) {
        Button button;
        button.kind = kind;
        button.index = index;
        button.normal = frames->spriteFrameByName(frame + ".png");
        button.lit = frames->spriteFrameByName(frame + "_lit.png");
        if (!button.normal || !button.lit)
            return;
        button.sprite = VLSprite::spriteWithSpriteFrame(button.normal.get());
        button.sprite->setPosition({left + static_cast<float>(cell % kColumns) * kCellWidth,
                                    top - static_cast<float>(cell / kColumns) * kCellHeight});
        addChild(button.sprite.get());
        _buttons.push_back(std::move(button));
    };
    for (int id = 0; id < WKLSounds::SoundCount; ++id)
        add(Kind::Sound, id, "sound_" + std::to_string(id), id);
    add(Kind::Stop, 0, "stop", 55);
    for (int tune = 0; tune < static_cast<int>(kTunes.size()); ++tune)
        add(Kind::Tune, tune, "tune_" + std::to_string(tune), 56 + tune);

    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
    scheduleUpdate();
}

void SoundBoardScene::onExit() {
    unscheduleUpdate();
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stop();
    WKLSounds::purgeSharedInstance();
    VAAudioManager::end();
    VLNode::onExit();
}

bool SoundBoardScene::vlTouchBegan(VLTouch* touch, VLEvent*) {
    const CGPoint at = convertTouchToNodeSpace(touch);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        const CGRect box = _buttons[i].sprite->boundingBox();
        if (at.x >= box.origin.x && at.x < box.origin.x + box.size.width && at.y >= box.origin.y &&
            at.y < box.origin.y + box.size.height) {
            _clicked = true;
            press(i);
            return true;
        }
    }
    return false;
}

void SoundBoardScene::setLit(Button& button, float seconds) {
    button.litFor = seconds;
    button.sprite->setDisplayFrame(seconds != 0 ? button.lit.get() : button.normal.get());
}

void SoundBoardScene::releaseLoopsOn(std::uint32_t source, std::size_t except) {
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        Button& other = _buttons[i];
        if (i != except && other.kind == Kind::Sound && other.litFor < 0 && other.source == source &&
            other.index != kCrowd) {
            other.source = 0;
            setLit(other, 0);
        }
    }
}

void SoundBoardScene::press(std::size_t index) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    Button& button = _buttons[index];
    switch (button.kind) {
    case Kind::Tune:
        WKLSounds::startBackGroundMusic(kTunes[static_cast<std::size_t>(button.index)], true);
        for (Button& other : _buttons)
            if (other.kind == Kind::Tune)
                setLit(other, 0);
        setLit(button, -1);
        return;
    case Kind::Stop:
        WKLSounds::stopBackGroundMusic();
        for (Button& other : _buttons)
            if (other.kind == Kind::Tune)
                setLit(other, 0);
        setLit(button, 0.2f);
        return;
    case Kind::Sound:
        break;
    }
    const int id = button.index;
    if (loops(id) && button.litFor < 0) {
        // A second click ends the loop: the crowd fades out, a boat system stops as the looping one.
        if (id == kCrowd)
            sounds->fadeOutCrowdSfx();
        else if (sounds->currentLoopingSfx() == id)
            sounds->stopLoopingSfx();
        else
            sounds->stopSfx(id);
        button.source = 0;
        setLit(button, 0);
        return;
    }
    if (id == kCrowd) {
        sounds->playCrowdSfx();
        setLit(button, -1);
        return;
    }
    const std::uint32_t source = sounds->playSFX(id, loops(id));
    releaseLoopsOn(source, index);
    button.source = source;
    if (loops(id)) {
        setLit(button, -1);
    } else {
        const float seconds = VAAudioManager::sharedManager()->soundEngine()->bufferDurationInSeconds(id);
        setLit(button, std::clamp(seconds, 0.15f, 1.5f));
    }
}

void SoundBoardScene::update(float dt) {
    for (Button& button : _buttons) {
        if (button.litFor > 0) {
            button.litFor -= dt;
            if (button.litFor <= 0)
                setLit(button, 0);
        }
    }
    if (_clicked)
        return;
    // The tour: the menu tune and an engine loop at once, then a one-shot every 0.4 s.
    auto pressButton = [this](Kind kind, int index) {
        for (std::size_t i = 0; i < _buttons.size(); ++i)
            if (_buttons[i].kind == kind && _buttons[i].index == index)
                return press(i);
    };
    if (_tourStep == 0) {
        pressButton(Kind::Tune, 0);
        pressButton(Kind::Sound, 0);
        _tourStep = 1;
    }
    _tourClock += dt;
    if (_tourClock >= 0.4f) {
        _tourClock -= 0.4f;
        pressButton(Kind::Sound, kTour[(_tourStep - 1) % kTour.size()]);
        ++_tourStep;
    }
}

void SoundBoardScene::draw() {
    const CGSize size = contentSize();
    // A night-harbour backdrop under the keys.
    vlDrawSolidRect({0, 0}, {size.width, size.height}, {0.09f, 0.08f, 0.2f, 1});
    vlDrawSolidRect({0, 0}, {size.width, 6}, {0.12f, 0.26f, 0.46f, 1});
}
