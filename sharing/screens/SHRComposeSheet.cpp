/*
 * Keeps one maker of compose sheets for each kind, in a function-local array that starts out
 * empty, and asks it for new sheets. It also fits a starting text to what a sheet will accept, and
 * passes a sheet's result on to its handler.
 */
#include "sharing/screens/SHRComposeSheet.h"

#include "engine/core/text/VLUnicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

std::array<SHRComposeSheet::Factory, 2>& factories() {
    static std::array<SHRComposeSheet::Factory, 2> installed;
    return installed;
}

SHRComposeSheet::Factory& factory(SHRComposeSheet::Kind kind) {
    return factories()[kind == SHRComposeSheet::Kind::Service ? 0 : 1];
}

} // namespace

bool SHRComposeSheet::available(Kind kind) {
    return static_cast<bool>(factory(kind));
}

RefPtr<SHRComposeSheet> SHRComposeSheet::sheet(Kind kind, const std::string& serviceType) {
    const Factory& make = factory(kind);
    return make ? make(serviceType) : RefPtr<SHRComposeSheet>();
}

void SHRComposeSheet::setFactory(Kind kind, Factory maker) {
    factory(kind) = std::move(maker);
}

void SHRComposeSheet::clearFactories() {
    for (Factory& maker : factories())
        maker = nullptr;
}

bool SHRComposeSheet::offerInitialText(const std::string& text, std::int32_t maxLength) {
    if (maxLength == kUnlimited)
        return setInitialText(text);
    const std::u32string characters = vlUTF8ToUTF32(text);
    // A negative limit counts as 0, and the sheet is then offered one empty text. Five characters
    // with a limit of 3 are tried at lengths 3, 2, 1 and 0.
    std::size_t n = std::min(characters.size(), static_cast<std::size_t>(std::max(maxLength, 0)));
    bool taken = setInitialText(vlUTF32ToUTF8(std::u32string_view(characters).substr(0, n)));
    while (!taken && n > 0) {
        --n;
        taken = setInitialText(vlUTF32ToUTF8(std::u32string_view(characters).substr(0, n)));
    }
    return taken;
}

void SHRComposeSheet::complete(int result) {
    // Once only; the handler may hold the sharer that presented the sheet, which goes with it.
    const RefPtr<SHRComposeSheet> self(this);
    // The member is emptied before the call, so a handler that calls complete again finds nothing
    // to run.
    if (CompletionHandler handler = std::exchange(_completionHandler, nullptr))
        handler(result);
}
