#include "tools/lab/LabMenusLayer.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "tools/lab/LabWidgets.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/menus/PagedGridMenu.h"
#include "ui/widgets/menus/ScrollingMenu.h"
#include "ui/widgets/menus/SlidingMenu.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kScrollingItems = 9;
constexpr int kSlidingItems = 7;
constexpr int kPagedItems = 7;
// The shop's carousel shows five items around the selection, which starts on the third.
constexpr int kScrollingShowing = 5;
constexpr int kScrollingStart = 2;
// The other two start in their middles, with items on both sides.
constexpr int kSlidingStart = 3;
constexpr int kPagedStart = 3;

} // namespace

VLScene* LabMenusLayer::scene() {
    return lab::sceneWith<LabMenusLayer>();
}

VLMenuItem* LabMenusLayer::button(const std::string& strip, int number, vlColor3B color) {
    const CGSize size{lab::points(72), lab::points(36)};
    const std::string text = std::to_string(number);
    auto* normal = newAutoreleased<WKLWindow>();
    auto* lit = newAutoreleased<WKLWindow>();
    if (!normal->initWithSize(size, 230, text, 1000, {0, 0}, false, 4, 0, WKLWindow::kDefaultCornerColor,
                              color) ||
        !lit->initWithSize(size, 255, text, 1000, {0, 0}, false, 4, 0, {255, 255, 255}, color))
        return nullptr;
    WeakRef<LabMenusLayer> self(this);
    VLMenuItemSprite* item =
        VLMenuItemSprite::itemWithNormalSprite(normal, lit, [self, strip, number](VLMenuItem*) {
            if (LabMenusLayer* layer = self.get())
                layer->selected(strip, number);
        });
    if (item)
        item->setCascadeOpacityEnabled(true);
    return item;
}

void LabMenusLayer::selected(const std::string& strip, int number) {
    lab::report("menus", strip + " selects item " + std::to_string(number));
    const std::string name = std::to_string(number);
    if (strip == "scrolling") {
        _scrollingName = name;
        // As the shop does: the other items fade and shrink by their distance from the new selection.
        if (_scrolling)
            _scrolling->applyEffectFromCurrentSelected(0.2f);
    } else if (strip == "sliding") {
        _slidingName = name;
    } else {
        _pagedName = name;
    }
    if (_status)
        _status->setString("SCROLLING " + _scrollingName + "   SLIDING " + _slidingName + "   PAGED " +
                           _pagedName);
}

bool LabMenusLayer::init() {
    if (!VLLayer::init())
        return false;
    addChild(VLLayerGradient::layerWithColor({24, 32, 64, 255}, {70, 110, 150, 255}), -10);
    lab::report("menus", "page menus");
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    const float centreX = screen.width / 2;
    if (VLLabelBMFont* title =
            lab::label(this, {255, 236, 170}, {0.5f, 1}, {centreX, screen.height - lab::points(3)}, 20))
        title->setString("MENUS   SWIPE A STRIP WITH THE MOUSE");
    auto caption = [&](const char* text, float y) {
        if (VLLabelBMFont* label = lab::label(this, {255, 236, 170}, {0, 0.5f}, {lab::points(6), y}, 20))
            label->setString(text);
    };

    // The sliding menu: items anchored at their lower left, the current one centred.
    std::vector<VLMenuItem*> items;
    for (int i = 0; i < kSlidingItems; ++i)
        items.push_back(button("sliding", i + 1, {40, 150, 90}));
    const float slidingY = screen.height * 0.75f;
    _sliding = SlidingMenu::menuWithArray(items, {centreX - lab::points(36), slidingY - lab::points(18)},
                                          lab::points(100));
    if (!_sliding)
        return false;
    addChild(_sliding.get());
    _sliding->manualySelectItem(items[kSlidingStart]);
    caption("SLIDING", slidingY + lab::points(28));

    // The scrolling strip, at the middle of the screen.
    items.clear();
    for (int i = 0; i < kScrollingItems; ++i)
        items.push_back(button("scrolling", i + 1, {40, 120, 220}));
    auto* scrolling = newAutoreleased<ScrollingMenu>();
    if (!scrolling->initWithArray(items, {centreX, screen.height / 2}, lab::points(100), kScrollingShowing))
        return false;
    _scrolling = scrolling;
    scrolling->setHasAlpha(true);
    scrolling->setHasScaleDown(true);
    scrolling->setIsAutoSelectingAtOrigin(true);
    addChild(scrolling);
    scrolling->manualySelectIdx(kScrollingStart, false);
    caption("SCROLLING", screen.height / 2 + lab::points(28));

    // The paged menu, lower down; here it keeps to its own touches, beside the other strips.
    items.clear();
    for (int i = 0; i < kPagedItems; ++i)
        items.push_back(button("paged", i + 1, {200, 110, 40}));
    const float pagedY = screen.height * 0.2f;
    _paged = PagedGridMenu::menuWithArray(items, 2, 2, {centreX, pagedY}, {lab::points(100), 0});
    if (!_paged)
        return false;
    _paged->SetSwipingOnMenuOnly(true);
    addChild(_paged.get());
    _paged->manualySelectItem(items[kPagedStart]);
    caption("PAGED", pagedY + lab::points(28));

    _status = lab::label(this, {140, 230, 255}, {0.5f, 0}, {centreX, lab::points(4)}, 20);
    scheduleUpdate();
    return true;
}

void LabMenusLayer::update(float) {
    // The sliding and paged menus leave their selection to their owner: once a strip has come to rest on a
    // new item, it is refreshed.
    if (_sliding && _sliding->state() == 0 && _sliding->numberOfRunningActions() == 0 &&
        _sliding->currentItemPos() != _slidingShown) {
        _slidingShown = _sliding->currentItemPos();
        _sliding->QVRefreshSelection();
        _sliding->applyOpacityFromCurrentSelected();
    }
    if (_paged && _paged->state() == 0 && _paged->numberOfRunningActions() == 0 &&
        _paged->iCurrentPage() != _pagedShown) {
        _pagedShown = _paged->iCurrentPage();
        _paged->QVRefreshSelection();
    }
}
