// Types arbitrary text and editing events into the profile screen's name field, as a keyboard and an input
// method hand them over: whatever arrives, the name stays valid UTF-8 of at most 15 UTF-16 units, every
// character one the field's font draws, and text still being composed never becomes part of it.
#include "engine/core/files/VLFileUtils.h"
#include "menus/front/ProfileLayer.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"
#include "platform/core/Window.h"
#include "ui/widgets/WKLTextField.h"

#include <SDL.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The screen's rule for the name, without the screen.
class NameRule : public Ref, public WKLTextFieldDelegate {
public:
    bool textField(WKLTextField* field, std::size_t from, std::size_t length,
                   std::string_view replacement) override {
        return ProfileLayer::nameFits(field->text(), from, length, replacement);
    }
    bool textFieldShouldEndEditing(WKLTextField*) override { return true; }
    bool textFieldShouldReturn(WKLTextField* field) override {
        ++returns;
        return field->resignFirstResponder();
    }
    int returns = 0;
};

SDL_Event textEvent(Uint32 type, const std::uint8_t* data, std::size_t size) {
    SDL_Event event{};
    event.type = type;
    // Both text events hold 32 bytes, the last a NUL.
    char* text = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
    std::memcpy(text, data, std::min<std::size_t>(size, 31));
    return event;
}

SDL_Event keyEvent(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Log::setLevel(platform::Log::Level::Off);
        static std::unique_ptr<platform::Window> window = platform::Window::open({"fuzz", 16, 16});
        return true;
    }();
    (void)ready;
    AutoreleasePool pool;
    RefPtr<WKLTextField> field(WKLTextField::fieldWithSize({200, 30}, 25));
    if (!field)
        std::abort();
    auto rule = RefPtr<NameRule>::make();
    field->setDelegate(rule.get());
    field->becomeFirstResponder();
    // Each step: an operation byte, a length byte, then that many bytes of text.
    for (std::size_t at = 0; at + 1 < size;) {
        const std::uint8_t op = data[at] % 6;
        const std::size_t length = std::min<std::size_t>(data[at + 1] % 40, size - at - 2);
        const std::uint8_t* bytes = data + at + 2;
        at += 2 + length;
        switch (op) {
        case 0:
            field->handleEvent(textEvent(SDL_TEXTINPUT, bytes, length));
            break;
        case 1:
            field->handleEvent(textEvent(SDL_TEXTEDITING, bytes, length));
            break;
        case 2:
            field->handleEvent(keyEvent(SDLK_BACKSPACE));
            break;
        case 3:
            field->handleEvent(keyEvent(SDLK_RETURN));
            break;
        case 4:
            field->becomeFirstResponder();
            break;
        default:
            field->insertText(std::string_view(reinterpret_cast<const char*>(bytes), length));
            break;
        }
        const std::string& text = field->text();
        if (!platform::PlistCodec::isText(text) || WKLTextField::utf16Length(text) > 15 ||
            !field->canDraw(text) || (!field->isEditing() && !field->composition().empty()))
            std::abort();
    }
    field->resignFirstResponder();
    return 0;
}
