/*
 * Edits a UTF-8 text through SDL's text input and shows it in a bitmap font. A touch calls
 * becomeFirstResponder, which has the root view controller pass its events to handleEvent. Typed
 * text must pass canDraw and then the delegate before it joins mText; an input method's unfinished
 * text stays in mComposition and is only shown. Changes end in refresh, which rebuilds the label
 * from both. Resigning stops the text input and returns the keyboard, unless the delegate objects.
 */
#include "ui/widgets/WKLTextField.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/RootViewController.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNodeShown.h"
#include "engine/core/text/VLUnicode.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"

#include <SDL.h>
#include <algorithm>

namespace {

// Bytes after the first of a UTF-8 character have the form 10xxxxxx: of C3 A9, the letter é, only
// A9 matches.
bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A lead byte of four: a character past U+FFFF, two UTF-16 units.
bool isFourByteLead(char byte) {
    // The cast matters where char is signed: there the byte F0 is negative and would never pass
    // the comparison.
    return static_cast<unsigned char>(byte) >= 0xF0;
}

constexpr vlColor4B kBezelColor{200, 200, 200, 255};
constexpr vlColor4B kInsideColor{0, 0, 0, 255};
constexpr float kBezelWidth = 2;

} // namespace

WKLTextField* WKLTextField::fieldWithSize(CGSize size, float fontSize) {
    auto* field = newAutoreleased<WKLTextField>();
    return field->initWithSize(size, fontSize) ? field : nullptr;
}

WKLTextField::WKLTextField() = default;

WKLTextField::~WKLTextField() {
    // A field let go while editing must not keep the keyboard from the cabinet reader.
    if (mHoldsKeyboard)
        if (RootViewController* root = AppDelegate::getViewController())
            root->giveKeyboardBack();
}

bool WKLTextField::initWithSize(CGSize size, float fontSize) {
    if (!VLLayerRGBA::init())
        return false;
    const VLBMFontConfiguration* font = vlFNTConfigurationLoad(kFont);
    if (!font) {
        platform::Log::error("text field: the font %s cannot be read", kFont);
        return false;
    }
    // Kept for canDraw, which refuses text with characters outside this set.
    mDrawable = font->characterSet();
    setContentSize(size);
    setCascadeOpacityEnabled(true);
    setTouchMode(kVLTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchSwallow(true);
    setTouchEnabled(true);

    mBezel = VLLayerColor::layerWithColor(kBezelColor, size.width, size.height);
    // The bezel shows as a rim of 2 points: a field of 100 x 30 gets an inside of 96 x 26. The
    // maximum keeps a field under 4 points from a negative size.
    mInside = VLLayerColor::layerWithColor(kInsideColor, std::max(0.0f, size.width - 2 * kBezelWidth),
                                           std::max(0.0f, size.height - 2 * kBezelWidth));
    mLabel = VLLabelBMFont::labelWithString("", kFont);
    if (!mBezel || !mInside || !mLabel)
        return false;
    mInside->setPosition({kBezelWidth, kBezelWidth});
    // The negative orders put the bezel behind the inside and both behind the label, which is
    // added at the default order.
    addChild(mBezel.get(), -2);
    addChild(mInside.get(), -1);
    mLabel->setScale(scaleForFontSize(fontSize));
    mLabel->setAnchorPoint({0.5f, 0.5f});
    mLabel->setPosition({size.width / 2, size.height / 2});
    mLabel->setColor({255, 255, 255});
    addChild(mLabel.get());
    refresh();
    return true;
}

void WKLTextField::setText(std::string text) {
    // Text that fails isText is replaced by an empty one. The delegate is not asked here, unlike
    // for typed text.
    mText = platform::PlistCodec::isText(text) ? std::move(text) : std::string();
    refresh();
}

std::string WKLTextField::displayedText() const {
    // The text "ab" with "c" being composed reads "abc_" while editing; the underscore stands for
    // the cursor and never enters mText.
    std::string shown = mText + mComposition;
    if (mEditing)
        shown += '_';
    return shown;
}

bool WKLTextField::becomeFirstResponder() {
    // A field already editing answers true and keeps its text; a hidden one answers false.
    if (mEditing || !visible())
        return mEditing;
    mEditing = true;
    if (RootViewController* root = AppDelegate::getViewController()) {
        // The handler stays with the root view controller, so it holds the field weakly: events
        // after the field's end do nothing.
        WeakRef<WKLTextField> weak(this);
        root->takeKeyboard([weak](const SDL_Event& event) {
            if (RefPtr<WKLTextField> field = weak.get())
                field->handleEvent(event);
        });
        mHoldsKeyboard = true;
    }
    SDL_StartTextInput();
    if (mClearsOnBeginEditing)
        mText.clear();
    mComposition.clear();
    refresh();
    return true;
}

bool WKLTextField::resignFirstResponder() {
    if (!mEditing)
        return true;
    // A refusal returns before anything is changed, so the field goes on editing with the keyboard
    // still its own.
    if (WKLTextFieldDelegate* delegate = mDelegate.get();
        delegate && !delegate->textFieldShouldEndEditing(this))
        return false;
    mEditing = false;
    mComposition.clear();
    SDL_StopTextInput();
    if (mHoldsKeyboard) {
        // Cleared along with the return, so that the destructor does not give the keyboard back a
        // second time.
        mHoldsKeyboard = false;
        if (RootViewController* root = AppDelegate::getViewController())
            root->giveKeyboardBack();
    }
    refresh();
    return true;
}

bool WKLTextField::canDraw(std::string_view text) const {
    if (!platform::PlistCodec::isText(text))
        return false;
    const std::u32string points = vlUTF8ToUTF32(text);
    return std::all_of(points.begin(), points.end(), [this](char32_t c) { return mDrawable.contains(c); });
}

bool WKLTextField::mayChange(std::size_t from, std::size_t length, std::string_view replacement) {
    // Offset and length count bytes of mText, not characters. The question comes before the
    // change, so the delegate still sees the old text; without a delegate everything is allowed.
    WKLTextFieldDelegate* delegate = mDelegate.get();
    return !delegate || delegate->textField(this, from, length, replacement);
}

bool WKLTextField::insertText(std::string_view typed) {
    // Committed text takes the place of what was being composed; kept, the composition would show
    // twice.
    mComposition.clear();
    if (typed.empty()) {
        refresh();
        return false;
    }
    const bool drawable = canDraw(typed);
    // The delegate is asked only about text the font can draw, and the text is taken whole or not
    // at all.
    const bool taken = drawable && mayChange(mText.size(), 0, typed);
    if (taken)
        mText.append(typed);
    refresh();
    // Kept alive through the delegate's answer, which may let the field go.
    const RefPtr<WKLTextField> self(this);
    if (!taken)
        if (WKLTextFieldDelegate* delegate = mDelegate.get())
            delegate->textFieldDidRefuse(this, typed, drawable);
    return taken;
}

bool WKLTextField::deleteBackward() {
    if (mText.empty())
        return false;
    // Steps back over continuation bytes to remove a whole character: in "né", the bytes 6E C3 A9,
    // start goes from 2 to 1 and two bytes are erased, leaving "n".
    std::size_t start = mText.size() - 1;
    while (start > 0 && isContinuation(mText[start]))
        --start;
    if (!mayChange(start, mText.size() - start, {}))
        return false;
    mText.erase(start);
    refresh();
    return true;
}

bool WKLTextField::handleEvent(const SDL_Event& event) {
    if (!mEditing)
        return false;
    // Kept alive through the delegate's answers, which may let the field go.
    const RefPtr<WKLTextField> self(this);
    switch (event.type) {
    case SDL_TEXTINPUT:
        insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING:
        // The input method's text so far; shown only, as long as it is something the font draws.
        mComposition = canDraw(event.edit.text) ? event.edit.text : "";
        refresh();
        return true;
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            deleteBackward();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A held key repeats; only its first press is reported to the delegate.
            if (!event.key.repeat)
                if (WKLTextFieldDelegate* delegate = mDelegate.get())
                    delegate->textFieldShouldReturn(this);
            break;
        case SDLK_ESCAPE:
            resignFirstResponder();
            break;
        // Letters arrive as SDL_TEXTINPUT; inserting them here as well would enter them twice.
        default:
            break;
        }
        return true;
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

float WKLTextField::scaleForFontSize(float fontSize) {
    const VLBMFontConfiguration* font = vlFNTConfigurationLoad(kFont);
    const float scale = VLDirector::sharedDirector()->contentScaleFactor();
    if (!font || font->commonHeight() <= 0 || scale <= 0)
        return 1;
    // A line of the font holds room above and below its letters; the letters themselves are the size.
    constexpr float kLettersInLine = 0.8f;
    // The font's height is in pixels, so it is divided by the content scale to give points: size
    // 20 with a height of 40 at scale 2 gives 20 x 0.8 / 20 = 0.8.
    return fontSize * kLettersInLine / (static_cast<float>(font->commonHeight()) / scale);
}

std::size_t WKLTextField::utf16Length(std::string_view text) {
    std::size_t units = 0;
    // Counts at lead bytes only: "é" is two bytes but one unit, U+1F600 four bytes and two units.
    for (const char byte : text)
        if (!isContinuation(byte))
            units += isFourByteLead(byte) ? 2 : 1;
    return units;
}

std::string_view WKLTextField::prefixOfUnits(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (isContinuation(text[at]))
            continue;
        used += isFourByteLead(text[at]) ? 2 : 1;
        // Cuts before the character that would pass the limit, never inside one: "a" followed by
        // U+1F600 with 2 units gives "a", as the second character would make 3. The result is a
        // view into the caller's text.
        if (used > units)
            return text.substr(0, at);
    }
    return text;
}

void WKLTextField::setVisible(bool visible) {
    if (!visible)
        resignFirstResponder();
    VLLayerRGBA::setVisible(visible);
}

bool WKLTextField::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!vlNodeIsShown(this))
        return false;
    const CGPoint at = convertTouchToNodeSpace(touch);
    const CGSize size = contentSize();
    // A touch outside is not claimed, and it does not end the editing either.
    if (at.x < 0 || at.y < 0 || at.x > size.width || at.y > size.height)
        return false;
    becomeFirstResponder();
    return true;
}

void WKLTextField::onExit() {
    resignFirstResponder();
    if (mEditing) {
        // Off the stage the field edits no more, whatever its delegate says.
        mDelegate = nullptr;
        // With the delegate gone nothing can refuse, so the keyboard is returned before the base
        // class leaves the stage.
        resignFirstResponder();
    }
    VLLayerRGBA::onExit();
}

void WKLTextField::refresh() {
    // The label is missing until initWithSize has made it; text set earlier is kept and shown by
    // the refresh there.
    if (mLabel)
        mLabel->setString(displayedText());
}
