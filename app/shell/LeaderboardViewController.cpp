/*
 * Builds a leaderboard screen once and refills it on each entry. init() lays out a title, a name
 * and a score label per catalogue board, and the "DONE" button; onEnter() then has refresh() read
 * the best scores into those labels, matched by index, and hands the screen's key profile to the
 * root view controller until onExit() takes it back. Button and keys both end in done(), which
 * leaves the dismissal to the delegate, or does it itself when the delegate is gone.
 */
#include "app/shell/LeaderboardViewController.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/GkLayer.h"
#include "app/shell/RootViewController.h"
#include "app/shell/Tools.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemLabel.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Log.h"

namespace {

constexpr const char* kFont = "zozazFontOutline2.fnt";
constexpr float kTextScale = 0.5f;
constexpr int kRowsPerColumn = 10;

// Lengths are written in phone points and doubled on an iPad: points(40) is 40 on a phone and 80
// there.
float points(float phonePoints) {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2 * phonePoints : phonePoints;
}

// Null when the font gives no label. An empty string becomes a single space, so a board without a
// title still gets a label. The parent holds the label as a child at z 1, above the backdrop at 0.
VLLabelBMFont* text(VLNode* parent, const std::string& string, vlColor3B color, CGPoint anchor,
                    CGPoint position) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString(string.empty() ? " " : string, kFont);
    if (!label)
        return nullptr;
    label->setScale(kTextScale);
    label->setColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label, 1);
    return label;
}

} // namespace

// The result is autoreleased, so whoever presents the screen must retain it.
LeaderboardViewController* LeaderboardViewController::controller(platform::GameCenter& center) {
    auto* screen = newAutoreleased<LeaderboardViewController>(center);
    if (!screen->init()) {
        platform::Log::error("Game Center: the leaderboard screen cannot be built (font %s)", kFont);
        return nullptr;
    }
    return screen;
}

LeaderboardViewController::LeaderboardViewController(platform::GameCenter& center) : _center(center) {}

bool LeaderboardViewController::init() {
    if (!VLLayer::init())
        return false;
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    addChild(VLLayerColor::layerWithColor({10, 16, 34, 255}), 0);
    // The first label doubles as the test of the font: without it the whole screen is refused,
    // before any row is made.
    if (!text(this, "LEADERBOARDS   ALL TIME", {255, 220, 120}, {0.5f, 1},
              {screen.width / 2, screen.height - points(6)}))
        return false;

    const auto& boards = _center.catalogue().leaderboards;
    // Row 0 sits at `top` and the tenth row at points(56), which makes nine gaps for ten rows. On
    // a phone screen 320 points high, top is 280 and a gap is (280 - 56) / 9, about 24.9.
    const float top = screen.height - points(40);
    // The rows share the height between the title and the "Done" button.
    const float rowHeight = (top - points(56)) / static_cast<float>(kRowsPerColumn - 1);
    // Half the screen less a margin of 16 points at either side. On a phone 480 points wide that
    // is 208: the first column runs from 16 to 224, the second from 256 to 464.
    const float columnWidth = screen.width / 2 - points(32);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        // Boards fill a column downwards before the next one starts: board 13 lands in column 1,
        // row 3.
        const int column = static_cast<int>(i) / kRowsPerColumn;
        const int row = static_cast<int>(i) % kRowsPerColumn;
        const float x = points(16) + static_cast<float>(column) * (screen.width / 2);
        const float y = top - static_cast<float>(row) * rowHeight;
        std::string title = boards[i].title;
        // The prefix is ten characters long, hence the substr(10). It is dropped from the label
        // alone; refresh() keeps the full title in _rows.
        if (title.rfind("Best lap: ", 0) == 0)
            title = title.substr(10);
        text(this, title, {200, 220, 255}, {0, 0.5f}, {x, y});
        // Names are anchored at their left edge and scores at their right, so the scores line up.
        // A label that could not be made is stored as null all the same, or later scores would
        // shift to the wrong board.
        _scores.emplace_back(text(this, "-", {255, 255, 255}, {1, 0.5f}, {x + columnWidth, y}));
    }
    if (boards.empty())
        text(this, "NO LEADERBOARDS", {255, 160, 160}, {0.5f, 0.5f}, {screen.width / 2, screen.height / 2});

    VLLabelBMFont* caption = VLLabelBMFont::labelWithString("DONE", kFont);
    if (!caption)
        return false;
    caption->setColor({140, 230, 255});
    // The layer holds the menu, which holds this item and its block; a strong reference back to
    // the layer would close a cycle and keep the screen alive.
    VLMenuItemLabel* item = VLMenuItemLabel::itemWithLabel(
        caption, [self = WeakRef<LeaderboardViewController>(this)](VLMenuItem*) {
            if (LeaderboardViewController* screenController = self.get())
                screenController->done();
        });
    if (!item)
        return false;
    item->setScale(0.75f);
    VLMenu* menu = VLMenu::menuWithItems({item});
    // One step ahead of the layer, which swallows what reaches it; at the same or a later priority
    // the button could lose its touches to the layer.
    menu->setTouchPriority(kTouchPriority - 1);
    menu->setPosition({screen.width / 2, points(18)});
    addChild(menu, 2);
    return true;
}

void LeaderboardViewController::registerWithTouchDispatcher() {
    // Every touch stops here but Done's: the screen underneath, its director paused, is out of reach.
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Claiming the touch is what makes the swallowing take effect.
bool LeaderboardViewController::vlTouchBegan(VLTouch*, VLEvent*) {
    return true;
}

void LeaderboardViewController::onEnter() {
    VLLayer::onEnter();
    refresh();
    // Over the screen that opened it, the keys are its own, or they would work that screen unseen: Back (B,
    // Escape, Backspace) and A are "Done", its only button.
    RootViewController* root = AppDelegate::getViewController();
    if (!root)
        return;
    // Made at the first entry and reused at later ones, since onExit() removes the profile from
    // the root but keeps it here.
    if (!_controlProfile) {
        _controlProfile = ControlProfile::profileWithBlock(
            [self = WeakRef<LeaderboardViewController>(this)](bool pressed, int code) {
                if (LeaderboardViewController* screen = self.get();
                    screen && pressed && (ControlEvent::isBack(code) || code == ControlEvent::kA))
                    screen->done();
            });
        _controlProfile->setOwner(this);
    }
    root->addControlProfile(_controlProfile.get());
}

void LeaderboardViewController::onExit() {
    if (RootViewController* root = AppDelegate::getViewController(); root && _controlProfile)
        root->removeControlProfile(_controlProfile.get());
    VLLayer::onExit();
}

// Goes by the catalogue as it is now, while the labels date from init(); the check on _scores
// covers an index without a label. A board with no score yet shows "-". Ascending boards, where
// lower is better, are written as lap times and the others as plain numbers.
void LeaderboardViewController::refresh() {
    const auto& boards = _center.catalogue().leaderboards;
    _rows.clear();
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const auto best = _center.bestScore(boards[i].identifier);
        std::string shown = "-";
        if (best)
            shown = boards[i].ascending ? formatLap(*best) : std::to_string(*best);
        if (i < _scores.size() && _scores[i])
            _scores[i]->setString(shown);
        _rows.push_back(boards[i].title + "  " + shown);
    }
}

// Held weakly, so the layer that opened the screen may go first; done() has a path for that.
void LeaderboardViewController::setLeaderboardDelegate(GkLayer* delegate) {
    _delegate = delegate;
}

void LeaderboardViewController::done() {
    // Kept alive through the delegate's dismissal, which lets the root view controller release it.
    RefPtr<LeaderboardViewController> keep(this);
    if (GkLayer* delegate = _delegate.get()) {
        delegate->leaderboardViewControllerDidFinish(this);
        return;
    }
    // The layer that opened the screen has gone with its scene: the screen must still let the game go on.
    VLDirector::sharedDirector()->resume();
    // Dismisses only if this screen is still the one presented, so that another modal screen is
    // not closed in its place.
    if (RootViewController* root = AppDelegate::getViewController())
        if (root->visibleViewController() == this)
            root->dismissViewController();
}

std::vector<std::string> LeaderboardViewController::rows() const {
    return _rows;
}

std::string LeaderboardViewController::formatLap(long long hundredths) {
    return Tools::formatPreciseTime(static_cast<float>(hundredths) / 100.0f);
}
