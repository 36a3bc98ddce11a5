#pragma once

#include "engine/nodes/VLLayerColor.h"
#include "platform/core/RefPtr.h"

class ControlProfile;
class Navig2DMenuContainer;
class SliderDelegate;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLSlider;
class VLSprite;

// The options: the music and effects volumes on two sliders (saved for the profile at every change), the
// credits race, the maker's web site and other games, the game's version and Back to the title menu. A
// controller moves over the four buttons (Credits, Other Games, website, Back; B is Back); the sliders are
// for the finger and the mouse.
class OptionsLayer : public VLLayerColor {
public:
    static constexpr float kBackFade = 0.75f;
    static constexpr float kCreditsFade = 0.5f;

    OptionsLayer();
    ~OptionsLayer() override;
    [[nodiscard]] bool init() override;

    // Saves and fades back to the title menu, once.
    void onBack();
    void onCorvanta();
    void onMoreGames();
    // Sets the credits race up and fades to it.
    void onCredits();
    // The Credits button's press: once only.
    void pressCredits();

    void setupControllerForLayer();
    void onEnter() override;
    void onExit() override;
    // Every touch the menu and the sliders leave is claimed here.
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;

    VLSlider* sliderMusic() const { return sliderMusic_.get(); }
    VLSlider* sliderSfx() const { return sliderSfx_.get(); }
    VLMenuItemSprite* creditsButton() const { return mCreditsButton.get(); }
    VLMenu* menu() const { return mMenu.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    Navig2DMenuContainer* navigButton() const { return mNavigButton.get(); }

private:
    VLSlider* createSlider(int tag, float volume, float y);
    void createNavig(std::vector<VLNode*> items);

    CGSize winSize{};
    RefPtr<SliderDelegate> sliderDelegate;
    RefPtr<VLSlider> sliderMusic_;
    RefPtr<VLSlider> sliderSfx_;
    RefPtr<VLSprite> mBack;
    RefPtr<VLMenuItemSprite> mBackButton;
    RefPtr<VLMenuItemSprite> mCorvantaButton;
    RefPtr<VLMenuItemSprite> mCreditsButton;
    RefPtr<VLMenuItemSprite> mMoreGamesButton;
    RefPtr<VLMenu> mMenu;
    RefPtr<VLLabelBMFont> mLabelMusic;
    RefPtr<VLLabelBMFont> mLabelSfx;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    bool mLeaving = false;
};
