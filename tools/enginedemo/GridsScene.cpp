/*
 * Runs one grid action after another on a node that holds a single picture, while a caption
 * outside that node names the effect. A table supplies the effects as factories; show() clears the
 * stage, updates the caption and runs a newly made action, and entry, the frame timer, the keys
 * and touches lead to it. init() must have succeeded before the scene is entered, because show()
 * uses the stage without a null check. The director's projection is shared state, saved on entry
 * and put back on exit.
 */
#include "tools/enginedemo/GridsScene.h"

#include "engine/actions/VLAccelDeccelAmplitude.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeOutTRTiles.h"
#include "engine/actions/VLFlipX3D.h"
#include "engine/actions/VLLens3D.h"
#include "engine/actions/VLLiquid.h"
#include "engine/actions/VLPageTurn3D.h"
#include "engine/actions/VLRipple3D.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLShaky3D.h"
#include "engine/actions/VLShakyTiles3D.h"
#include "engine/actions/VLSplitRows.h"
#include "engine/actions/VLStopGrid.h"
#include "engine/actions/VLTurnOffTiles.h"
#include "engine/actions/VLTwirl.h"
#include "engine/actions/VLWaves.h"
#include "engine/actions/VLWaves3D.h"
#include "engine/actions/VLWavesTiles3D.h"
#include "engine/core/render/VLGridBase.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <array>

namespace {

// Pairs the caption text with a factory for the action. The factory is a plain function pointer,
// so the lambdas in the table must not capture anything; what they need from outside comes in
// through the window size. The action is made afresh at each showing, so no finished action is run
// again.
struct Effect {
    const char* name;
    VLFiniteTimeAction* (*make)(CGSize win);
};

// Every effect lasts 2.5 s of the 3 s it is shown; the last state stays until the next one starts.
const std::array kEffects{
    Effect{"Ripple3D",
           [](CGSize w) -> VLFiniteTimeAction* {
               return VLRipple3D::actionWithDuration(2.5f, {32, 24}, {w.width / 2, w.height / 2}, w.width / 2,
                                                     4, 40);
           }},
    Effect{"Waves3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLWaves3D::actionWithDuration(2.5f, {15, 10}, 4, 30);
           }},
    Effect{"Twirl",
           [](CGSize w) -> VLFiniteTimeAction* {
               return VLTwirl::actionWithDuration(2.5f, {12, 8}, {w.width / 2, w.height / 2}, 1, 2.5f);
           }},
    Effect{"Lens3D",
           [](CGSize w) -> VLFiniteTimeAction* {
               return VLLens3D::actionWithDuration(2.5f, {15, 10}, {w.width / 2, w.height / 2}, w.height / 2);
           }},
    Effect{"Liquid",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLLiquid::actionWithDuration(2.5f, {16, 12}, 4, 20);
           }},
    Effect{"Waves",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLWaves::actionWithDuration(2.5f, {16, 12}, 4, 20, true, true);
           }},
    Effect{"Shaky3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLShaky3D::actionWithDuration(2.5f, {15, 10}, 4, false);
           }},
    Effect{"FlipX3D", [](CGSize) -> VLFiniteTimeAction* { return VLFlipX3D::actionWithDuration(2.5f); }},
    Effect{"FlipY3D", [](CGSize) -> VLFiniteTimeAction* { return VLFlipY3D::actionWithDuration(2.5f); }},
    Effect{"PageTurn3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLPageTurn3D::actionWithDuration(2.5f, {16, 12});
           }},
    Effect{"ShakyTiles3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLShakyTiles3D::actionWithDuration(2.5f, {16, 12}, 4, false);
           }},
    Effect{"ShatteredTiles3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLShatteredTiles3D::actionWithDuration(2.5f, {16, 12}, 12, false);
           }},
    Effect{
        "ShuffleTiles",
        [](CGSize) -> VLFiniteTimeAction* {
            auto* shuffle = VLShuffleTiles::actionWithDuration(1.2f, {16, 12}, 25);
            // The way out, the pause and the way back take 1.2 + 0.1 + 1.2 = 2.5 s, which keeps
            // this entry within the common length.
            return VLSequence::actions({shuffle, VLDelayTime::actionWithDuration(0.1f), shuffle->reverse()});
        }},
    Effect{"TurnOffTiles",
           [](CGSize) -> VLFiniteTimeAction* {
               auto* off = VLTurnOffTiles::actionWithDuration(1.2f, {24, 16}, 25);
               return VLSequence::actions({off, VLDelayTime::actionWithDuration(0.1f), off->reverse()});
           }},
    Effect{"FadeOutTRTiles",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLFadeOutTRTiles::actionWithDuration(2.5f, {16, 12});
           }},
    Effect{"FadeOutBLTiles",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLFadeOutBLTiles::actionWithDuration(2.5f, {16, 12});
           }},
    Effect{"FadeOutUpTiles",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLFadeOutUpTiles::actionWithDuration(2.5f, {16, 12});
           }},
    Effect{"FadeOutDownTiles",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLFadeOutDownTiles::actionWithDuration(2.5f, {16, 12});
           }},
    Effect{"WavesTiles3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLWavesTiles3D::actionWithDuration(2.5f, {15, 10}, 4, 120);
           }},
    Effect{"JumpTiles3D",
           [](CGSize) -> VLFiniteTimeAction* {
               return VLJumpTiles3D::actionWithDuration(2.5f, {15, 10}, 2, 30);
           }},
    Effect{"SplitRows",
           [](CGSize) -> VLFiniteTimeAction* {
               auto* split = VLSplitRows::actionWithDuration(1.2f, 9);
               // Two halves of 1.2 s make 2.4 s, so the rejoined picture stands still for about
               // 0.6 s before the next effect is due.
               return VLSequence::actions({split, split->reverse()});
           }},
    Effect{"SplitCols",
           [](CGSize) -> VLFiniteTimeAction* {
               auto* split = VLSplitCols::actionWithDuration(1.2f, 9);
               return VLSequence::actions({split, split->reverse()});
           }},
    Effect{"AccelDeccelAmplitude of Ripple3D",
           [](CGSize w) -> VLFiniteTimeAction* {
               // The wrapper gets the same 2.5 s as the ripple inside it, so the two run out
               // together; change both numbers or neither.
               return VLAccelDeccelAmplitude::actionWithAction(
                   VLRipple3D::actionWithDuration(2.5f, {32, 24}, {w.width / 2, w.height / 2}, w.width, 4,
                                                  60),
                   2.5f);
           }},
    Effect{"Waves3D, then Lens3D over the waved grid (ReuseGrid)",
           [](CGSize w) -> VLFiniteTimeAction* {
               // Both effects use a 15 by 10 mesh, so the lens can go on from the vertices the
               // waves left behind. The two parts add up to 1.2 + 1.3 = 2.5 s.
               return VLSequence::actions(
                   {VLWaves3D::actionWithDuration(1.2f, {15, 10}, 2, 25), VLReuseGrid::actionWithTimes(1),
                    VLLens3D::actionWithDuration(1.3f, {15, 10}, {w.width / 3, w.height / 2}, w.height / 2)});
           }},
};

} // namespace

VLNode* GridsScene::scene() {
    auto* layer = newAutoreleased<GridsScene>();
    // A failed init() gives the caller null instead of a half-built layer that has no stage to
    // show effects on.
    return layer->init() ? layer : nullptr;
}

bool GridsScene::init() {
    if (!VLLayer::init())
        return false;
    const CGSize win = VLDirector::sharedDirector()->winSize();
    _stage = RefPtr<VLNode>::make();
    _stage->setContentSize(win);
    if (VLSprite* picture = VLSprite::spriteWithFile(DemoLook::kPicture)) {
        // Nearest-pixel sampling keeps the picture's pixels hard-edged while the mesh stretches
        // them.
        picture->texture()->setAliasTexParameters();
        picture->setPosition({win.width / 2, win.height / 2});
        _stage->addChild(picture);
    } else {
        // A missing picture is logged but does not fail init(): the effects then run over an empty
        // stage and the captions still change.
        platform::Log::error("grids: %s did not load", DemoLook::kPicture);
    }
    addChild(_stage.get());
    // The effect's name on a band along the bottom, outside the stage so that no effect bends it.
    if (VLLayerColor* band =
            VLLayerColor::layerWithColor({20, 18, 48, 200}, win.width, DemoLook::kCaptionBand))
        addChild(band, 1);
    // Starts empty because show() writes the text. If the font does not load the pointer stays
    // null, which show() checks before it sets a string.
    _caption = VLLabelBMFont::labelWithString("", DemoLook::kCaptionFont);
    if (_caption) {
        _caption->setScale(0.5f);
        // Anchored at the middle of its left edge, so names of different length all begin 8 units
        // from the left and sit centred in the band's height.
        _caption->setAnchorPoint({0, 0.5f});
        _caption->setPosition({8, DemoLook::kCaptionBand / 2});
        addChild(_caption.get(), 2);
    }
    setTouchEnabled(true);
    return true;
}

void GridsScene::onEnter() {
    VLLayer::onEnter();
    // Depth only shows in perspective: the effects that lift the mesh need the 3-D projection.
    VLDirector* director = VLDirector::sharedDirector();
    // Must be read before the next line replaces it, since onExit() has no other record of the
    // projection to return to.
    _projection = director->projection();
    director->setProjection(VLDirector::Projection3D);
    // Starting here and not in init() means the first effect is made with the 3-D projection
    // already set, and entering again begins at the first effect.
    show(0);
    scheduleUpdate();
}

void GridsScene::onExit() {
    unscheduleUpdate();
    VLDirector::sharedDirector()->setProjection(_projection);
    VLLayer::onExit();
}

void GridsScene::show(std::size_t index) {
    // Callers pass _index + 1 without checking the end; the remainder wraps it. With 24 effects,
    // show(24) selects entry 0 and the caption reads "1/24".
    _index = index % kEffects.size();
    // Restarting the clock gives an effect reached by a click or key its full time on screen.
    _shown = 0;
    // The order matters: the old action is stopped first so that it cannot drive the mesh any
    // more, then the grid is switched off, and only at the end does the new action start.
    _stage->stopAllActions();
    // Started by hand instead of through runAction(), so the grid is gone at once and not at some
    // later step of the action manager, when it could hit the new effect.
    VLStopGrid::action()->startWithTarget(_stage.get());
    const Effect& effect = kEffects[_index];
    platform::Log::info("grids: %zu/%zu %s", _index + 1, kEffects.size(), effect.name);
    if (_caption)
        _caption->setString(std::to_string(_index + 1) + "/" + std::to_string(kEffects.size()) + "  " +
                            effect.name);
    _stage->runAction(effect.make(VLDirector::sharedDirector()->winSize()));
}

void GridsScene::update(float dt) {
    _shown += dt;
    // The key test stands first so that it is called on each update, even one on which the time is
    // up. When both hold in the same frame, the scene still moves on by one effect only.
    if (_keys.nextPressed() || _shown >= kEffectSeconds)
        show(_index + 1);
}

void GridsScene::vlTouchesBegan(const VLTouchSet&, VLEvent*) {
    // The touch set is not looked at, so several fingers landing together count as one step.
    show(_index + 1);
}
