/*
 * Draws five bars comparing a boat's base values, its current values and what full upgrades would
 * give. createStatsBars runs first: it stores the position and size, draws the red backgrounds and
 * makes the empty bars and labels. changeStatsBars then redraws the coloured bars for a boat, with
 * statRowFor turning values into x positions.
 */
#include "menus/front/ShopLayer.h"

#include "career/LocalizedFormat.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "menus/front/ShopLook.h"
#include "platform/core/Localization.h"
#include "ui/widgets/WKLWindow.h"

using platform::Localization;

namespace {

constexpr const char* kShopLargeFont = "zozazFontLarge2.fnt";

constexpr vlColor4F kBarBorder{0, 0, 0, 1};
constexpr vlColor4F kRedBar{1, 0.2f, 0.2f, 1};
constexpr vlColor4F kYellowBar{1, 1, 0.2f, 1};
constexpr vlColor4F kGreenBar{0.2f, 1, 0.2f, 1};
constexpr vlColor4F kBlueBar{0.2f, 0.5f, 1, 1};

// The order is shared with statOf and the bar and label arrays; row 0 is the top one.
constexpr std::array<const char*, 5> kStatNames{"Top Speed", "Acceleration", "Downforce", "Braking", "Armor"};

float statOf(const RozaAttributes& a, int row) {
    switch (row) {
    case 0:
        return a.topSpeed;
    case 1:
        return a.acceleration;
    case 2:
        return a.downforce;
    case 3:
        return a.braking;
    default:
        return a.armor;
    }
}

// One rectangle from x0 to x1, y0 to y1, bordered in black.
void drawBar(VLDrawNode* bar, float x0, float x1, float y0, float y1, vlColor4F fill) {
    if (!bar)
        return;
    // The same node is drawn again for each boat, so the old rectangle has to go first.
    bar->clear();
    const std::array<CGPoint, 4> corners{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}};
    bar->drawPolyWithVerts(corners.data(), corners.size(), fill, 1, kBarBorder);
}

} // namespace

// ---- The stat bars

ShopLayer::StatRow ShopLayer::statRowFor(float base, float total, float potential, float x, float width) {
    StatRow row;
    // Values are read as percentages of the bar and are not clamped. With x 50, width 200, base
    // 40, total 55 and potential 80, green ends at 130, blue runs from 130 to 160 and yellow ends
    // at 210.
    row.green = x + width * base / 100;
    row.blueLeft = row.green;
    row.blueRight = x + width * total / 100;
    row.yellow = x + width * potential / 100;
    return row;
}

void ShopLayer::createStatsBars(CGPoint position, CGSize size) {
    const float f = shop_look::k();
    mStatsBarPos = position;
    mStatsBarSize = size;
    // The names start past the window's corner pieces, whose brackets reach in beside the bottom row:
    // "Armor", at 8 points, stood on the bottom-left one.
    const float nameX = mStatsWindow ? mStatsWindow->textStartPastCorner(8 * f) : 8 * f;
    float y = position.y;
    // Built from the bottom up: Armor stands at position.y and Top Speed four steps above it.
    for (int r = 4; r >= 0; --r) {
        const auto row = static_cast<std::size_t>(r);
        VLDrawNode* red = VLDrawNode::node();
        if (red) {
            drawBar(red, position.x, position.x + size.width, y, y + size.height, kRedBar);
            mStatsContainer->addChild(red);
        }
        // Yellow is added before green and blue because it starts at the same left edge as green
        // and would cover both from on top.
        for (auto* bar : {&mYellowStatsBar[row], &mGreenStatsBar[row], &mBlueStatsBar[row]}) {
            *bar = VLDrawNode::node();
            if (*bar)
                mStatsContainer->addChild(bar->get());
        }
        // Name and value beside the bar, at 0.6 and 0.7. Above it at 0.8, 10 points up, each row's labels
        // stand level with the next row's bar and read as its own, the top row's run over the window's
        // header, and "Acceleration" over its bar.
        const float labelY = y + size.height / 2;
        shop_look::label(Localization::localized(kStatNames[row]), kShopLargeFont, {nameX, labelY}, 0.6f,
                         {0, 0.5f}, mStatsContainer.get());
        mStatsLabel[row] = shop_look::label("100", kShopLargeFont, {position.x + size.width + 8 * f, labelY},
                                            0.7f, {0, 0.5f}, mStatsContainer.get());
        // changeStatsBars uses the same step; if only one changed, bars and labels would drift
        // apart.
        y += size.height + 12 * f;
    }
}

void ShopLayer::changeStatsBars(const RozaStats& roza) {
    const RozaAttributes total = roza.getTotalStats();
    const RozaAttributes base = roza.baseAttributes();
    // Counted from the base, not the total, so upgrades already made are not added twice.
    const RozaAttributes potential = base + roza.getMaxUpgradeStats();
    for (int r = 0; r < 5; ++r) {
        const auto row = static_cast<std::size_t>(r);
        if (mStatsLabel[row])
            mStatsLabel[row]->setString(LocalizedFormat::format("%d", {static_cast<int>(statOf(total, r))}));
        const StatRow edges = statRowFor(statOf(base, r), statOf(total, r), statOf(potential, r),
                                         mStatsBarPos.x, mStatsBarSize.width);
        // At f = 1, with a bar height of 10 and the bottom at 20, row 4 starts at 20 and row 0 at
        // 20 + 4 * 22 = 108.
        const float y0 =
            mStatsBarPos.y + static_cast<float>(4 - r) * (mStatsBarSize.height + 12 * shop_look::k());
        const float y1 = y0 + mStatsBarSize.height;
        drawBar(mGreenStatsBar[row].get(), mStatsBarPos.x, edges.green, y0, y1, kGreenBar);
        drawBar(mBlueStatsBar[row].get(), edges.blueLeft, edges.blueRight, y0, y1, kBlueBar);
        // Drawing yellow last does not bring it to the front; the order of the nodes was set in
        // createStatsBars.
        drawBar(mYellowStatsBar[row].get(), mStatsBarPos.x, edges.yellow, y0, y1, kYellowBar);
    }
}

// Hides the names and values too, as they share the container; the bars keep their last shapes.
void ShopLayer::hideStatsBars() {
    shop_look::show(mStatsContainer.get(), false);
}

VLLabelBMFont* ShopLayer::statLabel(int row) const {
    // Rows outside 0 to 4 give null.
    return row >= 0 && row < 5 ? mStatsLabel[static_cast<std::size_t>(row)].get() : nullptr;
}
