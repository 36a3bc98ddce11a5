/*
 * Plays a table of transitions by chaining pages, each of which knows only its own running index.
 * The index selects both the picture of the page and the transition that leaves it. When a page
 * has fully arrived it starts a short hold; a click, a key or the end of that hold calls next(),
 * which builds the page with the following index, captions both pages and hands the transition to
 * the director. The new page then repeats the cycle.
 */
#include "tools/enginedemo/TransitionsScene.h"

#include "engine/core/base/VLException.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTileMapAtlas.h"
#include "engine/nodes/VLTransitionCrossFade.h"
#include "engine/nodes/VLTransitionFade.h"
#include "engine/nodes/VLTransitionFlipX.h"
#include "engine/nodes/VLTransitionMoveInL.h"
#include "engine/nodes/VLTransitionPageTurn.h"
#include "engine/nodes/VLTransitionProgress.h"
#include "engine/nodes/VLTransitionRotoZoom.h"
#include "engine/nodes/VLTransitionTurnOffTiles.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kTiles = "tilemap/harbour_tiles.png";
constexpr const char* kMap = "tilemap/harbour.tga";

// One row of the table: the name to show, and a plain function pointer that builds the transition.
// The pointer hides the differing parameters of the factories, so next() can call them all alike.
struct Variant {
    const char* name;
    VLTransitionScene* (*make)(float duration, VLScene* scene);
};

// Adapts a factory that takes just a duration and a scene; the conversion to the base pointer
// gives every instance the signature Variant::make needs.
template <class T>
VLTransitionScene* plain(float d, VLScene* s) {
    return T::transitionWithDuration(d, s);
}

// The same for factories that also want an orientation. It is a template argument because a plain
// function pointer cannot carry a captured value.
template <class T, int Orientation>
VLTransitionScene* oriented(float d, VLScene* s) {
    return T::transitionWithDuration(d, s, Orientation);
}

// The array's size is deduced from the list, so adding a row also updates the wrap-around and the
// total in the captions. The order here is the order of play.
const std::array kVariants{
    Variant{"PageTurn",
            [](float d, VLScene* s) -> VLTransitionScene* {
                return VLTransitionPageTurn::transitionWithDuration(d, s, false);
            }},
    Variant{"RotoZoom", &plain<VLTransitionRotoZoom>},
    Variant{"JumpZoom", &plain<VLTransitionJumpZoom>},
    Variant{"MoveInL", &plain<VLTransitionMoveInL>},
    Variant{"MoveInR", &plain<VLTransitionMoveInR>},
    Variant{"MoveInT", &plain<VLTransitionMoveInT>},
    Variant{"MoveInB", &plain<VLTransitionMoveInB>},
    Variant{"SlideInL", &plain<VLTransitionSlideInL>},
    Variant{"SlideInR", &plain<VLTransitionSlideInR>},
    Variant{"SlideInT", &plain<VLTransitionSlideInT>},
    Variant{"SlideInB", &plain<VLTransitionSlideInB>},
    Variant{"ShrinkGrow", &plain<VLTransitionShrinkGrow>},
    Variant{"FlipX", &oriented<VLTransitionFlipX, 1>},
    Variant{"FlipY", &oriented<VLTransitionFlipY, 0>},
    Variant{"FlipAngular", &oriented<VLTransitionFlipAngular, 1>},
    Variant{"ZoomFlipX", &oriented<VLTransitionZoomFlipX, 0>},
    Variant{"ZoomFlipY", &oriented<VLTransitionZoomFlipY, 1>},
    Variant{"ZoomFlipAngular", &oriented<VLTransitionZoomFlipAngular, 0>},
    Variant{"CrossFade", &plain<VLTransitionCrossFade>},
    Variant{"TurnOffTiles", &plain<VLTransitionTurnOffTiles>},
    Variant{"SplitCols", &plain<VLTransitionSplitCols>},
    Variant{"SplitRows", &plain<VLTransitionSplitRows>},
    Variant{"FadeTR", &plain<VLTransitionFadeTR>},
    Variant{"FadeBL", &plain<VLTransitionFadeBL>},
    Variant{"FadeUp", &plain<VLTransitionFadeUp>},
    Variant{"FadeDown", &plain<VLTransitionFadeDown>},
    Variant{"PageTurn backwards",
            [](float d, VLScene* s) -> VLTransitionScene* {
                // The same class as the first row, with the backwards flag set; the name differs
                // so that the caption and the log tell the two apart.
                return VLTransitionPageTurn::transitionWithDuration(d, s, true);
            }},
    Variant{"ProgressRadialCCW", &plain<VLTransitionProgressRadialCCW>},
    Variant{"ProgressRadialCW", &plain<VLTransitionProgressRadialCW>},
    Variant{"ProgressHorizontal", &plain<VLTransitionProgressHorizontal>},
    Variant{"ProgressVertical", &plain<VLTransitionProgressVertical>},
    Variant{"ProgressInOut", &plain<VLTransitionProgressInOut>},
    Variant{"ProgressOutIn", &plain<VLTransitionProgressOutIn>},
    Variant{"Fade", &plain<VLTransitionFade>},
};

// Hands a click anywhere on the page to the page.
class ClickLayer : public VLLayer {
public:
    explicit ClickLayer(TransitionsScene* page) : _page(page) {}
    // Repeated clicks need no filter here, since next() ignores every call after the first.
    void vlTouchesBegan(const VLTouchSet&, VLEvent*) override { _page->next(); }

private:
    // The page owns this layer.
    TransitionsScene* _page;
};

// A missing picture is logged and leaves the page without one; the caption and the clicks still
// work.
void addSplash(VLNode* page, CGSize win) {
    if (VLSprite* picture = VLSprite::spriteWithFile(DemoLook::kPicture)) {
        picture->texture()->setAliasTexParameters();
        picture->setPosition({win.width / 2, win.height / 2});
        page->addChild(picture);
    } else {
        platform::Log::error("transitions: %s did not load", DemoLook::kPicture);
    }
}

// The gradient is added before the map is tried, so it remains as the backdrop on both failure
// paths, the exception and the null result.
void addHarbour(VLNode* page, CGSize win) {
    page->addChild(VLLayerGradient::layerWithColor({38, 28, 84, 255}, {242, 128, 84, 255}));
    VLTileMapAtlas* map = nullptr;
    // A map file missing from the bundle raises: the page then shows its sky alone.
    try {
        map = VLTileMapAtlas::tileMapAtlasWithTileFile(kTiles, kMap, 16, 16);
    } catch (const VLException& e) {
        platform::Log::error("transitions: the tile map %s over %s did not load: %s", kMap, kTiles, e.what());
        return;
    }
    if (map) {
        map->texture()->setAliasTexParameters();
        // The smaller ratio wins, so the whole map fits on screen. A map of 320 x 160 on a screen
        // of 480 x 320 gives min(1.5, 2) = 1.5. The lower bound of 1 prevents a division by zero
        // for an empty map.
        map->setScale(std::min(win.width / std::max(1.0f, map->contentSize().width),
                               win.height / std::max(1.0f, map->contentSize().height)));
        page->addChild(map);
    } else {
        platform::Log::error("transitions: the tile map %s over %s did not load", kMap, kTiles);
    }
}

} // namespace

VLNode* TransitionsScene::scene() {
    // The chain starts at index 0; next() makes all later pages itself.
    auto* page = newAutoreleased<TransitionsScene>(0);
    return page->init() ? page : nullptr;
}

bool TransitionsScene::init() {
    if (!VLScene::init())
        return false;
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // Neighbouring pages differ in parity, so a transition runs between two different pictures.
    if (_index % 2 == 0)
        addSplash(this, win);
    else
        addHarbour(this, win);
    // The name of the transition under way, on both pages, so that any moment of it says which it is.
    if (VLLayerColor* band =
            VLLayerColor::layerWithColor({20, 18, 48, 200}, win.width, DemoLook::kCaptionBand))
        addChild(band, 5);
    // Only the first page opens with a hint; the others get their text from the next() that
    // created them.
    _caption = VLLabelBMFont::labelWithString(_index == 0 ? "Transitions: click for the next" : "",
                                              DemoLook::kCaptionFont);
    if (_caption) {
        _caption->setScale(0.5f);
        _caption->setAnchorPoint({0, 0.5f});
        _caption->setPosition({8, DemoLook::kCaptionBand / 2});
        addChild(_caption.get(), 6);
    }
    auto* clicks = newAutoreleased<ClickLayer>(this);
    if (clicks->init()) {
        // Touches are off until enabled here. The layer sits above the picture, the band and the
        // caption.
        clicks->setTouchEnabled(true);
        addChild(clicks, 10);
    }
    return true;
}

void TransitionsScene::setCaption(const std::string& text) {
    if (_caption)
        _caption->setString(text);
}

// The hold is counted from the end of the transition, so the time spent arriving does not shorten
// it.
void TransitionsScene::onEnterTransitionDidFinish() {
    VLScene::onEnterTransitionDidFinish();
    _shown = 0;
    scheduleUpdate();
}

// Stops the hold timer also when the page is left by some way other than next(), which has already
// stopped it.
void TransitionsScene::onExitTransitionDidStart() {
    unscheduleUpdate();
    VLScene::onExitTransitionDidStart();
}

void TransitionsScene::update(float dt) {
    _shown += dt;
    if (_keys.nextPressed() || _shown >= kHoldSeconds)
        next();
}

// A click, a key and the end of the hold can come close together while this page is still alive.
// The flag is set before any other work, so only the first of them starts a transition.
void TransitionsScene::next() {
    if (_leaving)
        return;
    _leaving = true;
    unscheduleUpdate();
    // The running index grows without wrapping; the remainder picks the row. With 34 rows, index
    // 33 plays the last and index 34 the first again.
    const Variant& variant = kVariants[_index % kVariants.size()];
    auto* following = newAutoreleased<TransitionsScene>(_index + 1);
    if (!following->init())
        return;
    platform::Log::info("transitions: %zu/%zu %s", _index % kVariants.size() + 1, kVariants.size(),
                        variant.name);
    // Counted from 1 for the reader: index 33 gives "34/34  Fade" and index 34 gives "1/34
    // PageTurn".
    const std::string caption = std::to_string(_index % kVariants.size() + 1) + "/" +
                                std::to_string(kVariants.size()) + "  " + variant.name;
    setCaption(caption);
    following->setCaption(caption);
    // The director receives the transition, not the page itself; the new page goes in as the
    // transition's target.
    if (VLTransitionScene* transition = variant.make(kTransitionSeconds, following))
        VLDirector::sharedDirector()->replaceScene(transition);
}
