/*
 * Builds a framed window from sheet pieces around a bitmap-font label, optionally with a header or
 * footer band and with Ok or Yes/No buttons. The longest initWithSize, which the other creators
 * end in, makes the label and pieces, lets adaptSize lay them out, and then either keeps them as
 * child nodes (a live window) or renders them once into a texture the window shows as a sprite.
 * Each button is itself a live window wrapped in a menu item. A click or a controller press on one
 * ends in pressButton, which reports the answer and removes the window. The controller profile is
 * installed along with the buttons and dropped again in onExit.
 */
#include "ui/widgets/WKLWindow.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "ui/widgets/Navig2DMenuContainer.h"

#include <algorithm>
#include <array>

namespace {

constexpr unsigned kBatchCapacity = 8;
constexpr std::uint8_t kPressedOpacity = 128;
constexpr vlColor3B kPressedTint{128, 128, 128};
constexpr vlColor3B kYesCornerColor{0, 255, 0};
constexpr vlColor3B kNoCornerColor{255, 0, 0};
constexpr float kButtonTextWidth = 1000;
constexpr float kConfirmTextWidth = 10000;

// A missing piece counts as nothing in the layout.
float widthOf(const RefPtr<VLSprite>& s) {
    return s ? s->contentSize().width : 0;
}
float heightOf(const RefPtr<VLSprite>& s) {
    return s ? s->contentSize().height : 0;
}
float xOf(const RefPtr<VLSprite>& s) {
    return s ? s->position().x : 0;
}
float yOf(const RefPtr<VLSprite>& s) {
    return s ? s->position().y : 0;
}

// Only sets the transform; adaptSize reads the positions back through xOf and yOf, so a piece has
// to be placed before others are laid out from it.
void place(const RefPtr<VLSprite>& s, CGPoint anchor, CGPoint position, float scaleX = 1, float scaleY = 1) {
    if (!s)
        return;
    s->setAnchorPoint(anchor);
    s->setScaleX(scaleX);
    s->setScaleY(scaleY);
    s->setPosition(position);
}

void tint(const RefPtr<VLSprite>& s, vlColor3B color) {
    if (s)
        s->setColor(color);
}

// Each component divided by 1.5, truncated.
vlColor3B darkened(vlColor3B color) {
    // The product is computed as int, so it cannot overflow the byte: 255 gives 510 / 3 = 170, and
    // 128 gives 256 / 3 = 85.
    auto part = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 2 / 3); };
    return {part(color.r), part(color.g), part(color.b)};
}

} // namespace

WKLWindow::WKLWindow() = default;
WKLWindow::~WKLWindow() = default;

// Works on a fresh copy of the struct's defaults, doubling the lengths below on an iPad. A length
// added to the struct stays at its default there unless it gets a line here too.
WKLWindow::DeviceConstants WKLWindow::deviceConstants() {
    DeviceConstants constants;
    if (GlobalSettings::sharedInstance()->isOnIpad()) {
        constants.textExtraWidth *= 2;
        constants.textExtraHeight *= 2;
        constants.textMargin *= 2;
        constants.headerLineDrop *= 2;
        constants.leftTextIndent *= 2;
        constants.textCornerGap *= 2;
        constants.cornerPieceGap *= 2;
        constants.cornerClearance *= 2;
        constants.yesNoButton = {constants.yesNoButton.width * 2, constants.yesNoButton.height * 2};
    }
    return constants;
}

// Must run before a piece is asked for by frame name, which is why the full initWithSize starts
// with it. Alias parameters select nearest-pixel sampling, so the stretched frames keep hard edges
// instead of blurring.
void WKLWindow::preloadTextures() {
    if (VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(kSheetImage))
        texture->setAliasTexParameters();
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kSheet);
}

// ---- Creation

bool WKLWindow::initWithSize(CGSize size, std::uint8_t backgroundOpacity, int style) {
    // An empty label is still made, so changeString can give the window text later. The 4 is the
    // centre entry of the table in adaptSize.
    return initWithSize(size, backgroundOpacity, "", 0, {0, 0}, false, 4, style, kDefaultCornerColor,
                        kDefaultCenterColor);
}

// Style 0 sets no flag: the window has a border but no band, line or buttons.
bool WKLWindow::initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                             float maxTextWidth, CGPoint textOffset, bool adjustSizeToText) {
    return initWithSize(size, backgroundOpacity, text, maxTextWidth, textOffset, adjustSizeToText, 4, 0,
                        kDefaultCornerColor, kDefaultCenterColor);
}

bool WKLWindow::initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                             float maxTextWidth, CGPoint textOffset, bool adjustSizeToText, int textAnchor) {
    return initWithSize(size, backgroundOpacity, text, maxTextWidth, textOffset, adjustSizeToText, textAnchor,
                        0, kDefaultCornerColor, kDefaultCenterColor);
}

bool WKLWindow::initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                             float maxTextWidth, CGPoint textOffset, bool adjustSizeToText, int textAnchor,
                             int style) {
    return initWithSize(size, backgroundOpacity, text, maxTextWidth, textOffset, adjustSizeToText, textAnchor,
                        style, kDefaultCornerColor, kDefaultCenterColor);
}

// The unnamed int is ignored. Once a block is stored, pressButton answers through it and leaves
// the target and callback alone.
bool WKLWindow::initConfirmWindowWithTxt(const std::string& text, int, int style, vlColor3B cornerColor,
                                         vlColor3B centerAndSideColor, Block block) {
    mBlock = std::move(block);
    return initConfirmWindow(text, style, cornerColor, centerAndSideColor);
}

// With adjusting on, the size counts as padding around the text, so {0, 0} makes the window just
// the text plus the corner and the device's extra lengths.
bool WKLWindow::initConfirmWindow(const std::string& text, int style, vlColor3B cornerColor,
                                  vlColor3B centerColor) {
    return initWithSize({0, 0}, 255, text, kConfirmTextWidth, {0, 0}, true, 4, style, cornerColor,
                        centerColor);
}

// Returns null when there is no batch or no such frame. Callers store the result unchecked,
// because the layout, tint and opacity code skips null pieces.
VLSprite* WKLWindow::addPiece(const char* frame, int z) {
    if (!mBatch)
        return nullptr;
    VLSprite* piece = VLSprite::spriteWithSpriteFrameName(frame);
    if (!piece)
        return nullptr;
    mBatch->addChild(piece, z);
    return piece;
}

bool WKLWindow::initWithSize(CGSize size, std::uint8_t backgroundOpacity, const std::string& text,
                             float maxTextWidth, CGPoint textOffset, bool adjustSizeToText, int textAnchor,
                             int style, vlColor3B cornerColor, vlColor3B centerAndSideColor) {
    preloadTextures();
    mWindowStyle = style;
    mOriginalCornerColor = cornerColor;
    mOriginalCenterColor = centerAndSideColor;
    // The outer size of a window of fixed size, but padding to add to the text when adjusting. It
    // is kept because adaptSize computes from it again on every text change.
    mSizeOrPadding = size;
    mText = text;

    // A missing font makes creation fail, whereas a missing sheet only costs the frame.
    mLabelText = VLLabelBMFont::labelWithString(text, kFont, maxTextWidth, kVLTextAlignmentCenter);
    if (!mLabelText) {
        platform::Log::error("WKLWindow: the font %s cannot be read", kFont);
        return false;
    }
    mLabelText->setScale(kLabelScale);

    mBatch = VLSpriteBatchNode::batchNodeWithTexture(
        VLTextureCache::sharedTextureCache()->addImage(kSheetImage), kBatchCapacity);
    if (!mBatch)
        platform::Log::error("WKLWindow: no %s; the window has no frame", kSheetImage);
    mHasBorder = (style & kStyleNoBorder) == 0;
    // Cleared first, so that pieces this style does not make are null and are skipped everywhere
    // below.
    bl = b = br = l = r = tl = t = tr = c = et = li = nullptr;
    if (mHasBorder) {
        bl = addPiece("bottom_left_corner2.png", 0);
        b = addPiece("bottom.png", 0);
        br = addPiece("bottom_right_corner2.png", 0);
        l = addPiece("left.png", 0);
        r = addPiece("right.png", 0);
        tl = addPiece("top_left_corner2.png", 0);
        t = addPiece("top.png", 0);
        tr = addPiece("top_right_corner2.png", 0);
        recolorSide(centerAndSideColor);
        recolorCorners(cornerColor);
    }
    // At z -1 the centre lies beneath the border pieces at z 0, whose inner edges it runs under.
    c = addPiece("center.png", -1);
    recolorCenter(centerAndSideColor);
    if (c)
        c->setOpacity(backgroundOpacity);
    // Band and line reuse the plain centre frame, stretched by adaptSize and told apart only by
    // their tint.
    if (style & kStyleHeader) {
        et = addPiece("center.png", -1);
        tint(et, darkened(centerAndSideColor));
        li = addPiece("center.png", 0);
        tint(li, kLineColor);
    }
    if (style & kStyleFooter) {
        // The footer takes the band's place; a header band made above would lie about unplaced.
        if (et)
            et->removeFromParentAndCleanup(true);
        et = addPiece("center.png", -1);
        if (et)
            et->setOpacity(backgroundOpacity);
        tint(et, darkened(centerAndSideColor));
    }

    mAdaptToTxt = adjustSizeToText;
    mTxtAnchor = textAnchor;
    mTxtOffset = textOffset;
    // Has to come before the branch below: it places every piece and sets the texture size that
    // createTexture reads.
    const CGSize outer = adaptSize();

    // The finished window is drawn into one texture, and the pieces do not become children. Later
    // recolouring or changeString touches the pieces and label, not the picture already rendered.
    // If nothing could be rendered, the window becomes an empty sprite.
    if (!isLive()) {
        VLRenderTexture* rendered = createTexture();
        VLTexture2D* texture = rendered && rendered->sprite() ? rendered->sprite()->texture() : nullptr;
        if (!(texture ? initWithTexture(texture) : init()))
            return false;
        // A render texture holds its rows bottom up, so the sprite is flipped to show upright.
        setFlipY(true);
    } else {
        if (!init())
            return false;
        if (mBatch) {
            mBatch->setPosition({0, 0});
            mBatch->setAnchorPoint({0, 0});
            addChild(mBatch.get());
        }
        // A live window has no texture to take a size from, so it is given the outer size;
        // createButtons positions the buttons by it.
        setContentSize(outer);
        addChild(mLabelText.get());
        setCascadeOpacityEnabled(true);
    }
    // From here on texture() of a live window renders a new picture; until now it returned the
    // sprite's own texture.
    _ready = true;
    createButtons(backgroundOpacity);
    return true;
}

// The pressed picture is a snapshot of the face taken now, so text and colours must be final
// before the call. Faded only lowers the opacity, Greyed only darkens, and another look gets both.
// Null without a face.
VLMenuItemSprite* WKLWindow::buttonWithFace(WKLWindow* face, PressedLook look,
                                            std::function<void(VLMenuItem* item)> action) {
    if (!face)
        return nullptr;
    VLTexture2D* texture = face->texture();
    VLSprite* pressed = texture ? VLSprite::spriteWithTexture(texture) : nullptr;
    if (pressed) {
        pressed->setFlipY(true);
        if (look != PressedLook::Faded)
            pressed->setColor(kPressedTint);
        if (look != PressedLook::Greyed)
            pressed->setOpacity(kPressedOpacity);
    }
    // The wrapper lets callers pass an empty action; calling an empty std::function directly would
    // throw.
    return VLMenuItemSprite::itemWithNormalSprite(face, pressed,
                                                  [action = std::move(action)](VLMenuItem* item) {
                                                      if (action)
                                                          action(item);
                                                  });
}

// When a style has both flags, Ok wins and no Yes/No pair is made.
void WKLWindow::createButtons(std::uint8_t backgroundOpacity) {
    const bool ok = (mWindowStyle & kStyleOk) != 0;
    const bool yesNo = !ok && (mWindowStyle & kStyleYesNo) != 0;
    if (!ok && !yesNo)
        return;
    const DeviceConstants constants = deviceConstants();
    // With fit set, the size is padding and the button grows to its text; otherwise the button has
    // exactly that size. The button's style is kStyleLive alone, so its own createButtons must
    // find no button flag, or creation would recurse.
    auto button = [&](const char* text, CGSize size, bool fit, vlColor3B corner, int data, CGPoint anchor,
                      CGPoint position) -> VLMenuItemSprite* {
        auto* window = newAutoreleased<WKLWindow>();
        if (!window->initWithSize(size, backgroundOpacity, platform::Localization::localized(text),
                                  kButtonTextWidth, {0, 0}, fit, 4, kStyleLive, corner, mOriginalCenterColor))
            return nullptr;
        // The item is a descendant of this window, so a strong reference here would form a cycle
        // and the window would never be freed.
        VLMenuItemSprite* item =
            buttonWithFace(window, PressedLook::Faded, [weak = WeakRef<WKLWindow>(this), data](VLMenuItem*) {
                if (WKLWindow* self = weak.get())
                    self->pressButton(data);
            });
        if (item) {
            item->setAnchorPoint(anchor);
            item->setPosition(position);
        }
        return item;
    };

    // The buttons are anchored by their top edge at y = 0, so they hang below the window: Ok in
    // the middle, Yes flush left and No flush right.
    const float width = contentSize().width;
    std::array<VLNode*, 2> items{};
    std::size_t count = 0;
    if (ok) {
        items[count++] =
            button("Ok", {0, 0}, true, mOriginalCornerColor, kOkData, {0.5f, 1}, {width * 0.5f, 0});
    } else {
        items[count++] =
            button("Yes", constants.yesNoButton, false, kYesCornerColor, kYesData, {0, 1}, {0, 0});
        items[count++] =
            button("No", constants.yesNoButton, false, kNoCornerColor, kNoData, {1, 1}, {width, 0});
    }
    VLMenu* menu = VLMenu::node();
    if (!menu)
        return;
    // At the origin, the menu's coordinates equal the window's, which the button positions rely
    // on.
    menu->setPosition({0, 0});
    menu->setTouchPriority(kButtonTouchPriority);
    std::size_t made = 0;
    // Moves the buttons that were made to the front of the array. If Yes failed and No did not, No
    // lands in slot 0 and made is 1, so the span below holds no null.
    for (std::size_t i = 0; i < count; ++i)
        if (items[i]) {
            menu->addChild(items[i]);
            items[made++] = items[i];
        }
    addChild(menu);
    createNavig(std::span<VLNode* const>(items.data(), made));
}

// ---- Colours and text

std::string WKLWindow::wrappedText(const std::string& words, std::size_t width) {
    // Widths count bytes, not drawn characters. At least 1 is needed, or the loop that breaks long
    // words would cut nothing off and never end.
    width = std::max<std::size_t>(width, 1);
    std::string out, line;
    const auto endLine = [&] {
        out.append(line).append("\n");
        line.clear();
    };
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos)
            end = words.size();
        std::string word = words.substr(start, end - start);
        start = end + 1;
        // Empty words come from leading, trailing or repeated spaces, which thus collapse. Only
        // spaces separate words; a newline in the input counts as an ordinary byte.
        if (word.empty())
            continue;
        // The 1 is the joining space: at width 10, "hello" and "world" need 5 + 1 + 5 = 11 and go
        // on separate lines.
        if (!line.empty() && line.size() + 1 + word.size() > width)
            endLine();
        // A word wider than a line (a file's name) is broken after a '.', '-' or '_' where it can be.
        while (word.size() > width) {
            // Searching back from width - 1 keeps the piece within the width, mark included. At
            // width 8, "level_01.dat" has its last usable mark at index 5, so cut is 6 and the
            // lines are "level_" and "01.dat". With no mark, or only one at the very start, the
            // word is cut at the full width.
            std::size_t cut = word.find_last_of(".-_", width - 1);
            cut = cut == std::string::npos || cut == 0 ? width : cut + 1;
            if (!line.empty())
                endLine();
            line = word.substr(0, cut);
            word.erase(0, cut);
            endLine();
        }
        if (!word.empty())
            line.append(line.empty() ? "" : " ").append(word);
    }
    // The last line gets no newline, and empty input gives an empty string.
    return out.append(line);
}

// The band keeps its darker shade of the centre's colour; the line under a header is left as it
// is. The new colour is not stored, so resetColors can return to the one given at creation.
void WKLWindow::recolorCenter(vlColor3B color) {
    tint(c, color);
    if (mWindowStyle & (kStyleHeader | kStyleFooter))
        tint(et, darkened(color));
}

void WKLWindow::recolorSide(vlColor3B color) {
    for (const RefPtr<VLSprite>* side : {&b, &l, &r, &t})
        tint(*side, color);
}

void WKLWindow::recolorCorners(vlColor3B color) {
    for (const RefPtr<VLSprite>* corner : {&bl, &br, &tl, &tr})
        tint(*corner, color);
}

// Only two colours are kept from creation: the sides share the centre's.
void WKLWindow::resetColors() {
    recolorCorners(mOriginalCornerColor);
    recolorCenter(mOriginalCenterColor);
    recolorSide(mOriginalCenterColor);
}

void WKLWindow::changeStringColor(vlColor3B color) {
    if (mLabelText)
        mLabelText->setColor(color);
}

void WKLWindow::changeString(const std::string& text) {
    mText = text;
    // The label must change before adaptSize, which measures it.
    if (mLabelText)
        mLabelText->setString(text);
    adaptSize();
}

// Null for a piece the style did not make. Band is the header's or the footer's, since both use
// the same member.
VLSprite* WKLWindow::piece(Piece which) const {
    switch (which) {
    case Piece::BottomLeft:
        return bl.get();
    case Piece::Bottom:
        return b.get();
    case Piece::BottomRight:
        return br.get();
    case Piece::Left:
        return l.get();
    case Piece::Right:
        return r.get();
    case Piece::TopLeft:
        return tl.get();
    case Piece::Top:
        return t.get();
    case Piece::TopRight:
        return tr.get();
    case Piece::Center:
        return c.get();
    case Piece::Band:
        return et.get();
    case Piece::Line:
        return li.get();
    }
    return nullptr;
}

// Never less than `least`: with a corner ending at 16 and a gap of 4, a least of 10 becomes 20 and
// one of 30 stays. The function below mirrors this for the right end.
float WKLWindow::textStartPastCorner(float least) const {
    if (!bl)
        return least;
    return std::max(least, bl->boundingBox().maxX() + deviceConstants().cornerPieceGap);
}

float WKLWindow::endBeforeTopRightCorner(float most) const {
    if (!tr)
        return most;
    return std::min(most, tr->boundingBox().minX() - deviceConstants().cornerClearance);
}

// ---- Layout

CGSize WKLWindow::adaptSize() {
    // Works out the outer size, then the stretch of the sides, then the pieces and lastly the
    // text. It returns the outer size and leaves the size actually covered in mTextureWidth and
    // mTextureHeight. It can be run again after the text changes.
    const DeviceConstants constants = deviceConstants();
    // The corner frame is the measure of every piece; without it the pieces have no scale.
    CGSize k;
    if (VLSprite* reference = VLSprite::spriteWithSpriteFrameName("bottom_left_corner2.png"))
        k = reference->contentSize();

    CGSize outer = mSizeOrPadding;
    if (mAdaptToTxt && mLabelText) {
        const CGSize text = mLabelText->contentSize();
        outer.width += text.width * mLabelText->scaleX() + k.width + constants.textExtraWidth;
        outer.height += text.height * mLabelText->scaleY() + k.height + constants.textExtraHeight;
    }
    float w = outer.width, h = outer.height;
    if (mHasBorder) {
        // What remains between the two corners is the stretch the side pieces have to fill.
        w -= 2 * k.width;
        h -= 2 * k.height;
    }
    // The factor 2 relies on side frames half as long as the corner. With a corner of 16 and an
    // outer width of 100, w is 68 and sx is 8.5, and 8.5 frames of 8 fill the 68. A window smaller
    // than its corners gets a scale of 0, not a negative one, and a missing corner frame avoids a
    // division by zero.
    const float sx = k.width > 0 ? 2 * std::max(w, 0.0f) / k.width : 0;
    const float sy = k.height > 0 ? 2 * std::max(h, 0.0f) / k.height : 0;

    // The order matters from here on: each piece is placed from the positions of those before it.
    place(bl, {0, 0}, {0, 0});
    place(b, {0, 0}, {xOf(bl) + widthOf(bl), yOf(bl)}, sx, 1);
    place(br, {0, 0}, {xOf(b) + sx * widthOf(b), yOf(bl)});
    place(l, {0, 0}, {xOf(bl), yOf(bl) + heightOf(bl)}, 1, sy);
    // Shifted by its own width, the right side lies on the outer half of the wider corner, flush
    // with the window's edge. The top is raised by its own height for the same reason.
    place(r, {0, 0}, {xOf(br) + widthOf(r), yOf(l)}, 1, sy);
    place(tl, {0, 0}, {xOf(l), yOf(l) + sy * heightOf(l)});
    place(t, {0, 0}, {xOf(tl) + widthOf(tl), yOf(tl) + heightOf(t)}, sx, 1);
    place(tr, {0, 0}, {xOf(t) + sx * widthOf(t), yOf(tl)});
    // The centre reaches one side's thickness under the corner band on every side.
    place(c, {0, 0}, {xOf(b) - heightOf(b), yOf(l) - widthOf(b)}, sx + 2, sy + 2);
    // The band and its line span the centre's width, from side to side.
    if (mWindowStyle & kStyleHeader) {
        // Anchored at the top left, the band hangs down from the top side, three frames high. With
        // the numbers above it starts at 16 - 8 = 8 and is (8.5 + 2) * 8 = 84 wide, ending at 92
        // of 100. The line is measured from the band, so it comes second.
        place(et, {0, 1}, {xOf(b) - heightOf(b), yOf(t)}, sx + 2, 3);
        place(li, {0, 1}, {xOf(b) - heightOf(b), yOf(et) - constants.headerLineDrop}, sx + 2, 0.1f);
    }
    if (mWindowStyle & kStyleFooter)
        place(et, {0, 0}, {xOf(b) - heightOf(b), yOf(l) - heightOf(b)}, sx + 2, 2);

    // In the example, 2 * 16 + 8.5 * 16 / 2 = 100, the outer width again. An outer width of 20
    // gives 32, as the two corners are the least a bordered window covers. Without a border the
    // corners count 0 and the sides' term alone gives the outer width.
    mTextureWidth = 2 * widthOf(bl) + sx * k.width / 2;
    mTextureHeight = 2 * heightOf(bl) + sy * k.height / 2;

    // Anchors 0 to 8 run from top left to bottom right, row by row. Any other value leaves the
    // label's position and scale untouched.
    if (mLabelText && mTxtAnchor >= 0 && mTxtAnchor <= 8) {
        const float m = mHasBorder ? constants.textMargin : 0;
        const float W = mTextureWidth, H = mTextureHeight;
        const float indent = constants.leftTextIndent;
        struct Placement {
            CGPoint anchor;
            CGPoint position;
        };
        // With W 100, H 60 and m 5, entry 2 puts the text's top right corner at (95, 55). Entry 3
        // alone adds the indent, and entry 4 keeps the label's own anchor.
        const std::array<Placement, 9> table{{
            {{0, 1}, {m, H - m}},
            {{0.5f, 1}, {W / 2, H - m}},
            {{1, 1}, {W - m, H - m}},
            {{0, 0.5f}, {m + indent, H / 2}},
            {mLabelText->anchorPoint(), {W / 2, H / 2}},
            {{1, 0.5f}, {W - m, H / 2}},
            {{0, 0}, {m, m}},
            {{0.5f, 0}, {W / 2, m}},
            {{1, 0}, {W - m, m}},
        }};
        const Placement& at = table[static_cast<std::size_t>(mTxtAnchor)];
        mLabelText->setAnchorPoint(at.anchor);
        mLabelText->setPosition(at.position + mTxtOffset);
        // A window of a set size keeps its text off its border and its corners: a text too wide for our
        // font at the label's scale is drawn smaller, never moved.
        mLabelText->setScale(kLabelScale);
        // Measured from the unscaled width, so that shrinking does not build up over repeated
        // calls.
        const float textWidth = mLabelText->contentSize().width * kLabelScale;
        // Each side loses the corner or the margin with its indent, whichever is wider, plus the
        // gap. For W 200, a corner of 16, margin and indent of 10 and a gap of 2, room is 200 - 2
        // * 18 = 164; text 205 wide is then drawn at 0.8 of the label scale.
        const float room = W - 2 * (std::max(k.width, m + indent) + constants.textCornerGap);
        if (!mAdaptToTxt && mHasBorder && room > 0 && textWidth > room)
            mLabelText->setScale(kLabelScale * room / textWidth);
    }
    return outer;
}

// ---- Rendering

VLRenderTexture* WKLWindow::createTexture() {
    // The casts drop fractions, so a width of 100.5 renders 100 wide.
    return createTexture(static_cast<int>(mTextureWidth), static_cast<int>(mTextureHeight));
}

VLRenderTexture* WKLWindow::createTexture(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    VLRenderTexture* rendered = VLRenderTexture::renderTextureWithWidth(width, height);
    if (!rendered)
        return nullptr;
    // Only the frame and then the label over it are drawn, whether or not they are children. Other
    // children, such as the button menu, are not in the picture.
    rendered->begin();
    if (mBatch)
        mBatch->visit();
    if (mLabelText)
        mLabelText->visit();
    rendered->end();
    return rendered;
}

// For a live window each call renders a whole new texture, so fetch it once and keep it. The
// const_cast is needed because rendering is not const.
VLTexture2D* WKLWindow::texture() const {
    if (!_ready || !isLive())
        return VLSprite::texture();
    VLRenderTexture* rendered = const_cast<WKLWindow*>(this)->createTexture();
    return rendered && rendered->sprite() ? rendered->sprite()->texture() : nullptr;
}

// A live window is drawn by its children, so its own sprite draws nothing.
void WKLWindow::draw() {
    if (!isLive())
        VLSprite::draw();
}

// Takes the same path as a parent's fade, so the pieces, which get their opacity there, follow at
// once.
void WKLWindow::setOpacity(std::uint8_t opacity) {
    updateDisplayedOpacity(opacity);
}

void WKLWindow::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    // The window's own displayed opacity follows as for any sprite (menus read it to leave hidden buttons
    // inert), and reaches the label and whatever else cascades from it.
    VLSprite::updateDisplayedOpacity(parentOpacity);
    if (!isLive())
        return;
    // The value is set, not multiplied in, so it replaces a piece's own opacity, including the
    // background opacity given at creation.
    const std::uint8_t shown = displayedOpacity();
    for (const RefPtr<VLSprite>* p : {&tr, &t, &tl, &r, &l, &br, &b, &bl, &li, &et, &c})
        if (*p)
            (*p)->setOpacity(shown);
}

// ---- Buttons and the controller

void WKLWindow::pressButton(int data) {
    // A callback or the removal at the end may drop the last other reference to the window; this
    // one keeps it alive until the function returns.
    const RefPtr<WKLWindow> keep(this);
    if (mBlock) {
        // Ok and Yes both arrive as true.
        mBlock(data != kNoData);
    } else {
        // Holds the target, so that it survives its own callback and `screen` stays usable after
        // it.
        const RefPtr<Ref> target(mTarget.object());
        ControlProtocol* screen = mTarget.get();
        auto call = [&] {
            if (target && mCallback)
                mCallback(target.get(), nullptr, data);
        };
        // The order differs on purpose of control: after Ok the screen's own set-up comes last and
        // stands, while for Yes and No it comes first, so that the callback can put other controls
        // in its place.
        if (data == kOkData) {
            call();
            if (screen)
                screen->setupControllerForLayer();
        } else {
            if (screen)
                screen->setupControllerForLayer();
            call();
        }
    }
    // Comes last, as leaving the scene runs onExit, which takes off this window's own profile.
    removeFromParentAndCleanup(true);
}

void WKLWindow::createNavig(std::span<VLNode* const> items) {
    mNavigButton = nullptr;
    if (!items.empty()) {
        mNavigButton = RefPtr<Navig2DMenuContainer>::make();
        // One row with a column for each button, so left and right move between Yes and No.
        mNavigButton->initWithSize({static_cast<float>(items.size()), 1}, true);
        mNavigButton->populateContainer(items);
    }
    // Runs even without buttons; controlEvent then ignores what it is sent.
    setupControllerForLayer();
}

void WKLWindow::setupControllerForLayer() {
    // The profile lives as long as the window holds it, and calls back only while the window lives.
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, mNavigButton.get(),
                                                [weak = WeakRef<WKLWindow>(this)](bool pressed, int button) {
                                                    // A strong reference for the length of the event,
                                                    // since pressing a button can remove the window
                                                    // while controlEvent is still running.
                                                    if (const RefPtr<WKLWindow> self = weak.get())
                                                        self->controlEvent(pressed, button);
                                                });
}

void WKLWindow::onEnter() {
    VLSprite::onEnter();
    // The keyboard answers a confirm window before any controller is seen: Return presses the focused
    // button, so the focus shows from the moment the window opens.
    if (mNavigButton)
        mNavigButton->colorCurrentSelection();
}

void WKLWindow::controlEvent(bool pressed, int button) {
    // Releases are ignored, so that one press of a button acts once.
    if (!pressed || !mNavigButton)
        return;
    switch (button) {
    case ControlEvent::kUp:
        mNavigButton->moveUpAndColor();
        break;
    case ControlEvent::kRight:
        mNavigButton->moveRightAndColor();
        break;
    case ControlEvent::kDown:
        mNavigButton->moveDownAndColor();
        break;
    case ControlEvent::kLeft:
        mNavigButton->moveLeftAndColor();
        break;
    case ControlEvent::kA:
        // Can lead through the menu item to pressButton and so to the window's removal; nothing
        // after it should count on the window still being shown.
        mNavigButton->activate();
        break;
    default:
        break;
    }
}

void WKLWindow::onExit() {
    if (mControlProfile) {
        // The profile is taken off the root while the pointer is still held; clearing the member
        // first would leave nothing to name it by.
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
        // A later take-over makes a new one.
        mControlProfile = nullptr;
    }
    VLSprite::onExit();
}
