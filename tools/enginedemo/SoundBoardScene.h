#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <vector>

class VLMenuItemSprite;
class VLSprite;
class VLSpriteFrame;

// The game's sound catalogue as a board of keys in a menu: one per sound id (0-51), one per tune and a music
// stop. A click plays the id; the engine, crowd and boat-system loops start looping on a click and stop on
// the next. A key is lit while its sound plays. Until the first click the board plays a tour of its own, so
// a headless run shows it at work.
class SoundBoardScene : public VLNode {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    enum class Kind { Sound, Tune, Stop };
    struct Key {
        Kind kind = Kind::Sound;
        int index = 0;
        VLMenuItemSprite* item = nullptr; // owned by the menu, a child of this scene
        VLSprite* face = nullptr;         // the item's normal image, lit while the sound plays
        RefPtr<VLSpriteFrame> normal;
        RefPtr<VLSpriteFrame> lit;
        float litFor = 0; // seconds left lit; < 0 while it loops or plays music
        std::uint32_t source = 0;
    };

    void press(std::size_t key);
    void pressKey(Kind kind, int index);
    void setLit(Key& key, float seconds);
    // Another play took the source a loop was on: that loop is over.
    void releaseLoopsOn(std::uint32_t source, std::size_t except);

    std::vector<Key> _keys;
    bool _clicked = false;
    float _tourClock = 0;
    std::size_t _tourStep = 0;
};
