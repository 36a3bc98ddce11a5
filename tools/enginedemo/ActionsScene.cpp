/*
 * Shows the engine's actions side by side as small looping animations, a grid of boats and buoys
 * five rows high and six columns wide. onEnter() builds it all once: it takes the window's size,
 * loads the sheet, then fills the cells row by row through place(), which asks cellCentre() for
 * the spot. From then on the actions move the sprites, while draw() paints the water and the
 * seams. cellCentre() and draw() divide the same contentSize() by the same counts, which keeps
 * sprites and bands aligned, so the size must be set before a sprite is placed.
 */
#include "tools/enginedemo/ActionsScene.h"

#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLBezierBy.h"
#include "engine/actions/VLBlink.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLCatmullRom.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLEaseBack.h"
#include "engine/actions/VLEaseBounce.h"
#include "engine/actions/VLEaseElastic.h"
#include "engine/actions/VLEaseExponential.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLEaseSine.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLJumpBy.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLOrbitCamera.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLReverseTime.h"
#include "engine/actions/VLRotateBy.h"
#include "engine/actions/VLRotateTo.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSkewTo.h"
#include "engine/actions/VLSpawn.h"
#include "engine/actions/VLSpeed.h"
#include "engine/actions/VLTintBy.h"
#include "engine/actions/VLTintTo.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLActionFlip.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <array>
#include <memory>

namespace {

constexpr const char* kActionsSheet = "sheets/boats.plist";
// The counts size the tables below as well as the grid: after a raise, a band left out would be
// zero-filled and an ease left out would be a null function pointer.
constexpr int kActionsRows = 5;
constexpr int kActionsColumns = 6;

// The cast is unchecked, so the action must really be a VLActionInterval; passing an instant one
// is undefined behaviour.
VLRepeatForever* forever(VLFiniteTimeAction* action) {
    return VLRepeatForever::actionWithAction(static_cast<VLActionInterval*>(action));
}

// There and back again: the action, then its reverse.
VLRepeatForever* pingPong(VLActionInterval* action) {
    // The pair ends where it began and so repeats without drift, provided that reverse() undoes
    // the action.
    return forever(VLSequence::actions({action, action->reverse()}));
}

} // namespace

VLNode* ActionsScene::scene() {
    return newAutoreleased<ActionsScene>();
}

// Row 0 is the top one, so y counts down from the height. On a 480 x 320 scene a cell is 80 x 64:
// cell (0, 0) is centred at (40, 288) and cell (4, 5) at (440, 32).
CGPoint ActionsScene::cellCentre(int row, int column) const {
    const CGSize size = contentSize();
    const float w = size.width / kActionsColumns, h = size.height / kActionsRows;
    return {w * (static_cast<float>(column) + 0.5f), size.height - h * (static_cast<float>(row) + 0.5f)};
}

// Gives null, and drops the action, when the frame is unknown. The position is set before the
// action starts, so relative moves begin at the cell's centre; callers that need another start
// pass a null action and run their own afterwards.
VLSprite* ActionsScene::place(const char* frame, int row, int column, VLAction* action) {
    VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(frame);
    if (!sprite)
        return nullptr;
    sprite->setPosition(cellCentre(row, column));
    addChild(sprite);
    if (action)
        sprite->runAction(action);
    return sprite;
}

void ActionsScene::onEnter() {
    VLNode::onEnter();
    setContentSize(VLDirector::sharedDirector()->winSize());
    // A second entry keeps the sprites of the first. After a failed load there are none, so the
    // next entry tries again.
    if (!children().empty())
        return;
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // The buoy stands for the whole sheet here; rows 3 and 4 use the buoys from place() without a
    // null check and rely on this one.
    VLSpriteFrame* buoyFrame =
        frames->addSpriteFramesWithFile(kActionsSheet) ? frames->spriteFrameByName("buoy.png") : nullptr;
    if (!buoyFrame) {
        platform::Log::error("actions: the sheet %s did not load; nothing to show", kActionsSheet);
        return;
    }
    // Set on the texture, not on a sprite, so it holds for every sprite drawn from it.
    if (VLTexture2D* texture = buoyFrame->texture())
        texture->setAliasTexParameters();
    const char* boat = "boat_0.png";
    const char* buoy = "buoy.png";

    // Row 0: instant actions and composition.
    place(boat, 0, 0,
          forever(VLSequence::actions(
              {VLMoveBy::actionWithDuration(1, {24, 0}), VLFlipX::actionWithFlipX(true),
               VLMoveBy::actionWithDuration(1, {-24, 0}), VLFlipX::actionWithFlipX(false)})));
    // Hiding and showing take no time themselves; the delays make the 1.2-second cycle visible.
    place(buoy, 0, 1,
          forever(VLSequence::actions({VLHide::action(), VLDelayTime::actionWithDuration(0.3f),
                                       VLShow::action(), VLDelayTime::actionWithDuration(0.9f)})));
    // The jump has no displacement, so the buoy hops twice on the spot, then rests: 2 x 0.5 + 0.6
    // = 1.6 seconds a round.
    place(buoy, 0, 2,
          forever(VLSequence::actions(
              {VLRepeat::actionWithAction(VLJumpBy::actionWithDuration(0.5f, {}, 14, 1), 2),
               VLDelayTime::actionWithDuration(0.6f)})));
    // The parts differ in length: the tilt is done halfway through the rise.
    place(boat, 0, 3,
          pingPong(VLSpawn::actionOne(VLMoveBy::actionWithDuration(1.2f, {0, 16}),
                                      VLRotateBy::actionWithDuration(0.6f, -20))));
    static constexpr std::array<vlColor3B, 4> paints{
        {{255, 255, 255}, {255, 200, 80}, {120, 220, 255}, {255, 120, 160}}};
    // Shared ownership keeps the counter alive after onEnter() returns, and copies of the block go
    // on counting together. It starts at white, so the first call paints entry 1 and the fourth
    // wraps back to 0.
    auto paintIndex = std::make_shared<std::size_t>(0);
    place(boat, 0, 4,
          forever(VLSequence::actions({VLDelayTime::actionWithDuration(0.5f),
                                       VLCallBlockN::actionWithBlock([paintIndex](VLNode* node) {
                                           *paintIndex = (*paintIndex + 1) % paints.size();
                                           if (auto* sprite = dynamic_cast<VLSprite*>(node))
                                               sprite->setColor(paints[*paintIndex]);
                                       })})));
    // pingPong() calls reverse() on the VLReverseTime wrapper, not on the VLScaleTo inside, which
    // names a final scale and not a change.
    place(buoy, 0, 5, pingPong(VLReverseTime::actionWithAction(VLScaleTo::actionWithDuration(0.8f, 0.4f))));

    // Row 1: transforms.
    place(boat, 1, 0,
          forever(VLSequence::actions(
              {VLRotateTo::actionWithDuration(0.8f, 90), VLRotateTo::actionWithDuration(0.8f, 0)})));
    place(buoy, 1, 1, pingPong(VLScaleBy::actionWithDuration(0.6f, 1.6f, 0.7f)));
    place(boat, 1, 2, pingPong(VLSkewBy::actionWithDuration(0.7f, 30, 0)));
    place(buoy, 1, 3, pingPong(VLBezierBy::actionWithDuration(1.2f, {{24, 0}, {-20, 24}, {40, 24}})));
    // VLJumpTo takes absolute positions, hence the cell's centre as base. The first jump covers 24
    // points, each later one 48, from one side to the other.
    const CGPoint jumpHome = cellCentre(1, 4);
    place(buoy, 1, 4,
          forever(VLSequence::actions({VLJumpTo::actionWithDuration(1, jumpHome + CGPoint{24, 0}, 16, 3),
                                       VLJumpTo::actionWithDuration(1, jumpHome - CGPoint{24, 0}, 16, 3)})));
    place(boat, 1, 5, pingPong(VLMoveBy::actionWithDuration(0.9f, {0, -18})));

    // Row 2: blink, fade and tint.
    place(boat, 2, 0, forever(VLBlink::actionWithDuration(2, 4)));
    place(buoy, 2, 1,
          forever(VLSequence::actions(
              {VLFadeOut::actionWithDuration(0.8f), VLFadeIn::actionWithDuration(0.8f)})));
    place(boat, 2, 2,
          forever(VLSequence::actions(
              {VLFadeTo::actionWithDuration(0.7f, 60), VLFadeTo::actionWithDuration(0.7f, 255)})));
    // The last target is white, the untinted colour, so each round starts from the same state.
    place(buoy, 2, 3,
          forever(VLSequence::actions({VLTintTo::actionWithDuration(0.8f, 255, 210, 40),
                                       VLTintTo::actionWithDuration(0.8f, 60, 200, 255),
                                       VLTintTo::actionWithDuration(0.8f, 255, 255, 255)})));
    place(boat, 2, 4, pingPong(VLTintBy::actionWithDuration(1, -120, 40, -60)));
    place(
        buoy, 2, 5,
        forever(VLSequence::actions({VLDelayTime::actionWithDuration(0.4f), VLToggleVisibility::action()})));

    // Row 3: one ease curve per cell, each over the same there-and-back move.
    const std::array<VLActionInterval* (*)(VLActionInterval*), kActionsColumns> eases{
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseIn::actionWithAction(a, 3); },
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseExponentialOut::actionWithAction(a); },
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseSineInOut::actionWithAction(a); },
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseElasticOut::actionWithAction(a); },
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseBounceOut::actionWithAction(a); },
        [](VLActionInterval* a) -> VLActionInterval* { return VLEaseBackInOut::actionWithAction(a); },
    };
    for (int column = 0; column < kActionsColumns; ++column) {
        VLSprite* sprite = place(buoy, 3, column, nullptr);
        // Half of the 44-point move to the left, so that the travel is centred: in a cell centred
        // at x = 40 it runs from 18 to 62.
        sprite->setPosition(sprite->position() - CGPoint{22, 0});
        VLActionInterval* there = eases[column](VLMoveBy::actionWithDuration(1.2f, {44, 0}));
        // Eased afresh instead of through reverse(), so the way back follows the same curve from
        // its own start; VLEaseIn, for one, starts slowly both ways.
        VLActionInterval* back = eases[column](VLMoveBy::actionWithDuration(1.2f, {-44, 0}));
        sprite->runAction(forever(VLSequence::actions(
            {there, VLDelayTime::actionWithDuration(0.3f), back, VLDelayTime::actionWithDuration(0.3f)})));
    }

    // Row 4: a boat round a loop of buoys on a Catmull-Rom spline, a relative cardinal spline, a boat at
    // half speed and a camera orbit.
    VLPointArray* loop = VLPointArray::arrayWithCapacity(8);
    const CGPoint a = cellCentre(4, 0), b = cellCentre(4, 2);
    // The first point comes again at the end to close the loop; without it each repeat would jump
    // back to the start.
    for (CGPoint p : {a, CGPoint{(a.x + b.x) / 2, a.y + 20}, b, CGPoint{(a.x + b.x) / 2, a.y - 20}, a})
        loop->addControlPoint(p);
    // The markers sit on the loop's upper and lower points; the cell given to place() is
    // overwritten at once.
    for (CGPoint p : {CGPoint{(a.x + b.x) / 2, a.y + 20}, CGPoint{(a.x + b.x) / 2, a.y - 20}}) {
        VLSprite* marker = place(buoy, 4, 0, nullptr);
        marker->setPosition(p);
        marker->setScale(0.5f);
    }
    // The spline's points are absolute, and cell (4, 0) is its first one, so the boat starts on
    // the curve.
    place(boat, 4, 0, forever(VLCatmullRomTo::actionWithDuration(4, loop)));
    VLPointArray* wiggle = VLPointArray::arrayWithCapacity(4);
    for (CGPoint p : {CGPoint{0, 0}, CGPoint{14, 16}, CGPoint{-14, 0}, CGPoint{0, -14}})
        wiggle->addControlPoint(p);
    // These points are offsets and the last is not the first, so pingPong() brings the buoy home
    // along the same path.
    place(buoy, 4, 3, pingPong(VLCardinalSplineBy::actionWithDuration(1.5f, wiggle, 0)));
    VLActionInterval* bob = VLMoveBy::actionWithDuration(0.5f, {0, 18});
    // A finite count, not forever(): 100000 rounds of one second, at half speed, last about 55
    // hours.
    place(boat, 4, 4,
          VLSpeed::actionWithAction(
              VLRepeat::actionWithAction(VLSequence::actions({bob, bob->reverse()}), 100000), 0.5f));
    // A full 360-degree turn ends where it began, so the repeat shows no seam.
    place(boat, 4, 5, forever(VLOrbitCamera::actionWithDuration(3, 1, 0, 0, 360, 0, 0)));
}

void ActionsScene::draw() {
    // Harbour water in bands, one per row of action families, with the cell edges as lighter seams.
    const CGSize size = contentSize();
    static constexpr std::array<std::array<int, 3>, kActionsRows> bands{
        {{40, 52, 104}, {34, 64, 112}, {28, 76, 118}, {24, 88, 122}, {20, 100, 126}}};
    const float h = size.height / kActionsRows, w = size.width / kActionsColumns;
    for (int row = 0; row < kActionsRows; ++row) {
        const float top = size.height - h * static_cast<float>(row);
        vlDrawSolidRect({0, top - h}, {size.width, top},
                        DemoLook::rgb(bands[row][0], bands[row][1], bands[row][2]));
        // Drawn after its band to lie on top of it. The largest channel in the table is 126, so
        // adding 40 stays within 255.
        vlDrawSolidRect({0, top - 1}, {size.width, top},
                        DemoLook::rgb(bands[row][0] + 40, bands[row][1] + 40, bands[row][2] + 40));
    }
    for (int column = 1; column < kActionsColumns; ++column) {
        const float x = w * static_cast<float>(column);
        // The seams stop at h, above the last row, where the boat's loop spans three columns.
        vlDrawSolidRect({x, h}, {x + 1, size.height}, DemoLook::rgb(70, 110, 160));
    }
}
