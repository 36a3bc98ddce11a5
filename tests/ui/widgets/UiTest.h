#pragma once

#include "app/settings/GlobalSettings.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLDirectorIOS.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/SceneTestSupport.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "ui/widgets/WKLWindow.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

// A director with the GL projections of the real one but no view, on a 480 x 320 point window whose view
// points start at the top left, so that touches can be given where they would be on screen.
class UiDirector : public VLDirectorIOS {
public:
    static RefPtr<VLDirector> create() { return RefPtr<UiDirector>::make(); }
    void reshapeProjection(CGSize size) override { VLDirector::reshapeProjection(size); }
    CGPoint convertToGL(CGPoint viewPoint) const override {
        return {viewPoint.x, winSize().height - viewPoint.y};
    }
    CGPoint convertToUI(CGPoint glPoint) const override { return {glPoint.x, winSize().height - glPoint.y}; }
};

// A pixel for a failure message.
inline std::string describe(const std::array<int, 4>& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

// A running scene on that director, on a phone unless a test moves to a tablet, with the bundle's window
// sheet and fonts. No controller is in use at the start.
class UiTest : public SceneTest {
protected:
    UiTest() { _makeDirector = &UiDirector::create; }

    void SetUp() override {
        // A singleton of the process, there before the count of live objects starts.
        GlobalSettings::sharedInstance();
        // The art's suffixes as the game sets them.
        VLFileUtils* files = VLFileUtils::sharedFileUtils();
        files->setEnableFallbackSuffixes(false);
        files->setiPhoneRetinaDisplaySuffix("-hd");
        files->setiPadSuffix("-hd");
        files->setiPadRetinaDisplaySuffix("-ipadhd");
        SceneTest::SetUp();
        director()->reshapeProjection({480, 320});
        director()->setProjection(VLDirector::Projection2D);
        settings()->setIsOnIpad(false);
        settings()->setIsControllerActivated(false);
        root = VLScene::node();
        director()->runWithScene(root);
        director()->stepFrame(0.1f);
    }

    void TearDown() override {
        settings()->setIsOnIpad(false);
        settings()->setIsControllerActivated(false);
        SceneTest::TearDown();
    }

    static GlobalSettings* settings() { return GlobalSettings::sharedInstance(); }

    // The tablet's "-hd" art at one pixel a point, and its doubled sizes; the art of the phone is forgotten.
    static void useTablet() {
        useDevice(platform::DeviceProfile::Kind::Tablet, 1);
        settings()->setIsOnIpad(true);
        VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        VLLabelBMFont::purgeCachedData();
        VLTextureCache::purgeSharedTextureCache();
    }

    static WKLWindow* window(CGSize size, const std::string& text, bool fit, int anchor, int style) {
        auto* w = newAutoreleased<WKLWindow>();
        EXPECT_TRUE(w->initWithSize(size, 255, text, 1000, {0, 0}, fit, anchor, style));
        return w;
    }

    // The confirm buttons of a window, in order.
    static std::vector<VLMenuItemSprite*> buttons(WKLWindow* window) {
        std::vector<VLMenuItemSprite*> found;
        for (const RefPtr<VLNode>& child : window->children())
            if (auto* menu = dynamic_cast<VLMenu*>(child.get()))
                for (const RefPtr<VLNode>& item : menu->children())
                    if (auto* sprite = dynamic_cast<VLMenuItemSprite*>(item.get()))
                        found.push_back(sprite);
        return found;
    }
    static std::string buttonText(VLMenuItemSprite* item) {
        auto* image = dynamic_cast<WKLWindow*>(item->normalImage());
        return image ? image->text() : "";
    }

    VLScene* root = nullptr;
};
