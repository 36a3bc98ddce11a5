#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <SDL.h>

#include <string>
#include <string_view>

class VLLabelTTF;

// A one-line text field of the share screens: the text the player types, its placeholder while empty and,
// for passwords, bullets in place of the letters. Input reaches it only while it has focus; the screen
// host takes the keyboard from the cabinet reader meanwhile, so typed letters never steer the game.
class ShareTextField : public VLNode {
public:
    static constexpr const char* kBullet = "\u2022";
    static constexpr const char* kFontName = "DejaVu Sans";
    // Posted (the field as sender) when a field gains or loses the focus: the screen host then gives the
    // keyboard to the screen or back to the cabinet reader.
    static constexpr const char* kFocusChanged = "ShareTextFieldFocusChanged";

    [[nodiscard]] static ShareTextField* fieldWithWidth(float width, float fontSize = 14);
    [[nodiscard]] bool initWithWidth(float width, float fontSize);
    // A field of several lines, wrapped within `size` from its top.
    [[nodiscard]] bool initWithSize(CGSize size, float fontSize);

    const std::string& text() const { return _text; }
    void setText(std::string text);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(std::string placeholder);
    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure);
    bool hasFocus() const { return _focused; }
    void setFocused(bool focused);

    // Appends typed text; text that is not valid UTF-8 is dropped whole, so a post never holds broken bytes.
    // False when dropped.
    bool insertText(std::string_view typed);
    // Removes the last character (every byte of it); false when empty.
    bool deleteBackward();
    // Text input and Backspace while focused; true when the event was the field's.
    virtual bool handleEvent(const SDL_Event& event);

    // What the field draws: the text, bullets for a secure field, or the placeholder while empty.
    std::string displayedText() const;
    VLLabelTTF* label() const { return _label.get(); }

private:
    void refresh();

    std::string _text;
    std::string _placeholder;
    bool _secure = false;
    bool _focused = false;
    float _fontSize = 14;
    RefPtr<VLLabelTTF> _label;
};
