/*
 * Scrolls the credits over a running race, using a few labels as a ring over a longer list of
 * lines. initWithGame loads the lines, stacks the labels, builds Back and starts the frame
 * updates; each update then serves the race (ammunition, targets, clean-up) before it moves the
 * column. A label that passes an end of the column jumps to the other end and takes the next line,
 * so mTopIndex, mLowIndex, mTopLabel and mBottomLabel have to change together. The race is held
 * weakly, and each step that needs it does nothing once it is gone.
 */
#include "menus/front/CreditLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/VisibleScreen.h"
#include "app/sounds/WKLSounds.h"
#include "career/TargetStats.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLTransitionFade.h"
#include "menus/front/CreditInfo.h"
#include "menus/front/MenuButtons.h"
#include "menus/front/SceneOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/actors/Target.h"
#include "race/session/GameLayer.h"
#include "ui/widgets/Navig2DMenuContainer.h"

#include <algorithm>

namespace {

constexpr const char* kFont = "zozazFontLargeOutline2.fnt";
constexpr int kBackSound = 36;

} // namespace

CreditLayer* CreditLayer::layerWithGame(GameLayer* game) {
    auto* layer = newAutoreleased<CreditLayer>();
    return layer->initWithGame(game) ? layer : nullptr;
}

CreditLayer::CreditLayer() = default;
CreditLayer::~CreditLayer() = default;

bool CreditLayer::initWithGame(GameLayer* game) {
    if (!VLLayer::init() || !game)
        return false;
    // One touch at a time, to match the targeted delegate registered below and the single-touch
    // handlers.
    setTouchMode(kVLTouchesOneByOne);
    setTouchEnabled(true);
    mGameLayerRef = game;
    mCredits = CreditsList::fromBundle();

    mFactor = MenuButtons::deviceFactor();
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();
    mColumnScale = tablet ? kTabletColumnScale : 1;
    mSpacing = kLineSpacing * mColumnScale;
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    mTopLine = kTopLineY * mColumnScale;
    // On a screen 480 wide this is 300. The first line stands at 260 on a phone and at 624 on a
    // tablet (260 * 2.4), each next one mSpacing lower.
    const float x = screen.width * 5 / 8;
    const float top = kFirstLineY * mColumnScale;
    mLabels.reserve(kLabelCount);
    for (int i = 0; i < kLabelCount; ++i) {
        VLLabelBMFont* label = VLLabelBMFont::labelWithString("", kFont);
        if (!label)
            return false;
        label->setPosition({x, top - mSpacing * static_cast<float>(i)});
        mLabels.emplace_back(label);
        addChild(label);
        show(label, i, false);
    }
    mTopIndex = 0;
    mLowIndex = kLabelCount - 1;
    // The labels were stacked downwards, so the first is the highest and the last the lowest;
    // scroll places recycled labels relative to these two.
    mTopLabel = mLabels.front();
    mBottomLabel = mLabels.back();

    // The layer holds the menu, the menu the button and the button this callback: a strong
    // reference here would close the circle and keep the layer alive.
    WeakRef<CreditLayer> weak(this);
    VLMenuItemSprite* back =
        MenuButtons::textButton("Back", {100, 50}, 8, {255, 0, 0}, {129, 20, 235}, [weak] {
            if (RefPtr<CreditLayer> self = weak.get())
                self->onBack();
        });
    if (!back)
        return false;
    // Anchored at its top-left corner, so that the position below names that corner: (5, 315) on a
    // phone 480 wide, with y at 756 on a tablet.
    back->setAnchorPoint({0, 1});
    back->setPosition({kBackCorner.x * screen.width / kPhoneWidth, kBackCorner.y * mColumnScale});
    mMenu = VLMenu::menuWithItems({back});
    mMenu->setPosition({0, 0});
    addChild(mMenu.get(), 3);
    // B (Backspace) and the pause (Escape) reach the race under the credits, which has them press Back.
    WeakRef<VLMenuItemSprite> backItem(back);
    game->setBackHandler([backItem] { Navig2DMenuContainer::pressItem(backItem.get()); });

    mCurrentSpeed = kStartSpeed;
    scheduleUpdate();
    return true;
}

// Adds the count after the first remainder because % keeps the sign of a negative index in C++.
// With 37 lines, 37 gives 0 and -1 gives (-1 + 37) % 37 = 36. An empty list gives 0, which is no
// valid index: show returns before using it.
int CreditLayer::wrapped(int index, int count) {
    if (count <= 0)
        return 0;
    return ((index % count) + count) % count;
}

void CreditLayer::show(VLLabelBMFont* label, int index, bool fadeIn) {
    if (mCredits.empty())
        return;
    const CreditInfo& line =
        *mCredits[static_cast<std::size_t>(wrapped(index, static_cast<int>(mCredits.size())))];
    label->setString(line.txt());
    label->setScale(line.scale());
    label->setColor(line.color());
    if (!fadeIn)
        return;
    label->setOpacity(0);
    // A label can be recycled while its last fade still runs; stopping that one leaves a single
    // action in charge of the opacity.
    label->stopAllActions();
    label->runAction(VLFadeIn::actionWithDuration(kFadeIn));
}

void CreditLayer::update(float dt) {
    refillAmmo();
    spawnTargets();
    cleanUp();
    // Guards the scroll against a nested call, which would move the labels twice and shift the
    // indices in the middle of a pass.
    if (isUpdating)
        return;
    isUpdating = true;
    scroll(dt);
    isUpdating = false;
}

void CreditLayer::refillAmmo() {
    if (GameLayer* game = mGameLayerRef.get())
        if (Hero* hero = game->hero())
            hero->refillAmmo(kAmmo);
}

void CreditLayer::spawnTargets() {
    GameLayer* game = mGameLayerRef.get();
    Hero* hero = game ? game->hero() : nullptr;
    // Exactly at the top speed: no target comes while the boat is held back.
    if (!hero || hero->getSpeed() != hero->getTopSpeed() || platform::Random::rand() % kTargetChance != 0)
        return;
    // Placed level with the boat and 1400 ahead of it. At one chance in 100 a frame, a race at 60
    // frames a second gets a target about every 1.7 seconds on average at top speed.
    auto stats = RefPtr<TargetStats>::make();
    const CGPoint at{hero->position().x + kTargetAhead, hero->position().y};
    if (!stats->initWith(at, kTargetMap, kTargetHp))
        return;
    Target* target = Target::targetWith(stats.get());
    if (!target)
        return;
    target->setScale(kTargetScale);
    game->addGameObject(target, kTargetZ);
    platform::Log::info("credits: a target at x %.0f", at.x);
}

void CreditLayer::cleanUp() {
    GameLayer* game = mGameLayerRef.get();
    if (!game || !game->hero())
        return;
    // With the boat at x 1000 and a factor of 1, objects below x 700 go. An object ahead gives a
    // negative difference and stays.
    const float heroX = game->getHeroPosX();
    const float behind = kCleanUpBehind * mFactor;
    const std::vector<RefPtr<GameObject>>& objects = game->getGameObjectArray();
    // Each removal shortens the array under the walk: the index stays, so the next object is not skipped.
    for (std::size_t i = 0; i < objects.size();) {
        GameObject* object = objects[i].get();
        if (heroX - object->position().x > behind)
            game->removeGameObject(object);
        else
            ++i;
    }
}

void CreditLayer::scroll(float dt) {
    // Positive moves the lines up, negative down, and zero recycles nothing. At a speed of 50 and
    // a factor of 1 the first label needs 90 points to pass the phone's top line, about 1.8
    // seconds.
    const float v = mCurrentSpeed * mFactor;
    for (const RefPtr<VLLabelBMFont>& held : mLabels) {
        VLLabelBMFont* label = held.get();
        label->setPosition({label->position().x, label->position().y + v * dt});
        if (v > 0 && label->position().y > mTopLine) {
            label->setPosition({label->position().x, mBottomLabel->position().y - mSpacing});
            const int count = static_cast<int>(mCredits.size());
            mTopIndex = wrapped(mTopIndex + 1, count);
            mLowIndex = wrapped(mLowIndex + 1, count);
            show(label, mLowIndex, true);
        } else if (v < 0 && label->position().y < bottomLine()) {
            // The same jump mirrored for downward scrolling: the label goes above the highest one
            // and shows the line before the window, so from 0 the top index wraps to 36.
            label->setPosition({label->position().x, mTopLabel->position().y + mSpacing});
            const int count = static_cast<int>(mCredits.size());
            mTopIndex = wrapped(mTopIndex - 1, count);
            mLowIndex = wrapped(mLowIndex - 1, count);
            show(label, mTopIndex, true);
        }
        // After a jump the recycled label may still be held as the highest (or lowest) while
        // standing at the other end; comparing each label as it passes hands the role to the right
        // neighbour.
        if (label->position().y > mTopLabel->position().y)
            mTopLabel = label;
        if (label->position().y < mBottomLabel->position().y)
            mBottomLabel = label;
    }
}

void CreditLayer::onBack() {
    if (mLeaving)
        return;
    MenuButtons::playSound(kBackSound, 0.7f);
    VLScene* options = SceneOptions::scene();
    if (!options)
        return;
    // Set only once the options scene exists, so a scene that fails to build leaves Back usable.
    // From here on further presses during the fade are ignored.
    mLeaving = true;
    VLDirector::sharedDirector()->replaceScene(VLTransitionFade::transitionWithDuration(kBackFade, options));
}

void CreditLayer::onEnter() {
    VLLayer::onEnter();
    VisibleScreen::enter("credits");
}

void CreditLayer::registerWithTouchDispatcher() {
    // Not swallowed: the race's own touch controls keep working under the credits.
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, false);
}

bool CreditLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    touchOrigin = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    return true;
}

void CreditLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    touchStop = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
}

void CreditLayer::vlTouchEnded(VLTouch*, VLEvent*) {
    // Dragging the list is not finished: nothing sets bMoving, so the speed stays as it is.
    if (!bMoving)
        return;
    bMoving = false;
    if (fMoveDelta != 0)
        mCurrentSpeed = std::clamp(fMoveDelta, -kMaxDragSpeed, kMaxDragSpeed);
}
