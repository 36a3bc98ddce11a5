#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"

#include <cstdint>
#include <functional>
#include <string>

class ControlProfile;
class VLDirector;
class VLLabelBMFont;
class VLSprite;

// The loading screen: the splash picture over the whole window, "Loading..." while the game's data loads
// once, then a blinking "Touch to Start"; the first touch after that fades to the main menu.
class LoadingScreenLayer : public VLLayer {
public:
    static constexpr const char* kFont = "zozazFontLargeOutline2.fnt";
    static constexpr float kLabelScale = 0.9f;
    static constexpr float kFadeSeconds = 0.4f;

    // Where the device puts the labels, in points, and how wide their lines may run.
    struct LabelLayout {
        float lineWidth;
        CGPoint position;
    };
    static LabelLayout labelLayout();

    // An autoreleased layer on the image; null when the layer cannot be made. A missing image leaves the
    // screen without a picture but working.
    [[nodiscard]] static LoadingScreenLayer* layerWithBackgroundImage(const std::string& image);
    [[nodiscard]] bool initWithBackgroundImage(const std::string& image);

    // Runs `preload` after `delay` seconds, the first time only: the data start-up must not run twice.
    void launchPreload(float delay);
    // Loads the game's data (AppDelegate::loadGameData), shows "Touch to Start", starts decoding the menus'
    // sheets, and starts the services in the next frame.
    void preload();
    // Uploads the menus' sheets, asks the store for its products, runs AppDelegate::startServices, sets up a
    // controller already plugged in and builds the engine's programs that the loading screen did not need;
    // once.
    void startServices();
    bool servicesStarted() const { return _servicesStarted; }
    // The sheets whose frames the menus and the HUD name without saying where they are ("menu.plist",
    // "hud.plist"), loaded once with the pixel art's nearest filtering; false (logged) when one is missing.
    // The preload starts decoding them once "Touch to Start" is up, so that this mostly uploads.
    static bool preloadSheets();
    void showStart();
    // Ignored until loaded; then fades to the main menu.
    void handleTouchEvent();
    void setLoadingText(const std::string& text);
    // After `delay`, fades the picture out over `duration` and calls `then`; the "Loading..." label fades
    // with it.
    void launchFadeOut(float delay, float duration, std::function<void()> then);

    // Touches are looked at, never claimed, so that a layer below still sees them.
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    // A controller's A or B press (or the cabinet's, from the keyboard) acts as a touch (its release does
    // nothing): the layer's control profile, made once, becomes the current one.
    void setupControllerForLayer();
    // Takes the layer's control profile away as the screen starts to leave.
    void onExitTransitionDidStart() override;
    ControlProfile* controlProfile() const { return _controlProfile.get(); }

    VLSprite* back() const { return _back.get(); }
    VLLabelBMFont* loadingTxt() const { return _loadingTxt.get(); }
    VLLabelBMFont* startTxt() const { return _startTxt.get(); }
    const std::string& backgroundImage() const { return _backgroundImage; }
    bool isLoaded() const { return _isLoaded; }
    bool preloadLaunched() const { return _preloadLaunched; }

    ~LoadingScreenLayer() override;

private:
    void stopWaitingForTheNextFrame();

    RefPtr<VLSprite> _back;
    RefPtr<VLLabelBMFont> _loadingTxt;
    RefPtr<VLLabelBMFont> _startTxt;
    RefPtr<ControlProfile> _controlProfile;
    std::string _backgroundImage;
    bool _isLoaded = false;
    bool _preloadLaunched = false;
    bool _servicesStarted = false;
    // The frame observer that starts the services, on the director it was added to.
    std::uint64_t _frameWatch = 0;
    WeakRef<VLDirector> _frameWatchDirector;
};
