/*
 * Keeps a selection on a grid of items and turns controller codes into moves and presses. The grid
 * is sized by initWithSize and then filled by populateContainer; installControlProfile lights the
 * current cell and makes the screen's handler current. Codes given to pressControl either move the
 * selection through moveAndColor, which shifts the highlight, or reach pressItem, which applies
 * the conditions of a touch before activating. The cells hold references, so an item stays alive
 * while it is in the grid, even off the stage.
 */
#include "ui/widgets/Navig2DMenuContainer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"

#include "engine/actions/VLEaseBack.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNodeShown.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "ui/widgets/WKLWindow.h"

namespace {

int cells(float count) {
    // The negated test also catches NaN, which fails every comparison. The upper limit is checked
    // before the cast because converting a float beyond int's range is undefined. So 0.5 gives 0,
    // 3.7 gives 3 and 5000 gives 1024.
    if (!(count >= 1))
        return 0;
    return count >= Navig2DMenuContainer::kMaxCells ? Navig2DMenuContainer::kMaxCells
                                                    : static_cast<int>(count);
}

// The window a highlight recolours: the item itself, or the live window an image item shows.
WKLWindow* highlightedWindow(VLNode* item) {
    if (auto* window = dynamic_cast<WKLWindow*>(item))
        return window;
    if (auto* sprite = dynamic_cast<VLMenuItemSprite*>(item))
        if (auto* window = dynamic_cast<WKLWindow*>(sprite->normalImage()); window && window->isLive())
            return window;
    return nullptr;
}

// Whether a touch could land on the item: a click lands on the screen, so an item wholly off it (sliding in
// or out) is out of reach.
bool reachesScreen(const VLMenuItem* item) {
    // The item's active area is taken into world space, so a parent that slides counts as much as
    // the item's own position.
    const CGRect screen{{0, 0}, VLDirector::sharedDirector()->winSize()};
    return item->nodeToWorldTransform().apply(item->activeArea()).intersectsRect(screen);
}

} // namespace

void Navig2DMenuContainer::initWithSize(CGSize size, bool loopBack) {
    const int columns = cells(size.width), rows = cells(size.height);
    // The whole counts are stored rather than the given size, so the range checks and moves agree
    // with the matrix: a width of 3.5 is kept as 3.
    mMatrixSize = {static_cast<float>(columns), static_cast<float>(rows)};
    mMatrix.assign(static_cast<std::size_t>(columns),
                   std::vector<RefPtr<VLNode>>(static_cast<std::size_t>(rows)));
    mCurrentPosition = {0, 0};
    mLoopBack = loopBack;
}

void Navig2DMenuContainer::populateContainer(std::span<VLNode* const> items) {
    const auto columns = static_cast<std::size_t>(mMatrixSize.width);
    const auto rows = static_cast<std::size_t>(mMatrixSize.height);
    for (std::size_t y = 0; y < rows; ++y)
        for (std::size_t x = 0; x < columns; ++x) {
            // With 3 columns, x 2 in row 1 reads item 2 + 1 * 3 = 5.
            const std::size_t index = x + y * columns;
            if (index >= items.size())
                return;
            VLNode* item = items[index];
            // A null or unsuitable item still uses up its place, so the items after it do not
            // shift.
            if (!dynamic_cast<VLMenuItemSprite*>(item) && !dynamic_cast<WKLWindow*>(item))
                continue;
            mMatrix[x][y] = item;
            // One scale serves the whole grid, that of the last item stored, so the items need a
            // common scale: highlighting sets an item to it.
            mOriginScale = item->scale();
        }
}

VLNode* Navig2DMenuContainer::itemAt(int x, int y) const {
    // The column is checked before its length is read. A grid without cells fails here too,
    // although its current position is (0, 0).
    if (x < 0 || y < 0 || x >= static_cast<int>(mMatrix.size()) ||
        y >= static_cast<int>(mMatrix[static_cast<std::size_t>(x)].size()))
        return nullptr;
    return mMatrix[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

VLNode* Navig2DMenuContainer::ptrAtCurrentPos() const {
    return itemAt(mCurrentPosition.x, mCurrentPosition.y);
}

void Navig2DMenuContainer::setPosition(CGPoint position) {
    // Written as a negated range so that NaN is refused as well. An x of 1.9 becomes column 1.
    if (!(position.x >= 0 && position.x < mMatrixSize.width && position.y >= 0 &&
          position.y < mMatrixSize.height))
        return;
    mCurrentPosition = {static_cast<int>(position.x), static_cast<int>(position.y)};
}

namespace {

// One step within [0, count): past an edge, wrapped or held.
int step(int at, int by, int count, bool loop) {
    const int next = at + by;
    if (next >= 0 && next < count)
        return next;
    // With no cells the position is held even when looping, since wrapping backwards would give
    // -1.
    if (!loop || count == 0)
        return at;
    // With 3 cells, left from 0 gives 2 and right from 2 gives 0.
    return next < 0 ? count - 1 : 0;
}

} // namespace

void Navig2DMenuContainer::moveLeft() {
    mCurrentPosition.x = step(mCurrentPosition.x, -1, static_cast<int>(mMatrixSize.width), mLoopBack);
}

void Navig2DMenuContainer::moveRight() {
    mCurrentPosition.x = step(mCurrentPosition.x, 1, static_cast<int>(mMatrixSize.width), mLoopBack);
}

void Navig2DMenuContainer::moveUp() {
    mCurrentPosition.y = step(mCurrentPosition.y, -1, static_cast<int>(mMatrixSize.height), mLoopBack);
}

void Navig2DMenuContainer::moveDown() {
    mCurrentPosition.y = step(mCurrentPosition.y, 1, static_cast<int>(mMatrixSize.height), mLoopBack);
}

// Runs a move and compares the items before and after it. A move held at an edge, wrapped onto the
// same cell or made between two empty cells changes nothing, so no pulse is started.
template <class Move>
void Navig2DMenuContainer::moveAndColor(Move move) {
    const RefPtr<VLNode> before(ptrAtCurrentPos());
    move();
    VLNode* after = ptrAtCurrentPos();
    if (after == before.get())
        return;
    // When the new cell is empty, the old highlight still goes off and nothing is lit until a move
    // reaches an item.
    colorCorners(before.get(), false);
    colorCorners(after, true);
}

void Navig2DMenuContainer::moveLeftAndColor() {
    moveAndColor([this] { moveLeft(); });
}

void Navig2DMenuContainer::moveRightAndColor() {
    moveAndColor([this] { moveRight(); });
}

void Navig2DMenuContainer::moveUpAndColor() {
    moveAndColor([this] { moveUp(); });
}

void Navig2DMenuContainer::moveDownAndColor() {
    moveAndColor([this] { moveDown(); });
}

void Navig2DMenuContainer::installControlProfile(VLNode* owner, RefPtr<ControlProfile>& profile,
                                                 Navig2DMenuContainer* navigation,
                                                 std::function<void(bool pressed, int code)> handler) {
    RootViewController* root = AppDelegate::getViewController();
    if (root)
        root->setupMFIController();
    if (GlobalSettings::sharedInstance()->isControllerActivated() && navigation)
        navigation->colorCurrentSelection();
    // The handler is used only when the profile is first made; later calls with the same profile
    // make it current again and ignore the handler they pass.
    if (!profile) {
        profile = ControlProfile::profileWithBlock(std::move(handler));
        profile->setOwner(owner);
    }
    if (root)
        root->setControlProfile(profile.get());
}

// There is no pressed flag here, so a handler that receives both presses and releases must pass on
// only one of them, or a button would act twice. A returns true even when the item refuses the
// press.
bool Navig2DMenuContainer::pressControl(int code) {
    switch (code) {
    case ControlEvent::kUp:
        moveUpAndColor();
        return true;
    case ControlEvent::kRight:
        moveRightAndColor();
        return true;
    case ControlEvent::kDown:
        moveDownAndColor();
        return true;
    case ControlEvent::kLeft:
        moveLeftAndColor();
        return true;
    case ControlEvent::kA:
        activate();
        return true;
    default:
        return false;
    }
}

void Navig2DMenuContainer::activate() {
    pressItem(ptrAtCurrentPos());
}

void Navig2DMenuContainer::pressItem(VLNode* node) {
    // Held until the end, because activating an item may take it off its screen.
    const RefPtr<VLNode> item(node);
    auto* menuItem = dynamic_cast<VLMenuItem*>(item.get());
    // An empty cell or an item that is not a menu item fails the cast and ends here.
    if (!menuItem || !menuItem->isEnabled() || !menuItem->isRunning() || menuItem->displayedOpacity() == 0 ||
        !vlNodeIsShown(menuItem) || !reachesScreen(menuItem))
        return;
    // Only a menu directly above the item can refuse for it; an item with another kind of parent
    // passes.
    if (const auto* menu = dynamic_cast<const VLMenu*>(menuItem->parent()); menu && !menu->enabled())
        return;
    if (auto* sprite = dynamic_cast<VLMenuItemSprite*>(menuItem)) {
        // The image is asked separately, since it has an opacity of its own and may be invisible
        // while the item is not.
        const auto* image = dynamic_cast<const VLRGBAProtocol*>(sprite->normalImage());
        if (image && image->displayedOpacity() == 0)
            return;
    }
    menuItem->activate();
}

void Navig2DMenuContainer::colorCorners(VLNode* item, bool on) {
    if (!item)
        return;
    if (WKLWindow* window = highlightedWindow(item))
        colorWindowCorner(window, on);
    // Switching off concerns windows alone: a pulse still running is left to finish, which brings
    // the item back to its rest scale.
    if (!on)
        return;
    // A pulse cut short leaves the item at an in-between scale. Stopping it and restoring the
    // scale first keeps two pulses from working on the item together.
    item->stopActionByTag(kPulseTag);
    item->setScale(mOriginScale);
    // From a rest scale of 1 the item goes to 1.05 in 0.15 seconds and back in another 0.15.
    VLFiniteTimeAction* pulse = VLSequence::actionOne(
        VLEaseBackIn::actionWithAction(
            VLScaleTo::actionWithDuration(kPulseSeconds, mOriginScale * kPulseScale)),
        VLEaseBackOut::actionWithAction(VLScaleTo::actionWithDuration(kPulseSeconds, mOriginScale)));
    if (!pulse)
        return;
    // The tag lets the next highlight find this pulse and stop it.
    pulse->setTag(kPulseTag);
    item->runAction(pulse);
}

void Navig2DMenuContainer::colorWindowCorner(WKLWindow* window, bool on) {
    if (!window)
        return;
    if (on)
        window->recolorCorners(kHighlightColor);
    else
        window->resetColors();
}

void Navig2DMenuContainer::colorCurrentSelection() {
    // The whole grid is cleared because setPosition and the plain moves change the cell without
    // touching highlights, so the lit window may be any of them.
    for (const std::vector<RefPtr<VLNode>>& column : mMatrix)
        for (const RefPtr<VLNode>& item : column)
            colorCorners(item.get(), false);
    colorCorners(ptrAtCurrentPos(), true);
}
