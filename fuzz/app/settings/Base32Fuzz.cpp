// Decodes arbitrary text as stored base32 currencies are decoded; whatever decodes must encode back to the
// same text in upper case, since decoding refuses every text that is not the encoding of its bytes.
#include "app/settings/NSDataZip.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto decoded = NSDataZip::dataWithBase32String(text);
    if (!decoded)
        return 0;
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (NSDataZip::base32String(*decoded) != upper)
        std::abort();
    return 0;
}
