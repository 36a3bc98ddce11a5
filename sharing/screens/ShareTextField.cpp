/*
 * Keeps a line of typed text as UTF-8 and draws it through a label, with bullets or a placeholder
 * where needed. Typed text and Backspace arrive as SDL events while the field has focus, change
 * the stored text at its end, and lead to a redraw. Text is checked before it is stored, which
 * lets deletion and bullets find characters by their lead bytes alone.
 */
#include "sharing/screens/ShareTextField.h"

#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/NotificationCenter.h"

#include <cmath>

namespace {

// Whether `text` is well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing
// past U+10FFFF.
bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        // A character cut off at the end is refused here, which also keeps the reads below inside
        // the text.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes E9.
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length in bytes; the first two entries only fill places, as single bytes are
        // handled above. C0 AF gives 2F, below 80, and is refused as overlong.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

ShareTextField* ShareTextField::fieldWithWidth(float width, float fontSize) {
    auto* field = newAutoreleased<ShareTextField>();
    return field->initWithWidth(width, fontSize) ? field : nullptr;
}

bool ShareTextField::initWithWidth(float width, float fontSize) {
    // The height leaves room for one line: a font size of 14 gives 19.6, rounded to 20.
    return initWithSize(CGSize{width, std::round(fontSize * 1.4f)}, fontSize);
}

bool ShareTextField::initWithSize(CGSize size, float fontSize) {
    _fontSize = fontSize;
    _label = VLLabelTTF::labelWithString("", kFontName, fontSize, size, kVLTextAlignmentLeft,
                                         kVLVerticalTextAlignmentTop);
    if (!_label)
        return false;
    _label->setAnchorPoint(CGPoint{0, 0});
    addChild(_label.get());
    setContentSize(size);
    refresh();
    return true;
}

void ShareTextField::setText(std::string text) {
    // Malformed text empties the field, whereas insertText leaves the old text in place.
    _text = isValidUTF8(text) ? std::move(text) : std::string();
    refresh();
}

void ShareTextField::setPlaceholder(std::string placeholder) {
    _placeholder = std::move(placeholder);
    refresh();
}

void ShareTextField::setSecureTextEntry(bool secure) {
    _secure = secure;
    refresh();
}

void ShareTextField::setFocused(bool focused) {
    if (_focused == focused)
        return;
    _focused = focused;
    refresh();
    // Posted after the state and the label have changed, so observers asking hasFocus get the new
    // answer.
    platform::NotificationCenter::defaultCenter().post(kFocusChanged, {}, this);
}

bool ShareTextField::insertText(std::string_view typed) {
    // Each piece is checked alone, so a character split over two calls is dropped.
    if (typed.empty() || !isValidUTF8(typed))
        return false;
    _text.append(typed);
    refresh();
    return true;
}

// Removes one code point, so a letter followed by a separate combining accent takes two calls.
bool ShareTextField::deleteBackward() {
    if (_text.empty())
        return false;
    // Continuation bytes first, then the character's lead byte.
    while (!_text.empty() && (static_cast<unsigned char>(_text.back()) & 0xC0) == 0x80)
        _text.pop_back();
    if (!_text.empty())
        _text.pop_back();
    refresh();
    return true;
}

bool ShareTextField::handleEvent(const SDL_Event& event) {
    if (!_focused)
        return false;
    switch (event.type) {
    case SDL_TEXTINPUT:
        // The event counts as taken even when its text is dropped.
        insertText(event.text.text);
        return true;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
            deleteBackward();
            return true;
        }
        return false;
    default:
        return false;
    }
}

std::string ShareTextField::displayedText() const {
    if (_text.empty())
        return _placeholder;
    if (!_secure)
        return _text;
    std::string bullets;
    // Counting only bytes that start a character gives one bullet for each: a and é are three
    // bytes but two bullets.
    for (const char byte : _text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            bullets += kBullet;
    return bullets;
}

void ShareTextField::refresh() {
    // Setters may run before the label exists; initWithSize then draws what they stored.
    if (!_label)
        return;
    // The caret follows the text while the field has focus; the placeholder is grey.
    std::string shown = displayedText();
    // The caret goes on the drawn copy only, so text() does not contain it.
    if (_focused && !_text.empty())
        shown += "|";
    _label->setString(shown);
    _label->setColor(_text.empty() ? vlColor3B{150, 150, 150} : vlColor3B{30, 30, 30});
}
