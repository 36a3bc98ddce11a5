#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "menus/front/ModeMenuLayer.h"
#include "menus/modes/ChoiceArrows.h"
#include "menus/modes/MenuSlide.h"
#include "platform/core/RefPtr.h"
#include "story/WKLMenuProtocol.h"

#include <functional>
#include <span>
#include <string>

class ControlProfile;
class Navig2DMenuContainer;
class TrackInfos;
class VLLabelBMFont;
class VLMenu;
class VLMenuItemSprite;
class VLSprite;
class WKLWindow;

// What every mode menu does alike: its elements slide in and out by their MenuSlide, the pad walks a grid
// of its buttons (presses only: a release does nothing on these screens) with one control profile per
// screen, given up when the screen leaves the stage, and its windows, buttons and sounds are made the same
// way. Lengths are a phone's points; `k()` doubles them on a tablet.
//
// A screen hosts the story's conversations (launchConvo): the conversation plays over it, and when it ends
// the screen shows its menu again and takes the controller back.
class ModeMenuScreen : public ModeMenuLayer, public WKLMenuProtocol {
public:
    // The effects the mode menus play.
    static constexpr int kSoundCardSelected = 35;
    static constexpr int kSoundConfirm = 36;
    static constexpr int kSoundRaceStart = 37;
    static constexpr int kSoundRefused = 38;
    static constexpr float kBackPitch = 0.7f;
    // The tutorial's look of the category cards.
    static constexpr std::uint8_t kTutorialDimmed = 100;
    static constexpr float kPulse = 0.6f;
    // The palette and fonts the mode menus share.
    static constexpr vlColor3B kGreyCorners{166, 166, 166};
    static constexpr vlColor3B kWhite{255, 255, 255};
    static constexpr vlColor3B kBackCorners{255, 0, 0};
    static constexpr vlColor3B kStartCorners{0, 255, 0};
    static constexpr vlColor3B kLockedTrackColor{166, 166, 166};
    // Dims a grid's chequer, so that white text reads on both of its greys.
    static constexpr vlColor3B kGridTint{70, 70, 120};
    static constexpr std::uint8_t kDisabledOpacity = 128;
    static constexpr const char* kOutlineFont = "zozazFontLargeOutline2.fnt";
    static constexpr const char* kSmallFont = "zozazFont2.fnt";
    static constexpr const char* kLargeFont = "zozazFontLarge2.fnt";

    ModeMenuScreen();
    ~ModeMenuScreen() override;

    void showMenu() override = 0;
    void hideMenu() override {}
    // Back: the screen leaves for the one it came from.
    void closeAndGoToParent() override = 0;

    // A control event as the screen's profile delivers it; releases are ignored.
    void controlEvent(bool pressed, int code);
    void invisible();
    // Takes the controller: the grid's selection lit while a controller is in use, this screen's profile
    // made once and made current.
    void setupControllerForLayer() override;
    void onExit() override;

    // Starts the story's conversation of the id over this screen, as a child at (0, 0); false (logged), the
    // screen left as it is, for an id without a conversation.
    bool launchConvo(int id);
    // The conversation this screen last started; -1 before any.
    int lastConvo() const { return mLastConvo; }

    Navig2DMenuContainer* navigation() const { return mNavigButton.get(); }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    const MenuSlide& slide() const { return mSlide; }

    // A window of `size` (already scaled) with the localised text, not fitted to it, but widened where the
    // text would run past its frame. Autoreleased; null when it cannot be made.
    static WKLWindow* window(CGSize size, std::uint8_t opacity, const std::string& text, int textAnchor,
                             int style, vlColor3B corners, vlColor3B centreAndSides);
    // A button whose face is the window and whose pressed look is its texture greyed.
    static VLMenuItemSprite* button(WKLWindow* face, std::function<void()> action);
    // The label at `scale`, or smaller where its text would be wider than `maxWidth`.
    static void fitLabel(VLLabelBMFont* label, float scale, float maxWidth);
    // The effect at the pitch, as the menus play it: no gain adjustment, no loop.
    static void play(int soundId, float pitch = 1.0f);
    // 2 on a tablet, 1 on a phone.
    static float k();

    // A screen made and built by its initWithParent with the arguments; autoreleased, null when it cannot be
    // built.
    template <class Screen, class... Args>
    [[nodiscard]] static Screen* made(Args... args) {
        auto* screen = newAutoreleased<Screen>();
        return screen->initWithParent(args...) ? screen : nullptr;
    }

protected:
    // Leaving the screen: its other actions stopped, then in sequence its hideMenu, a delay, and `then`.
    void hideThen(float delay, std::function<void()> then);
    // Adds the child to the parent at `at` in phone points (doubled on a tablet); nothing for a null child.
    static void placeIn(VLNode* parent, VLNode* child, CGPoint at, int z = 0);
    // A sprite of the frame; null (logged) without it.
    static VLSprite* frame(const std::string& name);
    // A label of the font added to the parent at `at` (already scaled) and z; null when it cannot be made.
    static VLLabelBMFont* makeLabel(const std::string& text, const char* font, CGPoint at, VLNode* parent,
                                    int z = 1);
    // A press on a screen of rows: up and down walk them (rowEntered follows), left and right press the
    // arrows of the row's window (pressSideways), A is pressA's, B is Back.
    virtual void handlePress(int code);
    virtual void rowEntered(const VLNode* /*row*/) {}
    virtual void pressSideways(const VLNode* row, bool left);
    // A on the row: by default the row's own item.
    virtual void pressA(const VLNode* row);
    // The elements slid to their shown places, each window's arrows fading in over `arrowFade` once it has
    // arrived; or back off the screen, the arrows gone at once.
    void slideIn(float arrowFade);
    void slideOut();
    // The four category cards of the licence and event class menus with their title and Back: the cards
    // three in a row under the title (left, centred, right) and the fourth under the middle one, each coming
    // from its own side; the title added, the menu of the cards and Back added at (0, 0), and the pad's row
    // of them. Answers the menu.
    VLMenu* addCategoryMenu(std::span<const RefPtr<VLMenuItemSprite>, 4> cards, WKLWindow* title,
                            VLMenuItemSprite* back);
    // During the tutorial the first category's card fades in over and over, the others are dimmed.
    static void tutorialLook(VLMenuItemSprite* card, int category);
    // Back's and Start's buttons of 100 x 50 points, in the window style, centred on the colour: Back's plays
    // its sound at its pitch, then closeAndGoToParent; Start's calls startPressed. Null when one cannot be
    // made.
    VLMenuItemSprite* makeBackButton(int style, vlColor3B centre);
    VLMenuItemSprite* makeStartButton(int style, vlColor3B centre);
    // Start's press, on the screens that have one.
    virtual void startPressed() {}
    // A framed text button of 100 x 50 points whose press calls `press` on this screen while it lives.
    VLMenuItemSprite* textButton(const char* text, int style, vlColor3B corners, vlColor3B centre,
                                 void (*press)(ModeMenuScreen*));
    // Leaving for the screen below: slid out, after 0.4 s hidden, then `showParent`.
    void leaveThen(std::function<void()> showParent);
    // A press where the pad's grid holds every button: B is Back, the others walk the grid.
    void pressGridOrBack(int code, VLMenuItemSprite* back);
    // A strip card's look at rest: the face's texture as it is now. The face itself, its corners and sides
    // lit, becomes the look at the strip's selection.
    static VLSprite* restingFace(WKLWindow* face);
    // A selection screen's menu and strip fading in or out (the strip hidden once out when `hideStrip`).
    static void fadeSelection(VLNode* menu, VLNode* strip, bool in, bool hideStrip = false);
    // A track choice shown: its name in the label at `scale` (smaller where it would be wider than `room`),
    // greyed with its lock shown when the track is locked.
    static void showTrack(VLLabelBMFont* label, VLSprite* lock, const TrackInfos& track, float scale,
                          float room);
    // Start answering or not, drawn at half opacity while it does not.
    static void enableDimmed(VLMenuItemSprite* start, bool enabled);
    // The small card of the boat's class in place of the window's earlier one, at its place in the window.
    static void replaceClassCard(RefPtr<VLSprite>& card, VLNode* window, int rozaClass, int z = 0);
    // The race of the settings just set, in place of the running scene at once.
    static void raceNow();
    // While Start answers: its sound, `setUp` (the choice stored, the race's settings set), and the race at
    // once; otherwise only the log line.
    static void raceIfEnabled(const VLMenuItemSprite* start, const char* refusal,
                              const std::function<void()>& setUp);
    // A grid of `columns` x `rows` over the items, wrapping around, replacing any earlier one; then takes the
    // controller.
    void createNavig(std::span<VLNode* const> items, int columns, int rows);

    MenuSlide mSlide;
    // The arrows beside the screen's choice windows.
    ChoiceArrows mArrows;
    // The screen's Back, as makeBackButton made it.
    RefPtr<VLMenuItemSprite> mBackItem;
    int mLastConvo = -1;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    RefPtr<ControlProfile> mControlProfile;
};
