#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/RefPtr.h"
#include "ui/widgets/ControlProtocol.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>

class ControlProfile;
class Navig2DMenuContainer;
class VLLabelBMFont;
class VLMenuItem;
class VLMenuItemSprite;
class VLRenderTexture;
class VLSpriteBatchNode;

// The game's dialog and panel: a sprite showing a frame of nine pieces from the sheet "window.plist" (four
// corners, four sides, a centre), an optional bitmap-font text, an optional header or footer band, and
// optional confirmation buttons ("Ok", or "Yes" and "No") that call back through a block or a target.
//
// A live window (style bit 0x20) keeps its pieces and label as child nodes, so that colours and opacity can
// change later, and renders them anew whenever its texture is asked for. Any other window renders them once
// into a texture and shows it as an ordinary sprite; recolouring it later changes the pieces only.
//
// A confirm window installs a control profile on the root view controller: its focused button is lit from
// the moment it opens, directions move the highlight over its buttons, A presses the highlighted one.
// Pressing a button calls back, then removes the window.
class WKLWindow : public VLSprite, public ControlProtocol {
public:
    // Style bits.
    static constexpr int kStyleHeader = 0x04;
    static constexpr int kStyleFooter = 0x08;
    static constexpr int kStyleNoBorder = 0x10;
    static constexpr int kStyleLive = 0x20;
    static constexpr int kStyleOk = 0x40;
    static constexpr int kStyleYesNo = 0x80;

    static constexpr const char* kSheet = "window.plist";
    static constexpr const char* kSheetImage = "window.png";
    static constexpr const char* kFont = "zozazFontLargeOutline2.fnt";
    static constexpr float kLabelScale = 1.1f;
    static constexpr vlColor3B kDefaultCornerColor{226, 219, 24};
    static constexpr vlColor3B kDefaultCenterColor{129, 19, 235};
    static constexpr vlColor3B kLineColor{50, 50, 50};
    // The button menu is asked before the screens' own menus.
    static constexpr int kButtonTouchPriority = -1001;
    // What the target's selector gets for each button.
    static constexpr int kOkData = 0;
    static constexpr int kYesData = 1;
    static constexpr int kNoData = 2;

    // Phone values; a tablet doubles each.
    struct DeviceConstants {
        float textExtraWidth = 40;
        float textExtraHeight = 10;
        float textMargin = 5;
        float headerLineDrop = 24;
        float leftTextIndent = 3;
        // What a text drawn smaller to fit keeps clear of the frame's corners on either side.
        float textCornerGap = 2;
        // What a text set beside the bottom-left corner piece keeps clear of it.
        float cornerPieceGap = 1;
        // What a button set beside a corner piece keeps clear of it: its rim a device pixel from the
        // bracket would read as touching it.
        float cornerClearance = 2;
        CGSize yesNoButton{100, 40};
    };
    static DeviceConstants deviceConstants();

    // The pieces, in the order the frame is built.
    enum class Piece {
        BottomLeft,
        Bottom,
        BottomRight,
        Left,
        Right,
        TopLeft,
        Top,
        TopRight,
        Center,
        Band,
        Line
    };

    // The answer of a confirm window: YES for "Ok" and "Yes", NO for "No".
    using Block = std::function<void(bool yes)>;

    WKLWindow();
    ~WKLWindow() override;

    // Loads "window.png" and the frames of "window.plist" into the caches (once), with the pixel art's
    // nearest filtering. Every initializer calls it first.
    static void preloadTextures();

    // The designated initializer. `size` is the outer size, or the padding added to the text's size when
    // `adjustSizeToText` is set. `textAnchor` 0-8 places the text in a 3 x 3 grid (0 top left, 4 centre,
    // 8 bottom right); any other value leaves it where the label put itself. False when the font cannot be
    // read. A missing frame leaves its piece out; the layout counts it as nothing.
    [[nodiscard]] bool initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                                    float maxTextWidth, CGPoint textOffset, bool adjustSizeToText,
                                    int textAnchor, int style, vlColor3B cornerColor,
                                    vlColor3B centerAndSideColor);
    // No text, anchor 4, default colours.
    [[nodiscard]] bool initWithSize(CGSize size, std::uint8_t backgroundOpacity, int style);
    // Anchor 4, style 0, default colours.
    [[nodiscard]] bool initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                                    float maxTextWidth, CGPoint textOffset, bool adjustSizeToText);
    // Style 0, default colours.
    [[nodiscard]] bool initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                                    float maxTextWidth, CGPoint textOffset, bool adjustSizeToText,
                                    int textAnchor);
    // Default colours.
    [[nodiscard]] bool initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                                    float maxTextWidth, CGPoint textOffset, bool adjustSizeToText,
                                    int textAnchor, int style);

    // A window fitted to its text with the buttons of `style` (kStyleOk or kStyleYesNo); the text is
    // always centred (`textAnchor` is not used). The block gets the answer.
    [[nodiscard]] bool initConfirmWindowWithTxt(const std::string& text, int textAnchor, int style,
                                                vlColor3B cornerColor, vlColor3B centerAndSideColor,
                                                Block block);
    // The same with a target, held weakly: a target gone before the press is not called. On a press the
    // target takes the controller back (setupControllerForLayer) and its selector gets a null node and the
    // button's data: 1 for "Yes", 2 for "No"; "Ok" calls the selector first with 0.
    template <class T>
    [[nodiscard]] bool initConfirmWindowWithTxt(const std::string& text, int /*textAnchor*/, int style,
                                                vlColor3B cornerColor, vlColor3B centerAndSideColor,
                                                T* target, void (T::*selector)(VLNode* node, int data)) {
        static_assert(std::is_base_of_v<Ref, T> && std::is_base_of_v<ControlProtocol, T>,
                      "a target is a reference-counted screen that can take the controller back");
        mTarget = target;
        mCallback = [selector](Ref* t, VLNode* node, int data) {
            (static_cast<T*>(t)->*selector)(node, data);
        };
        return initConfirmWindow(text, style, cornerColor, centerAndSideColor);
    }

    // Words broken at spaces into lines of at most `width` characters, a longer word (a file's name) after a
    // '.', '-' or '_' where it can be, for a confirm window, whose text is not wrapped by the label.
    static std::string wrappedText(const std::string& words, std::size_t width);

    // How a window button shows its press: its face greyed, half see-through, or both.
    enum class PressedLook { Greyed, Faded, GreyedFaded };
    // A button whose face is the window: a menu item showing `face`, and while pressed a copy of the face's
    // texture (rendered, so flipped upright) in `look`. The action gets the pressed item. Null without a
    // face. Autoreleased.
    [[nodiscard]] static VLMenuItemSprite* buttonWithFace(WKLWindow* face, PressedLook look,
                                                          std::function<void(VLMenuItem* item)> action);

    // Colours the centre; with a header or footer band, the band too, each component divided by 1.5.
    void recolorCenter(vlColor3B color);
    void recolorSide(vlColor3B color);
    void recolorCorners(vlColor3B color);
    // Corners, centre and sides back to the colours given at creation.
    void resetColors();
    void changeStringColor(vlColor3B color);
    // A new text, laid out again; the window's size and rendered texture stay as they are.
    void changeString(const std::string& text);

    // Lays the pieces and the label out and returns the outer size (before the border was taken off).
    CGSize adaptSize();
    // A new render texture of the pieces and label at the window's outer size; null when that size is
    // empty. Autoreleased.
    VLRenderTexture* createTexture();
    VLRenderTexture* createTexture(int width, int height);
    // A live window renders a fresh texture on every call (upside down, like every rendered texture); any
    // other window answers its own texture.
    VLTexture2D* texture() const override;

    // A live window puts the opacity on its pieces and label directly (replacing the centre's background
    // opacity); any other window behaves as a sprite.
    void setOpacity(std::uint8_t opacity) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    // A live window draws nothing of its own: its pieces and label are its children.
    void draw() override;

    // A navigation grid of one row over the items, with wrap-around, replacing any earlier one; then takes
    // the controller. No items, no grid.
    void createNavig(std::span<VLNode* const> items);
    // Sets the game controllers up, colours the current button while a controller is in use, and makes the
    // window's control profile the current one.
    void setupControllerForLayer() override;
    // A confirm window shown lights its focused button, controller or not.
    void onEnter() override;
    // Gives the control profile up.
    void onExit() override;

    // ---- Properties
    const std::string& text() const { return mText; }
    int windowStyle() const { return mWindowStyle; }
    bool isLive() const { return (mWindowStyle & kStyleLive) != 0; }
    bool hasBorder() const { return mHasBorder; }
    int textAnchor() const { return mTxtAnchor; }
    float textureWidth() const { return mTextureWidth; }
    float textureHeight() const { return mTextureHeight; }
    VLLabelBMFont* labelText() const { return mLabelText.get(); }
    VLSpriteBatchNode* batch() const { return mBatch.get(); }
    // Null when the piece does not exist.
    VLSprite* piece(Piece piece) const;
    // Where a text set along the window's bottom or across it starts so as to stand clear of the bottom-left
    // corner piece, whose bracket and rivet reach in beside the bottom row: just past the piece, or at
    // `least` from the window's left edge where that is further in (and without the piece).
    float textStartPastCorner(float least) const;
    // Where something set across the window's top ends on the right so as to stand clear of the top-right
    // corner piece, whose bracket and rivet reach in beside the top row: clear of the piece by the corner
    // clearance, or at `most` from the window's left edge where that is further left (and without the piece).
    float endBeforeTopRightCorner(float most) const;
    Navig2DMenuContainer* navigButton() const { return mNavigButton.get(); }
    // Null until the window first takes the controller, and again once it exits.
    ControlProfile* controlProfile() const { return mControlProfile.get(); }

private:
    bool initConfirmWindow(const std::string& text, int style, vlColor3B cornerColor, vlColor3B centerColor);
    VLSprite* addPiece(const char* frame, int z);
    void createButtons(std::uint8_t backgroundOpacity);
    // The answer of a button: the block, or the target's take-over and selector; then the window goes.
    void pressButton(int data);
    // A press of a direction moves the highlight, A presses the highlighted button; releases do nothing.
    void controlEvent(bool pressed, int button);

    std::string mText;
    CGSize mSizeOrPadding;
    CGPoint mTxtOffset;
    bool mAdaptToTxt = false;
    bool mHasBorder = true;
    int mTxtAnchor = 4;
    int mWindowStyle = 0;
    RefPtr<VLLabelBMFont> mLabelText;
    RefPtr<VLSpriteBatchNode> mBatch;
    float mTextureWidth = 0;
    float mTextureHeight = 0;
    // The pieces, children of the batch: corners and sides (none without border), centre, band and line.
    RefPtr<VLSprite> bl, b, br, l, r, tl, t, tr, c, et, li;
    VLDelegate<ControlProtocol> mTarget;
    std::function<void(Ref* target, VLNode* node, int data)> mCallback;
    Block mBlock;
    RefPtr<ControlProfile> mControlProfile;
    RefPtr<Navig2DMenuContainer> mNavigButton;
    vlColor3B mOriginalCenterColor = kDefaultCenterColor;
    vlColor3B mOriginalCornerColor = kDefaultCornerColor;
    // Set once initialised: until then, texture() of a live window must not render.
    bool _ready = false;
};
