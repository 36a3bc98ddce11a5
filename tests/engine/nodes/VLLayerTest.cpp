/*
 * Drives layers by hand and checks what they tell the outside world: their handler in the
 * director's touch dispatcher, their hold on the shared accelerometer, and the vertices and
 * colours they would draw. The tests of touches and readings put a layer in a scene, run it and
 * step a frame of zero seconds before expecting a registration or a reading. The colour, gradient
 * and multiplex tests need no running scene and read the results straight from the layer.
 * Dispatcher and accelerometer are shared objects, so the order of entering, enabling and leaving
 * decides what a test sees.
 */
#include "engine/nodes/VLLayer.h"
#include "SceneTestSupport.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLLayerGradient.h"
#include "engine/nodes/VLLayerMultiplex.h"

#include <cmath>

namespace {

// Keeps the x of each reading in order of arrival, so that a gap in the list shows which readings
// did not reach the layer.
class Tilt : public VLLayer {
public:
    void accelerometer(const VLAcceleration& acceleration) override { readings.push_back(acceleration.x); }
    std::vector<double> readings;
};

class VLLayerTest : public SceneTest {
protected:
    static VLTouchDispatcher* dispatcher() { return director()->touchDispatcher(); }
    // Puts the presence, mode and priority of the layer's handler into one string, such as "one by
    // one at -5". The mode comes from the handler's dynamic type, and a layer without a handler
    // gives "none".
    static std::string registration(VLLayer* layer) {
        VLTouchHandler* handler = dispatcher()->findHandler(layer);
        if (!handler)
            return "none";
        return std::string(dynamic_cast<VLTargetedTouchHandler*>(handler) ? "one by one" : "all at once") +
               " at " + std::to_string(handler->priority());
    }
    // The tolerance of 1e-4 absorbs float rounding but is far below one step of a colour byte,
    // 1/255 or about 0.0039.
    static void expectColour(const vlColor4F& c, float r, float g, float b, float a) {
        EXPECT_NEAR(c.r, r, 1e-4f);
        EXPECT_NEAR(c.g, g, 1e-4f);
        EXPECT_NEAR(c.b, b, 1e-4f);
        EXPECT_NEAR(c.a, a, 1e-4f);
    }
};

TEST_F(VLLayerTest, TouchRegistrationFollowsTheRunningStateAndTheSettings) {
    VLLayer* layer = VLLayer::node();
    EXPECT_EQ(layer->contentSize(), (CGSize{480, 320}));
    EXPECT_TRUE(layer->ignoreAnchorPointForPosition());
    layer->setTouchEnabled(true);
    layer->setTouchPriority(3);
    EXPECT_EQ(registration(layer), "none") << "not running";
    VLScene* root = scene("root");
    root->addChild(layer);
    director()->runWithScene(root);
    director()->stepFrame(0);
    EXPECT_EQ(registration(layer), "all at once at 3");
    // No frame is stepped from here on, so each setter must bring the dispatcher up to date by
    // itself.
    layer->setTouchPriority(-5);
    EXPECT_EQ(registration(layer), "all at once at -5");
    layer->setTouchMode(VLLayer::kVLTouchesOneByOne);
    EXPECT_EQ(registration(layer), "one by one at -5");
    // A value that is no touch mode is refused and the earlier mode stays.
    layer->setTouchMode(7);
    EXPECT_EQ(layer->touchMode(), VLLayer::kVLTouchesOneByOne);
    layer->setTouchEnabled(false);
    EXPECT_EQ(registration(layer), "none");
    layer->setTouchPriority(9);
    EXPECT_EQ(registration(layer), "none") << "disabled: only stored";
    // Both settings outlive the disabled time: the mode from before it and the priority 9 stored
    // during it.
    layer->setTouchEnabled(true);
    EXPECT_EQ(registration(layer), "one by one at 9");
    layer->removeFromParent();
    EXPECT_EQ(registration(layer), "none");
}

TEST_F(VLLayerTest, TheAccelerometerFeedsARunningEnabledLayerFromTheEndOfItsEntrance) {
    auto* tilt = newAutoreleased<Tilt>();
    ASSERT_TRUE(tilt->init());
    tilt->setAccelerometerEnabled(true);
    VLAccelerometer* accelerometer = VLAccelerometer::sharedAccelerometer();
    // Enabled but not yet on stage, so 0.1 must not arrive.
    accelerometer->accelerate({0.1});
    VLScene* root = scene("root");
    root->addChild(tilt);
    director()->runWithScene(root);
    director()->stepFrame(0);
    accelerometer->accelerate({0.2});
    tilt->setAccelerometerEnabled(false);
    // Sent while the layer is disabled; enabling it again must not deliver 0.3 late.
    accelerometer->accelerate({0.3});
    tilt->setAccelerometerEnabled(true);
    accelerometer->accelerate({0.4});
    tilt->setAccelerometerInterval(0.05f);
    EXPECT_EQ(accelerometer->updateInterval(), 0.05f);
    tilt->removeFromParent();
    accelerometer->accelerate({0.5});
    // Missing are 0.1 from before the entrance, 0.3 from the disabled time and 0.5 from after the
    // removal.
    EXPECT_EQ(tilt->readings, (std::vector<double>{0.2, 0.4}));
    EXPECT_EQ(accelerometer->delegate(), nullptr);

    // A layer leaving the stage lets go only of its own hold on the readings.
    auto* other = newAutoreleased<Tilt>();
    ASSERT_TRUE(other->init());
    other->setAccelerometerEnabled(true);
    root->addChild(tilt);
    root->addChild(other);
    // There is one delegate, and the layer that entered last holds it.
    EXPECT_EQ(accelerometer->delegate(), other);
    tilt->removeFromParent();
    EXPECT_EQ(accelerometer->delegate(), other);
}

TEST_F(VLLayerTest, AColourLayerSpansItsSizeWithOneColour) {
    VLLayerColor* layer = VLLayerColor::layerWithColor({255, 0, 51, 128}, 100, 50);
    // The corners come in the order (0,0), (w,0), (0,h), (w,h), so index 3 carries both width and
    // height.
    const vlVertex2F* v = layer->squareVertices();
    EXPECT_EQ(v[3].x, 100);
    EXPECT_EQ(v[3].y, 50);
    EXPECT_EQ(v[1].x, 100);
    EXPECT_EQ(v[2].y, 50);
    for (int i = 0; i < 4; ++i)
        expectColour(layer->squareColors()[i], 1, 0, 0.2f, 128 / 255.0f);
    // The colours are not multiplied by alpha: red stays 1 at alpha 128/255, and the blending
    // applies the alpha.
    EXPECT_EQ(layer->blendFunc(), (vlBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // Changing one side must leave the other as it was and rebuild the vertices as well as the
    // content size.
    layer->changeWidth(30);
    EXPECT_EQ(layer->contentSize(), (CGSize{30, 50}));
    layer->changeHeight(20);
    EXPECT_EQ(layer->squareVertices()[3].x, 30);
    EXPECT_EQ(layer->squareVertices()[3].y, 20);
    layer->setOpacity(255);
    expectColour(layer->squareColors()[0], 1, 0, 0.2f, 1);
    EXPECT_EQ(VLLayerColor::layerWithColor({}, -1, 10), nullptr);
    VLLayerColor* window = VLLayerColor::node();
    EXPECT_EQ(window->contentSize(), (CGSize{480, 320}));
    // Without a colour the layer has the window's size but stays transparent.
    EXPECT_EQ(window->opacity(), 0);
}

TEST_F(VLLayerTest, AGradientRunsFromItsStartColourAlongItsVector) {
    const vlColor4B red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* name;
        CGPoint vector;
        // The share of the start colour at vertices (0,0), (w,0), (0,h), (w,h).
        float start[4];
    };
    // Shares fall along the vector: with (1, 1) the corner (0,0) is pure start colour, the two
    // side corners are half way and (w,h) is pure end colour.
    const Case cases[] = {
        {"default, down the screen", {0, -1}, {0, 0, 1, 1}},
        {"diagonal (1, 1)", {1, 1}, {1, 0.5f, 0.5f, 0}},
        {"to the left", {-1, 0}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLLayerGradient* layer = VLLayerGradient::layerWithColor(red, blue, c.vector);
        for (int i = 0; i < 4; ++i)
            expectColour(layer->squareColors()[i], c.start[i], 0, 1 - c.start[i], 1);
    }
    // A zero vector gives no direction, so each corner takes the start colour. The alpha is
    // 102/255 = 0.4, without the colours' own 10 and 20.
    VLLayerGradient* flat = VLLayerGradient::layerWithColor({255, 0, 0, 10}, {0, 0, 255, 20}, {0, 0});
    flat->setOpacity(102);
    for (int i = 0; i < 4; ++i)
        expectColour(flat->squareColors()[i], 1, 0, 0, 0.4f);
    // Opacity scales the alpha of each end: 255 becomes 51, or 0.2, while the end colour's 0 stays
    // 0.
    VLLayerGradient* fading = VLLayerGradient::layerWithColor(red, {0, 0, 255, 0});
    fading->setOpacity(51);
    expectColour(fading->squareColors()[2], 1, 0, 0, 0.2f);
    expectColour(fading->squareColors()[0], 0, 0, 1, 0);
    VLLayerGradient* black = VLLayerGradient::node();
    expectColour(black->squareColors()[1], 0, 0, 0, 1);
}

TEST_F(VLLayerTest, AMultiplexShowsOneLayerAndRefusesBadIndexes) {
    VLLayer* one = VLLayer::node();
    VLLayer* two = VLLayer::node();
    VLLayer* three = VLLayer::node();
    VLLayerMultiplex* multiplex = VLLayerMultiplex::layerWithLayers({one, two, three});
    ASSERT_NE(multiplex, nullptr);
    // The other layers are held in the list without a parent until they are switched to.
    EXPECT_EQ(multiplex->children().size(), 1u);
    EXPECT_EQ(one->parent(), multiplex);
    multiplex->switchTo(2);
    EXPECT_EQ(one->parent(), nullptr);
    EXPECT_EQ(three->parent(), multiplex);
    multiplex->switchTo(3);
    EXPECT_EQ(multiplex->enabledLayer(), 2u) << "past the layers";
    multiplex->switchToAndReleaseMe(1);
    // The slot is emptied but not removed, so the indexes of the other layers stay valid.
    EXPECT_EQ(multiplex->layers()[2], nullptr);
    EXPECT_EQ(two->parent(), multiplex);
    multiplex->switchTo(2);
    EXPECT_EQ(multiplex->enabledLayer(), 1u) << "a released layer cannot come back";
    // Index 1 is the one shown; carrying this out would leave the multiplex with nothing to show.
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(two->parent(), multiplex) << "the shown layer cannot release itself";
    EXPECT_EQ(multiplex->children().size(), 1u);
    EXPECT_EQ(VLLayerMultiplex::layerWithLayers({}), nullptr);
}

} // namespace
