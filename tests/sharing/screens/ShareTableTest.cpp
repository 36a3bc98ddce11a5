/*
 * Exercises the share screens' scrolling table in three ways: wheel and touch input, key input,
 * and the size of a row's art. The first test hangs the table in the fixture's window, since its
 * touches must reach it through the scene, while the other two call the table directly and never
 * add it to a window. Choices arrive through the select handler, which appends each path to a
 * local vector, so a test can check both which row was chosen and how often.
 */
#include "sharing/screens/ShareTable.h"

#include "ShareScreenTestSupport.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/DeviceProfile.h"
#include "sharing/screens/ShareStyle.h"

#include <functional>

namespace {

using ShareTableTest = ShareScreenTest;
using Path = ShareTable::IndexPath;

// Two sections of eight rows: far taller than the 200-point box they scroll in.
std::vector<ShareTableSection> longSections() {
    std::vector<ShareTableSection> sections(2);
    for (std::size_t s = 0; s < 2; ++s) {
        sections[s].header = s ? "Services" : "Actions";
        for (int r = 0; r < 8; ++r) {
            ShareTableRow row;
            row.text = "Row " + std::to_string(r);
            row.accessory = ShareTableRow::Accessory::Disclosure;
            sections[s].rows.push_back(row);
        }
    }
    return sections;
}

// In SDL a positive `y` is a turn away from the user, which the table takes as moving towards its
// first row; a negative one raises the scroll offset.
SDL_Event wheel(int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    return event;
}

TEST_F(ShareTableTest, WheelAndDragScrollWithinTheRowsAndATapChoosesTheRowUnderIt) {
    ShareTable* table = ShareTable::tableWithSize(CGSize{480, 200});
    ASSERT_NE(table, nullptr);
    table->setSections(longSections());
    _window->addChild(table);
    std::vector<Path> chosen;
    table->setSelectHandler([&chosen](Path path) { chosen.push_back(path); });
    // Everything below needs room to scroll: with a maximum of 0 the wheel and drag checks could
    // not tell a moving table from a fixed one.
    ASSERT_GT(table->maxScrollOffset(), 0);

    table->handleEvent(wheel(1));
    EXPECT_EQ(table->scrollOffset(), 0) << "nothing above the first row";
    table->handleEvent(wheel(-2));
    EXPECT_EQ(table->scrollOffset(), 2 * ShareTable::kWheelStep);
    table->handleEvent(wheel(-1000));
    EXPECT_EQ(table->scrollOffset(), table->maxScrollOffset()) << "nothing below the last row";

    // A drag moves the rows with the finger and chooses nothing.
    table->scrollTo(0);
    // GL points grow upwards, so a finger going from 100 to 160 pushes the rows up by 60 and the
    // offset goes from 0 to 60.
    touch(VLTouchType::Began, CGPoint{240, 100});
    touch(VLTouchType::Moved, CGPoint{240, 160});
    touch(VLTouchType::Ended, CGPoint{240, 160});
    EXPECT_EQ(table->scrollOffset(), 60);
    EXPECT_TRUE(chosen.empty());

    // Asked for after the drag, because the rectangle follows the scroll offset. The table stands
    // at the window's origin, so its points serve as touch points unchanged.
    const CGRect second = table->rowRect(Path{0, 1});
    tap(CGPoint{240, second.origin.y + second.size.height / 2});
    // The parentheses around the path keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(chosen, std::vector<Path>{(Path{0, 1})});
    tap(CGPoint{240, 250});
    EXPECT_EQ(chosen.size(), 1u) << "a tap outside the table is not its";
}

TEST_F(ShareTableTest, KeysMoveTheFrameAcrossSectionsKeepItInViewAndChoose) {
    ShareTable* table = ShareTable::tableWithSize(CGSize{480, 200});
    table->setSections(longSections());
    std::vector<Path> chosen;
    table->setSelectHandler([&chosen](Path path) { chosen.push_back(path); });
    EXPECT_FALSE(table->controlEvent(true, ShareStyle::kA)) << "no row is framed yet";
    table->controlEvent(true, ShareStyle::kDown);
    EXPECT_EQ(table->focusedRow(), (Path{0, 0}));
    // The first press framed row 0 of section 0. Seven of these nine reach its row 7, the eighth
    // crosses to row 0 of the second section and the ninth stops at row 1.
    for (int i = 0; i < 9; ++i)
        table->controlEvent(true, ShareStyle::kDown);
    EXPECT_EQ(table->focusedRow(), (Path{1, 1}));
    const CGRect framed = table->rowRect(Path{1, 1});
    EXPECT_GE(framed.origin.y, 0) << "the framed row is scrolled into view";
    EXPECT_LE(framed.origin.y + framed.size.height, 200);
    table->controlEvent(true, ShareStyle::kA);
    // Press and release together must make one choice, not two.
    table->controlEvent(false, ShareStyle::kA);
    EXPECT_EQ(chosen, std::vector<Path>{(Path{1, 1})});

    // Fewer rows keep the frame only where a row still is.
    ShareTableRow only;
    only.text = "Only";
    table->setSections({ShareTableSection{"", "", {only}}});
    EXPECT_EQ(table->focusedRow(), std::nullopt);
}

// The height a row's accessory art is drawn at, in points.
float drawnSwitchHeight() {
    ShareTable* table = ShareTable::tableWithSize(CGSize{480, 200});
    ShareTableSection section;
    ShareTableRow row;
    row.text = "Remember me";
    row.accessory = ShareTableRow::Accessory::Switch;
    section.rows.push_back(row);
    table->setSections({section});
    float height = 0;
    // Finds the accessory by its shape in the tree: a sprite that is not a label and is anchored
    // at its right edge. With no such sprite the height stays 0 and the caller's check fails. It
    // is a `std::function` so that it can call itself.
    std::function<void(const VLNode*)> find = [&](const VLNode* node) {
        if (const auto* sprite = dynamic_cast<const VLSprite*>(node);
            sprite && !dynamic_cast<const VLLabelTTF*>(node))
            if (sprite->anchorPoint().x == 1)
                height = sprite->contentSize().height * sprite->scaleY();
        for (const auto& child : node->children())
            find(child.get());
    };
    find(table);
    return height;
}

// The tablet takes the retina art at one pixel a point: drawn as it is, a switch would be twice the
// height it has on the phones, as tall as its row.
TEST_F(ShareTableTest, AccessoryArtIsDrawnAtTheRowsSizeOnEveryDevice) {
    // The art's suffixes as the game sets them.
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    files->setiPadSuffix("-hd");
    const struct {
        platform::DeviceProfile::Kind device;
        float scale;
    } devices[] = {{platform::DeviceProfile::Kind::Phone, 1},
                   {platform::DeviceProfile::Kind::Retina, 2},
                   {platform::DeviceProfile::Kind::Tablet, 1}};
    for (const auto& [device, scale] : devices) {
        useDevice(device, scale);
        // Frames and textures cached for the previous device would otherwise be used again, and
        // the new device's art would never be measured.
        VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        VLTextureCache::purgeSharedTextureCache();
        EXPECT_FLOAT_EQ(drawnSwitchHeight(), 14) << "scale " << scale;
        _pool.drain();
    }
    // The file utilities and caches are shared and outlive this test, so neither the "-hd" suffix
    // nor the art loaded under it may stay for the next one.
    files->setiPadSuffix("-ipad");
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    VLTextureCache::purgeSharedTextureCache();
}

} // namespace
