/*
 * Builds a grid of keys and turns each press into a call on the sound catalogue or the music
 * player. Clicks and the automatic tour both end in press, which starts or stops playback and sets
 * how long the key stays lit; update counts that time down and paces the tour. The litFor field
 * doubles as the record of which loops are on, so display and playback state must change together.
 * Leaving the scene stops the effects and shuts the audio down.
 */
#include "tools/enginedemo/SoundBoardScene.h"

#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "audio/VASoundEngine.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

constexpr int kSoundBoardColumns = 8;
constexpr float kCellWidth = 60, kCellHeight = 36;
constexpr float kTitleHeight = 30; // the title, and room for a way back in the corner
constexpr int kCrowd = 24;

constexpr std::array<const char*, 8> kTunes = {
    "WKL_intro.m4a",  "WKL_tune_1.m4a", "WKL_tune_4.m4a",  "WKL_tune_5.m4a",
    "WKL_tune_6.m4a", "WKL_tune_7.m4a", "WKL_tune_10.m4a", "WKL_tune_11.m4a",
};

// Decides whether a press toggles a key or just plays it once: ids 0 to 3, the crowd and 48 to 51
// toggle.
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
    // On a second entry the keys and their menu are still there, so only the updates resume;
    // building again would stack a second menu on the first.
    if (!_keys.empty()) {
        scheduleUpdate();
        return;
    }
    const CGSize size = VLDirector::sharedDirector()->winSize();
    setContentSize(size);
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->addSpriteFramesWithFile("sheets/soundboard.plist"))
        platform::Log::error("engine-demo: the sound board's sheet 'sheets/soundboard.plist' cannot be read");
    // Loads every effect of the catalogue.
    WKLSounds::sharedInstance();

    // These are the centre of the top left cell. On a 480 x 320 screen that is (30, 272), and the
    // eight rows of 36 below the title end 2 units above the bottom.
    const float left = (size.width - kSoundBoardColumns * kCellWidth) / 2 + kCellWidth / 2;
    const float top = size.height - kTitleHeight - kCellHeight / 2;
    if (VLSpriteFrame* titleFrame = frames->spriteFrameByName("title.png")) {
        VLSprite* title = VLSprite::spriteWithSpriteFrame(titleFrame);
        title->setPosition({size.width / 2, size.height - kTitleHeight / 2});
        addChild(title);
    }
    VLMenu* menu = VLMenu::node();
    menu->setPosition({0, 0});
    auto add = [&](Kind kind, int index, const std::string& frame, int cell) {
        Key key;
        key.kind = kind;
        key.index = index;
        key.normal = frames->spriteFrameByName(frame + ".png");
        key.lit = frames->spriteFrameByName(frame + "_lit.png");
        // A key without both images is left out and its cell stays empty, so a position in _keys
        // need not equal the sound id or the cell number. That is why pressKey searches instead of
        // indexing.
        if (!key.normal || !key.lit)
            return;
        key.face = VLSprite::spriteWithSpriteFrame(key.normal.get());
        // The callback keeps the index this key is about to get, not its address, because _keys
        // may move its elements as it grows. Nothing may be added to _keys between here and the
        // push_back.
        const std::size_t slot = _keys.size();
        key.item = VLMenuItemSprite::itemWithNormalSprite(
            key.face, VLSprite::spriteWithSpriteFrame(key.lit.get()), [this, slot](VLMenuItem*) {
                _clicked = true;
                press(slot);
            });
        if (!key.item)
            return;
        key.item->setPosition({left + static_cast<float>(cell % kSoundBoardColumns) * kCellWidth,
                               top - static_cast<float>(cell / kSoundBoardColumns) * kCellHeight});
        menu->addChild(key.item);
        _keys.push_back(std::move(key));
    };
    for (int id = 0; id < WKLSounds::SoundCount; ++id)
        add(Kind::Sound, id, "sound_" + std::to_string(id), id);
    // Cell 55 is the last column of the seventh row (55 / 8 = 6, 55 % 8 = 7). The tunes start at
    // 56 and so fill the eighth row.
    add(Kind::Stop, 0, "stop", 55);
    for (int tune = 0; tune < static_cast<int>(kTunes.size()); ++tune)
        add(Kind::Tune, tune, "tune_" + std::to_string(tune), 56 + tune);
    addChild(menu);
    scheduleUpdate();
}

void SoundBoardScene::onExit() {
    unscheduleUpdate();
    // Playback is stopped before the catalogue is purged, and the audio manager ends last. The
    // lookup may find no instance, hence the test.
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->stop();
    WKLSounds::purgeSharedInstance();
    VAAudioManager::end();
    VLNode::onExit();
}

// Any value but zero shows the lit image, so the -1 of a loop lights the key as well as a positive
// time does.
void SoundBoardScene::setLit(Key& key, float seconds) {
    key.litFor = seconds;
    key.face->setDisplayFrame(seconds != 0 ? key.lit.get() : key.normal.get());
}

void SoundBoardScene::releaseLoopsOn(std::uint32_t source, std::size_t except) {
    for (std::size_t i = 0; i < _keys.size(); ++i) {
        Key& other = _keys[i];
        // One-shots are passed over because their lit time runs out by itself. The crowd key never
        // stores a source, so its 0 would wrongly match a play that answered 0.
        if (i != except && other.kind == Kind::Sound && other.litFor < 0 && other.source == source &&
            other.index != kCrowd) {
            other.source = 0;
            setLit(other, 0);
        }
    }
}

void SoundBoardScene::press(std::size_t index) {
    WKLSounds* sounds = WKLSounds::sharedInstance();
    Key& key = _keys[index];
    switch (key.kind) {
    case Kind::Tune:
        std::printf("sounds: music %s\n", kTunes[static_cast<std::size_t>(key.index)]);
        WKLSounds::startBackGroundMusic(kTunes[static_cast<std::size_t>(key.index)], true);
        // The pressed tune is put out along with the rest, so it has to be lit after this loop,
        // not before.
        for (Key& other : _keys)
            if (other.kind == Kind::Tune)
                setLit(other, 0);
        setLit(key, -1);
        return;
    case Kind::Stop:
        std::printf("sounds: music stopped\n");
        WKLSounds::stopBackGroundMusic();
        for (Key& other : _keys)
            if (other.kind == Kind::Tune)
                setLit(other, 0);
        setLit(key, 0.2f);
        return;
    case Kind::Sound:
        break;
    }
    const int id = key.index;
    // A negative litFor means the loop is already on, which makes this press the one that ends it.
    if (loops(id) && key.litFor < 0) {
        // A second click ends the loop: the crowd fades out, a boat system stops as the looping one.
        std::printf("sounds: loop %d stopped\n", id);
        if (id == kCrowd)
            sounds->fadeOutCrowdSfx();
        else if (sounds->currentLoopingSfx() == id)
            sounds->stopLoopingSfx();
        else
            sounds->stopSfx(id);
        key.source = 0;
        setLit(key, 0);
        return;
    }
    if (id == kCrowd) {
        std::printf("sounds: crowd\n");
        sounds->playCrowdSfx();
        setLit(key, -1);
        return;
    }
    const std::uint32_t source = sounds->playSFX(id, loops(id));
    const char* file = WKLSounds::fileForSound(id);
    std::printf("sounds: played %d \"%s\"%s, answer 0x%X\n", id, file ? file : "",
                loops(id) ? " looping" : "", source);
    // If engine loop 0 held source 5 and this play was given source 5 too, key 0 goes dark here
    // and its next press starts the loop again.
    releaseLoopsOn(source, index);
    key.source = source;
    if (loops(id)) {
        setLit(key, -1);
    } else {
        const float seconds = VAAudioManager::sharedManager()->soundEngine()->bufferDurationInSeconds(id);
        // The limits keep a 0.05 s click visible for 0.15 s and let a 6 s clip go dark after 1.5
        // s.
        setLit(key, std::clamp(seconds, 0.15f, 1.5f));
    }
}

void SoundBoardScene::pressKey(Kind kind, int index) {
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i].kind == kind && _keys[i].index == index)
            return press(i);
}

void SoundBoardScene::update(float dt) {
    for (Key& key : _keys) {
        if (key.litFor > 0) {
            key.litFor -= dt;
            // The countdown usually ends a little below zero, and a negative value would read as a
            // loop, so it is set back to exactly 0.
            if (key.litFor <= 0)
                setLit(key, 0);
        }
    }
    if (_clicked)
        return;
    // The tour: the menu tune and an engine loop at once, then a one-shot every 0.4 s.
    if (_tourStep == 0) {
        // The tour presses keys directly instead of going through the menu callback, so _clicked
        // stays false and the tour carries on.
        pressKey(Kind::Tune, 0);
        pressKey(Kind::Sound, 0);
        _tourStep = 1;
    }
    _tourClock += dt;
    if (_tourClock >= 0.4f) {
        // Subtracting keeps the remainder, so 0.41 s leaves 0.01 s towards the next press and the
        // average pace holds. After a long frame the backlog is worked off one press per update.
        _tourClock -= 0.4f;
        // Step 1 takes entry 0, and step 15 wraps round to it again. No entry is a looping id, so
        // a repeat plays the sound again instead of switching it off.
        pressKey(Kind::Sound, kTour[(_tourStep - 1) % kTour.size()]);
        ++_tourStep;
    }
}

void SoundBoardScene::draw() {
    const CGSize size = contentSize();
    // A night-harbour backdrop under the keys.
    vlDrawSolidRect({0, 0}, {size.width, size.height}, {0.09f, 0.08f, 0.2f, 1});
    vlDrawSolidRect({0, 0}, {size.width, 6}, {0.12f, 0.26f, 0.46f, 1});
}
