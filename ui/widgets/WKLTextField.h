#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/nodes/VLLayerRGBA.h"
#include "platform/core/RefPtr.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

class VLLabelBMFont;
class VLLayerColor;
class WKLTextField;
union SDL_Event;

// What a text field asks the screen that owns it. Ranges are byte offsets into the field's UTF-8 text and
// always fall between characters.
class WKLTextFieldDelegate {
public:
    virtual ~WKLTextFieldDelegate() = default;
    // May the bytes [from, from + length) of the text be replaced by `replacement`?
    virtual bool textField(WKLTextField* field, std::size_t from, std::size_t length,
                           std::string_view replacement) = 0;
    virtual bool textFieldShouldEndEditing(WKLTextField* field) = 0;
    // Return was pressed while editing.
    virtual bool textFieldShouldReturn(WKLTextField* field) = 0;
    // Typed text that was not taken, so that the player hears why: `drawable` is false when the font lacks
    // one of its characters (or it is no valid UTF-8), true when the delegate refused the change.
    virtual void textFieldDidRefuse(WKLTextField* /*field*/, std::string_view /*typed*/, bool /*drawable*/) {}
};

// The game's one-line text field: white text in the game's bitmap font on a black box with a light bezel,
// centred. A click on it starts editing, which clears it; while it edits, SDL's text input is on and the
// keyboard is the field's alone: the root view controller takes it from the cabinet reader, so that typing
// neither steers a screen nor presses a cabinet's inputs, and gives it back when editing ends. Typed text
// is committed as SDL hands it over; text an input method is still composing is shown after it
// and never becomes part of the text until committed. Backspace removes the last character, Return asks the
// delegate, Escape ends editing.
//
// Only text the font can draw is taken, and only valid UTF-8; every change is put to the delegate first.
class WKLTextField : public VLLayerRGBA {
public:
    static constexpr const char* kFont = "zozazFontLarge2.fnt";
    // Before every other touch of a screen, the screens' own layers included.
    static constexpr int kTouchPriority = -201;

    // A field of `size` points whose text is about `fontSize` points high; null when the font cannot be
    // read. Autoreleased.
    [[nodiscard]] static WKLTextField* fieldWithSize(CGSize size, float fontSize);
    [[nodiscard]] bool initWithSize(CGSize size, float fontSize);

    WKLTextField();
    ~WKLTextField() override;

    const std::string& text() const { return mText; }
    // Replaces the text as it is, without asking the delegate; text that is not valid UTF-8 empties it.
    void setText(std::string text);
    // What an input method is composing, not yet part of the text.
    const std::string& composition() const { return mComposition; }
    // The text drawn: the text, then the composition, then a caret while editing.
    std::string displayedText() const;

    void setDelegate(VLDelegate<WKLTextFieldDelegate> delegate) { mDelegate = delegate; }
    // The text is emptied when editing begins (the default).
    void setClearsOnBeginEditing(bool clears) { mClearsOnBeginEditing = clears; }

    bool isEditing() const { return mEditing; }
    // Starts editing: the keyboard and SDL's text input become the field's. Nothing when already editing
    // or hidden.
    bool becomeFirstResponder();
    // Ends editing when the delegate lets it, handing the keyboard back; true when the field no longer
    // edits.
    bool resignFirstResponder();

    // Whether the font draws every character of `text` (valid UTF-8 only).
    bool canDraw(std::string_view text) const;

    // Typed text: the whole `typed` is committed at the end of the text when it is valid UTF-8, the font
    // draws it and the delegate agrees; false otherwise, and the delegate hears of the refusal. The
    // composition ends either way.
    bool insertText(std::string_view typed);
    // The last character goes, when the delegate agrees; false when empty or refused.
    bool deleteBackward();
    // A key, text or composition event while editing; true when it was the field's.
    bool handleEvent(const SDL_Event& event);

    // The number of UTF-16 units the (valid UTF-8) text would take: two for a character past U+FFFF.
    static std::size_t utf16Length(std::string_view text);
    // The longest start of the (valid UTF-8) text that fits in `units` UTF-16 units, never splitting a
    // character.
    static std::string_view prefixOfUnits(std::string_view text, std::size_t units);

    // The scale at which the field's font draws text about `fontSize` points high.
    static float scaleForFontSize(float fontSize);

    VLLabelBMFont* label() const { return mLabel.get(); }

    // Hidden, the field ends editing.
    void setVisible(bool visible) override;
    // A click inside a visible field begins editing and is the field's.
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void onExit() override;

private:
    void refresh();
    // Whether the delegate lets the bytes [from, from + length) become `replacement`.
    bool mayChange(std::size_t from, std::size_t length, std::string_view replacement);

    std::string mText;
    std::string mComposition;
    bool mEditing = false;
    bool mClearsOnBeginEditing = true;
    bool mHoldsKeyboard = false;
    std::set<char32_t> mDrawable;
    VLDelegate<WKLTextFieldDelegate> mDelegate;
    RefPtr<VLLayerColor> mBezel;
    RefPtr<VLLayerColor> mInside;
    RefPtr<VLLabelBMFont> mLabel;
};
