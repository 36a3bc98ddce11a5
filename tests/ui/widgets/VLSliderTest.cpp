#include "ui/widgets/VLSlider.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "ui/widgets/DrawCustom.h"
#include "ui/widgets/UiTest.h"

#include <cmath>
#include <limits>

namespace {

// Every report of a slider, in order.
class Reports : public Ref, public VLSliderControlDelegate {
public:
    void valueChanged(float value, int tag) override { values.emplace_back(value, tag); }
    void valueSettled(float value, int tag) override { settled.emplace_back(value, tag); }
    std::vector<std::pair<float, int>> values;
    std::vector<std::pair<float, int>> settled;
};

class VLSliderTest : public UiTest {
protected:
    // The options' slider: a 320 x 24 track and a 64-point thumb, so minX 32 and maxX 288; centred on the
    // screen, its space starts at (80, 148).
    VLSlider* make() {
        VLSlider* slider = VLSlider::sliderWithBackgroundFile("sliders.png", "mainmenu_QVLogobtn.png");
        EXPECT_NE(slider, nullptr);
        slider->setTag(100);
        slider->setDelegate(reports.get());
        slider->setPosition({240, 160});
        root->addChild(slider);
        return slider;
    }
    // A point of the slider's space on screen.
    static CGPoint onTrack(float x) { return {80 + x, 160}; }
    std::vector<float> reported() const {
        std::vector<float> values;
        for (const auto& [value, tag] : reports->values) {
            EXPECT_EQ(tag, 100);
            values.push_back(value);
        }
        return values;
    }

    RefPtr<Reports> reports = RefPtr<Reports>::make();
};

TEST_F(VLSliderTest, SetValueClampsMovesTheThumbAndAlwaysReports) {
    VLSlider* slider = make();
    EXPECT_FLOAT_EQ(slider->minX(), 32);
    EXPECT_FLOAT_EQ(slider->maxX(), 288);
    struct Case {
        float given, stored, thumbX;
    };
    const Case cases[] = {
        {1.5f, 1, 288}, {-0.2f, 0, 32}, {0.5f, 0.5f, 160}, {0.5f, 0.5f, 160}, {std::nanf(""), 0, 32},
    };
    std::vector<float> expected;
    for (const Case& c : cases) {
        slider->setValue(c.given);
        EXPECT_FLOAT_EQ(slider->value(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(slider->thumb()->position().x, c.thumbX) << c.given;
        expected.push_back(c.stored);
    }
    EXPECT_EQ(reported(), expected) << "also when the value did not change";
}

// A touch on the track beyond the thumb's range moves the thumb there; the lift snaps it back and reports
// the end it went past.
TEST_F(VLSliderTest, ATouchOutsideTheRangeSnapsBackOnTheLift) {
    VLSlider* slider = make();
    for (const auto& [x, value] : {std::pair{10.0f, 0.0f}, std::pair{310.0f, 1.0f}}) {
        reports->values.clear();
        touch(VLTouchType::Began, onTrack(x));
        EXPECT_FLOAT_EQ(slider->thumb()->position().x, x);
        EXPECT_TRUE(slider->thumb()->isSelected());
        touch(VLTouchType::Ended, onTrack(x));
        EXPECT_FALSE(slider->thumb()->isSelected());
        EXPECT_FLOAT_EQ(slider->thumb()->position().x, value == 0 ? 32 : 288);
        EXPECT_EQ(reported(), std::vector<float>{value});
    }
    // Off the track and the thumb, the touch is someone else's.
    touch(VLTouchType::Began, {240, 250});
    EXPECT_FALSE(slider->thumb()->isSelected());
    touch(VLTouchType::Ended, {240, 250});
    slider->setVisible(false);
    touch(VLTouchType::Began, onTrack(160));
    EXPECT_FALSE(slider->thumb()->isSelected());
    touch(VLTouchType::Ended, onTrack(160));
}

TEST_F(VLSliderTest, DraggingReportsOnlyWhenTheValueFollowsTheFinger) {
    struct Case {
        bool changeOnMove, setOnEnd;
        std::vector<float> reports;
        // Told once, at the lift, with the value the slider keeps.
        float settled;
    };
    const Case cases[] = {
        {false, true, {0.75f}, 0.75f},
        {false, false, {}, 0},
        {true, true, {0.25f, 0.5f, 1, 0.75f, 0.75f}, 0.75f},
    };
    for (const Case& c : cases) {
        VLSlider* slider = make();
        slider->setChangeValueOnTouchMoved(c.changeOnMove, 4);
        slider->setIsSetValueOnEnd(c.setOnEnd);
        reports->values.clear();
        reports->settled.clear();
        touch(VLTouchType::Began, onTrack(96));
        touch(VLTouchType::Moved, onTrack(160));
        touch(VLTouchType::Moved, onTrack(300)); // beyond maxX: held at maxX
        touch(VLTouchType::Moved, onTrack(224));
        EXPECT_TRUE(reports->settled.empty()) << "nothing settles while the finger is down";
        touch(VLTouchType::Ended, onTrack(224));
        EXPECT_EQ(reported(), c.reports) << c.changeOnMove << c.setOnEnd;
        EXPECT_EQ(reports->settled, (std::vector<std::pair<float, int>>{{c.settled, 100}}))
            << c.changeOnMove << c.setOnEnd;
        EXPECT_FLOAT_EQ(slider->increment(), 4);
        slider->removeFromParent();
    }
}

// A drag fast enough that its next point lies past an end puts the thumb at that end: the value reads
// exactly 0 or 1 while the finger is held there and when it lifts, never the last point seen inside.
TEST_F(VLSliderTest, AFastDragPastAnEndReadsExactlyThatEnd) {
    struct Case {
        float from, past, end, thumbX;
    };
    for (const Case& c : {Case{270, 330, 1, 288}, Case{45, -40, 0, 32}}) {
        VLSlider* slider = make();
        slider->setChangeValueOnTouchMoved(true, 0);
        reports->values.clear();
        touch(VLTouchType::Began, onTrack(c.from));
        touch(VLTouchType::Moved, onTrack(c.past));
        EXPECT_EQ(slider->value(), c.end) << "held past " << c.past;
        EXPECT_FLOAT_EQ(slider->thumb()->position().x, c.thumbX);
        touch(VLTouchType::Ended, onTrack(c.past));
        EXPECT_EQ(slider->value(), c.end) << "lifted past " << c.past;
        EXPECT_EQ(reported().back(), c.end);
        slider->removeFromParent();
    }
}

// A thumb as wide as the track leaves it no room: the value is 0, never the quotient of an empty range.
TEST_F(VLSliderTest, AThumbAsWideAsTheTrackGivesZero) {
    VLSprite* track = VLSprite::spriteWithFile("sliders.png");
    VLSprite* thumbImage = VLSprite::spriteWithFile("sliders.png");
    ASSERT_TRUE(track && thumbImage);
    VLSlider* slider = VLSlider::sliderWithBackgroundSprite(
        track, VLMenuItemSprite::itemWithNormalSprite(thumbImage, nullptr));
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->minX(), slider->maxX());
    slider->setDelegate(reports.get());
    slider->setTag(100);
    slider->setChangeValueOnTouchMoved(true, 0);
    slider->setPosition({240, 160});
    root->addChild(slider);
    touch(VLTouchType::Began, onTrack(100));
    touch(VLTouchType::Moved, onTrack(160));
    touch(VLTouchType::Ended, onTrack(160));
    for (float value : reported())
        EXPECT_EQ(value, 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FLOAT_EQ(slider->thumb()->position().x, 160);
}

TEST_F(VLSliderTest, ItSwallowsItsTouchesAtPriorityMinus130AndNeedsItsImages) {
    VLSlider* slider = make();
    VLTouchHandler* handler = director()->touchDispatcher()->findHandler(slider);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -130);
    EXPECT_EQ(slider->mouseDelegatePriority(), -130);
    EXPECT_EQ(VLSlider::sliderWithBackgroundFile("no-such-track.png", "mainmenu_QVLogobtn.png"), nullptr);
    EXPECT_EQ(VLSlider::sliderWithBackgroundFile("sliders.png", "no-such-thumb.png"), nullptr);
    EXPECT_EQ(VLSlider::sliderWithBackgroundSprite(nullptr, nullptr), nullptr);
}

// ---- The rectangle outline

// The outline's GL line width is 2 on every screen: two pixels, whatever the content scale or the layout's
// doubling on a tablet.
TEST_F(VLSliderTest, ARectangleOutlineIsTwoPixelsWideInTheDrawColour) {
    using Kind = platform::DeviceProfile::Kind;
    struct Case {
        Kind kind;
        float scale;
    };
    for (const Case& c : {Case{Kind::Phone, 1}, Case{Kind::Retina, 2}, Case{Kind::Tablet, 1}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(c.kind).name);
        if (c.kind == Kind::Tablet)
            useTablet();
        else
            useDevice(c.kind, c.scale);
        VLRenderTexture* canvas = VLRenderTexture::renderTextureWithWidth(32, 32);
        ASSERT_NE(canvas, nullptr);
        const int size = static_cast<int>(canvas->texture()->pixelsWide());
        ASSERT_EQ(size, static_cast<int>(32 * c.scale));
        glLineWidth(1);
        canvas->begin();
        vlDrawColor4B(255, 0, 0, 255);
        DrawCustom::drawRectangle({{8, 8}, {16, 16}}, {0, 255, 0, 255});
        canvas->end();
        GLint blend[2] = {0, 0};
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
        EXPECT_EQ(blend[0], GL_ONE);
        EXPECT_EQ(blend[1], GL_ONE_MINUS_SRC_ALPHA);
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_FLOAT_EQ(width, 1) << "the line width is left as it was";

        const std::vector<std::uint8_t> pixels = readTexture(canvas->texture()->name(), size, size);
        ASSERT_FALSE(pixels.empty());
        const auto px = [&](float x, float y) {
            return at(pixels, size, static_cast<int>(x * c.scale), static_cast<int>(y * c.scale));
        };
        EXPECT_TRUE(near(px(8, 16), {255, 0, 0, 255}, 2)) << describe(px(8, 16));
        EXPECT_TRUE(near(px(16, 24), {255, 0, 0, 255}, 2)) << describe(px(16, 24));
        EXPECT_TRUE(near(px(16, 16), {0, 0, 0, 0}, 0)) << "no fill";
        int coloured = 0;
        for (int x = 0; x < size; ++x)
            coloured += at(pixels, size, x, static_cast<int>(16 * c.scale))[0] > 128 ? 1 : 0;
        EXPECT_EQ(coloured, 2 * 2) << "two sides of two pixels";
    }
}

} // namespace
