/*
 * Exercises menu items without a menu: a test builds an item, calls selected(), unselected(),
 * activate() or setIsEnabled() itself, and checks the block's runs, the images shown, the size and
 * the colour. Blocks count their runs in local variables of the test. An item is put in a running
 * scene just where its zoom has to progress, since actions need frames. Labels of a fixed size per
 * character stand in for real fonts where sizes are compared, while the font and atlas tests use
 * real labels. The class-wide font settings are shared between tests and have to be put back after
 * a change.
 */
#include "SceneTestSupport.h"
#include "TempDir.h"
#include "engine/nodes/VLLabelAtlas.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLMenuItemAtlasFont.h"
#include "engine/nodes/VLMenuItemFont.h"
#include "engine/nodes/VLMenuItemImage.h"
#include "engine/nodes/VLMenuItemLabel.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLMenuItemToggle.h"
#include "platform/core/PngImage.h"

namespace {

// A label of 10 points per character, 20 high.
class FakeLabel : public VLNodeRGBA, public VLLabelProtocol {
public:
    // The size follows the text at once, so expected sizes can be worked out: "Options" has 7
    // characters and gives 70 x 20.
    void setString(const std::string& text) override {
        _text = text;
        setContentSize({10.0f * static_cast<float>(text.size()), 20});
    }
    std::string string() const override { return _text; }

private:
    std::string _text;
};

// A node without the text and colour interfaces of a label is refused by the compiler.
template <class Node>
constexpr bool takenAsLabel = requires(Node* node) {
    // This call is never run; what counts is whether it compiles for the given node type.
    VLMenuItemLabel::itemWithLabel(node);
};
static_assert(takenAsLabel<FakeLabel> && takenAsLabel<VLLabelTTF> && takenAsLabel<VLLabelAtlas>);
// A node with colour but no text interface is refused too, so both are needed. A mistake here
// stops the build rather than failing a test.
static_assert(!takenAsLabel<VLNode> && !takenAsLabel<VLNodeRGBA>);

// Remembers the sender of the last call, which shows both that the method ran and which item it
// was handed.
class Target : public Ref {
public:
    void pressed(VLMenuItem* sender) { last = sender; }
    VLMenuItem* last = nullptr;
};

class VLMenuItemTest : public SceneTest {
protected:
    static FakeLabel* label(const std::string& text) {
        auto* l = newAutoreleased<FakeLabel>();
        l->setString(text);
        return l;
    }
    // The width is the caller's choice, so that an item's size tells which image it was taken
    // from.
    static VLNodeRGBA* image(float width) {
        VLNodeRGBA* node = VLNodeRGBA::node();
        node->setContentSize({width, 30});
        return node;
    }
    // Time for the item's actions.
    static void run(float seconds) {
        // Time passes in frames of 0.05 s: run(0.1f) steps at t = 0 and t = 0.05.
        for (float t = 0; t < seconds; t += 0.05f)
            director()->stepFrame(0.05f);
    }
};

TEST_F(VLMenuItemTest, AToggleCyclesItsSubItemsAndTheBlockSeesTheNewIndex) {
    // The labels "on", "off" and "auto" make sub-items 20, 30 and 40 wide, so the toggle's width
    // gives away the item shown.
    std::vector<unsigned> seen;
    VLMenuItemToggle* toggle = VLMenuItemToggle::itemWithItems(
        {VLMenuItemLabel::itemWithLabel(label("on")), VLMenuItemLabel::itemWithLabel(label("off")),
         VLMenuItemLabel::itemWithLabel(label("auto"))},
        [&](VLMenuItem* sender) { seen.push_back(static_cast<VLMenuItemToggle*>(sender)->selectedIndex()); });
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    EXPECT_EQ(toggle->contentSize(), (CGSize{20, 20}));
    for (int i = 0; i < 4; ++i)
        toggle->activate();
    // The index moves before the block runs and wraps from 2 to 0, hence 1, 2, 0, 1.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->contentSize(), (CGSize{30, 20})) << "the size of the item shown";
    // Just the sub-item shown is a child; the others are held by the list of sub-items alone.
    EXPECT_EQ(toggle->children().size(), 1u);
    EXPECT_EQ(toggle->currentItem(), toggle->subItems()[1].get());
    // The sub-item sits at the centre of the toggle, which is 30 x 20 here.
    EXPECT_EQ(toggle->currentItem()->position(), (CGPoint{15, 10}));

    VLMenuItem* shown = toggle->currentItem();
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->currentItem(), shown) << "the same index changes nothing";
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->selectedIndex(), 1u) << "an index past the sub-items is refused";

    toggle->selected();
    // The toggle passes the highlight on to the sub-item shown.
    EXPECT_TRUE(toggle->selectedItem()->isSelected());
    toggle->unselected();
    toggle->setSelectedIndex(2); // item 1 leaves while its zoom back still runs
    // No frame is stepped in this test, so the zoom cannot have finished by itself.
    EXPECT_GT(toggle->subItems()[1]->numberOfRunningActions(), 0u);
    toggle->setIsEnabled(false);
    // Disabling reaches the hidden sub-items as well, otherwise a later switch could show an
    // enabled one.
    for (const auto& item : toggle->subItems())
        EXPECT_FALSE(item->isEnabled());
    toggle->activate();
    EXPECT_EQ(seen.size(), 4u) << "a disabled toggle neither cycles nor runs its block";
    // The sub-items left zooming while hidden are cleaned up with the toggle (or they would never go).
    toggle->cleanup();
    // The hidden ones are not children, so going through the children alone would miss the actions
    // of item 1.
    for (const auto& item : toggle->subItems())
        EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(VLMenuItemTest, AToggleWithoutSubItemsOnlyRunsItsBlock) {
    int runs = 0;
    VLMenuItemToggle* toggle = VLMenuItemToggle::itemWithItems(nullptr, [&](VLMenuItem*) { ++runs; });
    ASSERT_NE(toggle, nullptr);
    // The calls below have to cope with this null.
    EXPECT_EQ(toggle->selectedItem(), nullptr);
    toggle->activate();
    toggle->selected();
    // With no sub-items even index 0 is past the end and is refused.
    toggle->setSelectedIndex(0);
    EXPECT_EQ(runs, 1);
}

TEST_F(VLMenuItemTest, ADisabledLabelItemIsGreyAndGetsItsColourBack) {
    FakeLabel* text = label("Play");
    text->setColor({200, 40, 10});
    int runs = 0;
    VLMenuItemLabel* item = VLMenuItemLabel::itemWithLabel(text, [&](VLMenuItem*) { ++runs; });
    EXPECT_EQ(item->contentSize(), (CGSize{40, 20}));
    // With its anchor at the lower left corner the label fills the item's own area.
    EXPECT_EQ(text->anchorPoint(), (CGPoint{0, 0}));
    item->setIsEnabled(false);
    EXPECT_EQ(text->color(), (vlColor3B{126, 126, 126}));
    item->activate();
    EXPECT_EQ(runs, 0);
    // Disabling twice must not save the grey as the colour to restore, or enabling would bring
    // back 126, 126, 126.
    item->setIsEnabled(false);
    EXPECT_EQ(text->color(), (vlColor3B{126, 126, 126}));
    item->setIsEnabled(true);
    EXPECT_EQ(text->color(), (vlColor3B{200, 40, 10}));
    item->activate();
    EXPECT_EQ(runs, 1);

    // Content size and active area both have to follow the new text, or touches would be tested
    // against the old 40 x 20.
    item->setString("Options");
    EXPECT_EQ(item->contentSize(), (CGSize{70, 20}));
    EXPECT_EQ(item->activeArea(), (CGRect{{0, 0}, {70, 20}}));
    EXPECT_EQ(VLMenuItemLabel::itemWithLabel(nullptr), nullptr) << "no label";
}

TEST_F(VLMenuItemTest, ALabelItemZoomsFromTheScaleSavedAtTheFirstSelection) {
    VLScene* root = scene("root");
    VLMenuItemLabel* item = VLMenuItemLabel::itemWithLabel(label("Go"));
    // A start scale other than 1 tells a zoom to 1.2 times the own scale, here 2.4, from a zoom to
    // a fixed 1.2.
    item->setScale(2);
    root->addChild(item);
    director()->runWithScene(root);
    director()->stepFrame(0);
    item->selected();
    // Stops part of the way, so that the second selection finds a scale above 2. Saving that one
    // would make the zoom end above 2.4 and the item grow with each selection.
    run(0.1f);
    EXPECT_GT(item->scale(), 2.0f);
    item->selected(); // again while the zoom runs
    run(0.3f);
    EXPECT_FLOAT_EQ(item->scale(), 2.4f) << "1.2 times the first saved scale, not the zoomed one";
    item->unselected();
    run(0.3f);
    EXPECT_FLOAT_EQ(item->scale(), 2.0f);
    item->selected();
    // One frame into the zoom; no frame follows before the checks, so activation itself has to
    // reset the scale and drop the action.
    run(0.05f);
    item->activate();
    EXPECT_EQ(item->scale(), 2.0f) << "activation ends the zoom at once";
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
}

TEST_F(VLMenuItemTest, ASpriteItemShowsTheImageOfItsState) {
    struct Case {
        const char* name;
        bool withDisabled;
        // Brings a fresh item into the state under test; the three flags after it tell which image
        // should then be visible.
        std::function<void(VLMenuItemSprite*)> state;
        bool normal, selected, disabled;
    };
    const Case cases[] = {
        {"normal", true, [](VLMenuItemSprite*) {}, true, false, false},
        {"selected", true, [](VLMenuItemSprite* i) { i->selected(); }, false, true, false},
        {"unselected again", true, [](VLMenuItemSprite* i) { i->selected(), i->unselected(); }, true, false,
         false},
        {"disabled", true, [](VLMenuItemSprite* i) { i->setIsEnabled(false); }, false, false, true},
        {"disabled without a disabled image", false, [](VLMenuItemSprite* i) { i->setIsEnabled(false); },
         true, false, false},
        {"enabled again", true, [](VLMenuItemSprite* i) { i->setIsEnabled(false), i->setIsEnabled(true); },
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLMenuItemSprite* item = VLMenuItemSprite::itemWithNormalSprite(image(50), image(60),
                                                                        c.withDisabled ? image(70) : nullptr);
        ASSERT_NE(item, nullptr);
        // The size comes from the normal image, 50 wide, whatever the other two measure.
        EXPECT_EQ(item->contentSize(), (CGSize{50, 30}));
        c.state(item);
        EXPECT_EQ(item->normalImage()->visible(), c.normal);
        EXPECT_EQ(item->selectedImage()->visible(), c.selected);
        // Null in the case built without a disabled image, where the normal image has to stay
        // visible instead.
        if (item->disabledImage()) {
            EXPECT_EQ(item->disabledImage()->visible(), c.disabled);
        }
    }
    VLMenuItemSprite* item = VLMenuItemSprite::itemWithNormalSprite(image(50), nullptr);
    item->selected();
    EXPECT_TRUE(item->normalImage()->visible()) << "no selected image: the normal one stays";
    // The new image brings its size along and takes the place of the old child instead of joining
    // it.
    item->setNormalImage(image(90));
    EXPECT_EQ(item->contentSize(), (CGSize{90, 30}));
    EXPECT_EQ(item->children().size(), 1u);
    EXPECT_EQ(VLMenuItemSprite::itemWithNormalSprite(nullptr, image(10)), nullptr);
}

TEST_F(VLMenuItemTest, AnImageItemIsMadeWithTheImagesThatLoad) {
    TempDir dir;
    const std::string button = dir.path("button.png");
    // The one image file that exists; the other paths in this test lead to nothing.
    platform::PngImage(40, 16).write(button);
    ::testing::internal::CaptureStderr();
    VLMenuItemImage* item =
        VLMenuItemImage::itemWithNormalImage(button, dir.path("gone-selected.png"), dir.path("gone-off.png"));
    // Fetching the log ends the capture. It comes before the first ASSERT, which would otherwise
    // leave the test with stderr still captured.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentSize(), (CGSize{40, 16}));
    EXPECT_EQ(item->selectedImage(), nullptr);
    EXPECT_EQ(item->disabledImage(), nullptr);
    EXPECT_NE(log.find("gone-selected.png"), std::string::npos) << log;
    EXPECT_NE(log.find("gone-off.png"), std::string::npos) << log;
    item->selected();
    EXPECT_TRUE(item->normalImage()->visible()) << "no selected image: the normal one stays";
    item->unselected();
    item->setIsEnabled(false);
    EXPECT_TRUE(item->normalImage()->visible()) << "no disabled image: the normal one stays";

    // A selected image that loads does not make up for the missing normal one.
    EXPECT_EQ(VLMenuItemImage::itemWithNormalImage(dir.path("no-such-button.png"), button), nullptr)
        << "without its normal image an item has nothing to show";
}

TEST_F(VLMenuItemTest, ATargetIsNotOwnedAndADeadOneIsNotCalled) {
    // This reference is the sole one, so the count of 1 below shows that the item added none, and
    // reset() frees the target.
    auto target = RefPtr<Target>::make();
    VLMenuItem* item = VLMenuItem::itemWithTarget(target.get(), &Target::pressed);
    item->activate();
    EXPECT_EQ(target->last, item);
    EXPECT_EQ(target->retainCount(), 1u);
    target.reset();
    item->activate(); // must not touch the dead target
}

TEST_F(VLMenuItemTest, TheBlockIsReleasedAtCleanupUnlessKept) {
    int runs = 0;
    VLMenuItem* kept = VLMenuItem::itemWithBlock([&](VLMenuItem*) { ++runs; });
    // Has to be set before cleanup(), which drops the block by default, as the second item shows.
    kept->setReleaseBlockAtCleanup(false);
    kept->cleanup();
    kept->activate();
    VLMenuItem* released = VLMenuItem::itemWithBlock([&](VLMenuItem*) { ++runs; });
    released->cleanup();
    released->activate();
    // The one run comes from the item that kept its block.
    EXPECT_EQ(runs, 1);
}

TEST_F(VLMenuItemTest, ABlockMayReplaceItselfWhileItRuns) {
    int first = 0, second = 0;
    VLMenuItem* item = VLMenuItem::itemWithBlock(nullptr);
    item->setBlock([&](VLMenuItem* sender) {
        ++first;
        // Replaces the block that is running, so the item has to keep the old one alive until it
        // returns. The new block refers to the test's own counter and does not depend on the old
        // one.
        sender->setBlock([&](VLMenuItem*) { ++second; });
    });
    item->activate();
    item->activate();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(VLMenuItemTest, AFontItemSetsItsTextInTheClassWideFontAndCanChangeItsOwn) {
    EXPECT_EQ(VLMenuItemFont::fontName(), "Marker Felt");
    EXPECT_EQ(VLMenuItemFont::fontSize(), 32u);
    VLMenuItemFont* item = VLMenuItemFont::itemWithString("Race");
    ASSERT_NE(item, nullptr);
    auto* text = dynamic_cast<VLLabelTTF*>(item->label());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontName(), "Marker Felt");
    EXPECT_EQ(text->fontSize(), 32.0f);
    EXPECT_GT(item->contentSize().width, 0);
    EXPECT_EQ(item->contentSize(), text->contentSize());

    const CGSize before = item->contentSize();
    item->setItemFontSize(16);
    // The label is asked for again because a change of font size replaces it; the earlier pointer
    // must not be used any more.
    auto* smaller = dynamic_cast<VLLabelTTF*>(item->label());
    EXPECT_EQ(smaller->string(), "Race");
    EXPECT_EQ(smaller->fontSize(), 16.0f);
    EXPECT_LT(item->contentSize().height, before.height);
    EXPECT_EQ(item->children().size(), 1u) << "the old label is gone";
    // A size of 0 is refused and 16 stays.
    item->setItemFontSize(0);
    EXPECT_EQ(item->itemFontSize(), 16u);

    VLMenuItemFont::setFontName("arial");
    VLMenuItemFont::setFontSize(20);
    VLMenuItemFont* later = VLMenuItemFont::itemWithString("Shop");
    EXPECT_EQ(later->itemFontName(), "arial");
    EXPECT_EQ(later->itemFontSize(), 20u);
    EXPECT_EQ(item->itemFontName(), "Marker Felt") << "items made before keep their font";
    // These settings belong to the class and would otherwise carry over into later tests, which
    // expect the defaults.
    VLMenuItemFont::setFontName(VLMenuItemFont::kDefaultFontName);
    VLMenuItemFont::setFontSize(VLMenuItemFont::kDefaultFontSize);
}

TEST_F(VLMenuItemTest, AnAtlasFontItemShowsItsTextInTheCharacterMap) {
    int runs = 0;
    VLMenuItemAtlasFont* item = VLMenuItemAtlasFont::itemWithString("60.0", "fps_images.png", 12, 32, '.',
                                                                    [&](VLMenuItem*) { ++runs; });
    ASSERT_NE(item, nullptr);
    auto* text = dynamic_cast<VLLabelAtlas*>(item->label());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), "60.0");
    EXPECT_EQ(item->contentSize(), text->contentSize());
    EXPECT_GT(item->contentSize().width, 0);
    item->setString("120.0");
    // The label fetched earlier is still the item's own: a new string changes it in place, and the
    // item takes over its new size.
    EXPECT_EQ(item->contentSize(), text->contentSize());
    item->activate();
    EXPECT_EQ(runs, 1);
    item->setIsEnabled(false);
    EXPECT_EQ(text->color(), (vlColor3B{126, 126, 126}));
    // Without its character map no item is made, in contrast to a missing selected or disabled
    // image.
    EXPECT_EQ(VLMenuItemAtlasFont::itemWithString("1", "no-such-map.png", 12, 32, '.'), nullptr);
}

} // namespace
