/*
 * Turns the text form of a bitmap font description into lookup tables and shares the results by
 * file name. A file is read whole and passed to parseConfigText, which refuses other forms, splits
 * the text into lines and sends each known kind to its own parser. Character definitions are
 * gathered first and enter the dictionary after the last line, when the font's page is known. A
 * malformed line is skipped and counted instead of failing the font. vlFNTConfigurationLoad is the
 * cached way in, and the purge function empties that cache.
 */
#include "engine/nodes/VLBMFontConfiguration.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/text/VLUnicode.h"
#include "platform/core/Log.h"
#include "platform/core/RefPtr.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

using platform::Log;

namespace {

// A description larger than this is not a font description.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// The pieces are views into text and must not outlive it. Empty pieces are kept, so there is
// always one more piece than separators: "a==b" gives "a", "" and "b". The parsers rely on this,
// since they find values by index.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

// The leading integer of a piece (blanks before it allowed); none when it does not start with one or does
// not fit in [low, high].
std::optional<long> leadingInteger(std::string_view piece, long low, long high) {
    // std::from_chars does not skip blanks itself, so the piece " 65 x" would fail without this
    // loop.
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t'))
        ++i;
    long value = 0;
    const char* begin = piece.data() + i;
    const auto [end, error] = std::from_chars(begin, piece.data() + piece.size(), value);
    // Text after the digits is ignored, which lets the piece "97 x" give 97. A piece without
    // digits, a number too large for long and one outside the range all give none.
    if (error != std::errc() || end == begin || value < low || value > high)
        return std::nullopt;
    return value;
}

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

constexpr long kShortMin = std::numeric_limits<std::int16_t>::min();
constexpr long kShortMax = std::numeric_limits<std::int16_t>::max();
constexpr long kIntMax = std::numeric_limits<int>::max();
constexpr long kIntMin = std::numeric_limits<int>::min();

// The statics are built at first use, so the purger is registered once, before the map is handed
// out for the first time.
std::map<std::string, RefPtr<VLBMFontConfiguration>>& sharedConfigurations() {
    static std::map<std::string, RefPtr<VLBMFontConfiguration>> configurations;
    // Emptied when the director ends or memory runs short.
    static const bool registered = [] {
        VLDirector::addCachePurger(&vlFNTConfigurationPurge, true);
        return true;
    }();
    (void)registered;
    return configurations;
}

} // namespace

VLBMFontConfiguration* VLBMFontConfiguration::configurationWithFNTFile(const std::string& file) {
    auto* configuration = newAutoreleased<VLBMFontConfiguration>();
    return configuration->initWithFNTfile(file) ? configuration : nullptr;
}

VLBMFontConfiguration::~VLBMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
}

bool VLBMFontConfiguration::initWithFNTfile(const std::string& file) {
    const std::optional<std::u32string> characters = parseConfigFile(file);
    if (!characters)
        return false;
    // The set is replaced only after a successful parse. It drops repeats, while the returned
    // string lists a character once per definition kept.
    _characterSet = std::set<char32_t>(characters->begin(), characters->end());
    return true;
}

bool VLBMFontConfiguration::initWithFNTText(std::string_view text, const std::string& file) {
    const std::optional<std::u32string> characters = parseConfigText(text, file);
    if (!characters)
        return false;
    _characterSet = std::set<char32_t>(characters->begin(), characters->end());
    return true;
}

std::optional<std::u32string> VLBMFontConfiguration::parseConfigFile(const std::string& file) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(file);
    std::error_code error;
    // This overload reports failure through error instead of throwing.
    const std::uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    const char* reason = nullptr;
    if (path.empty())
        reason = "no such file";
    else if (error)
        reason = "cannot be read";
    else if (size > kMaxFileSize)
        reason = "too large for a font description";
    std::string text;
    if (!reason) {
        // Binary mode keeps the bytes as stored, so the number read can match the size asked for;
        // a shorter read counts as a failure.
        std::ifstream in(path, std::ios::binary);
        text.resize(static_cast<std::size_t>(size));
        if (!in.read(text.data(), static_cast<std::streamsize>(size)))
            reason = "cannot be read";
    }
    if (reason) {
        Log::warning("Velumo: Error parsing FNTfile %s: %s", file.c_str(), reason);
        return std::nullopt;
    }
    // The name as given goes on, not the resolved path, because the image's path is built from its
    // folder.
    return parseConfigText(text, file);
}

namespace {

// The other forms a ".fnt" file comes in: without this check they would read as a font with no characters.
const char* unreadKind(std::string_view text) {
    // A byte order mark and blanks may stand before the first real character, so both are passed
    // over before the form is tested.
    if (startsWith(text, "\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return nullptr;
    text.remove_prefix(first);
    if (startsWith(text, "BMF"))
        return "binary";
    if (startsWith(text, "<"))
        return "XML";
    return nullptr;
}

} // namespace

std::optional<std::u32string> VLBMFontConfiguration::parseConfigText(std::string_view text,
                                                                     const std::string& file) {
    if (const char* kind = unreadKind(text)) {
        Log::warning("VLBMFontConfiguration: %s is a %s font description; only the text form is read",
                     file.c_str(), kind);
        return std::nullopt;
    }
    std::size_t malformed = 0;
    std::size_t firstMalformed = 0;
    std::size_t number = 0;
    // A later page line replaces an earlier one: the font is drawn from the last page line's image. Only
    // the characters on that page are kept, since the one image cannot draw the others (cut from it, their
    // rectangles would show pieces of other glyphs).
    std::optional<long> page;
    bool otherPages = false;
    struct PagedDefinition {
        BMFontDef definition;
        long page;
    };
    // Held back until every line is read, because a page line further down can still change which
    // page counts.
    std::vector<PagedDefinition> definitions;
    for (std::string_view line : split(text, '\n')) {
        ++number;
        // A line of no known kind leaves this true and is passed over without being counted as
        // malformed.
        bool ok = true;
        if (startsWith(line, "info face")) {
            continue;
        } else if (startsWith(line, "common lineHeight")) {
            ok = parseCommonArguments(line);
        } else if (startsWith(line, "page id")) {
            const auto pieces = split(line, '=');
            // An id that does not parse counts as page 0, the same default a char line without a
            // page gets below, so the two still match.
            const long id = pieces.size() >= 2 ? leadingInteger(pieces[1], kIntMin, kIntMax).value_or(0) : 0;
            ok = parseImageFileName(line, file);
            if (ok) {
                otherPages = otherPages || (page && *page != id);
                page = id;
            }
        } else if (startsWith(line, "chars c")) {
            // "chars count=95" also starts with "char", so it must be caught before the next test,
            // or it would be counted as a malformed character line.
            continue;
        } else if (startsWith(line, "char")) {
            BMFontDef definition;
            ok = parseCharacterDefinition(line, &definition);
            const auto pieces = split(line, '=');
            // The page is the tenth piece: in "char id=97 x=10 y=20 width=5 height=7 xoffset=0
            // yoffset=3 xadvance=6 page=0 chnl=15", pieces[9] is "0 chnl".
            const long onPage =
                pieces.size() >= 10 ? leadingInteger(pieces[9], kIntMin, kIntMax).value_or(0) : 0;
            if (ok)
                definitions.push_back({definition, onPage});
        } else if (startsWith(line, "kerning first")) {
            ok = parseKerningEntry(line);
        }
        // The count rises only for a bad line, since && stops at a good one. The first bad line
        // finds it at 0 and leaves its number, counted from 1.
        if (!ok && malformed++ == 0)
            firstMalformed = number;
    }
    std::u32string characters;
    std::size_t leftOut = 0;
    for (const PagedDefinition& paged : definitions) {
        if (page && paged.page != *page) {
            ++leftOut;
            continue;
        }
        _fontDefDictionary[paged.definition.charID] = paged.definition;
        characters.push_back(paged.definition.charID);
    }
    if (malformed)
        Log::warning("VLBMFontConfiguration: %zu malformed line(s) skipped in %s (the first is line %zu)",
                     malformed, file.c_str(), firstMalformed);
    if (otherPages || leftOut)
        Log::warning("VLBMFontConfiguration: %s has more than one page; only the last (%s) is read, %zu "
                     "character(s) on the others are left out",
                     file.c_str(), _atlasName.c_str(), leftOut);
    return characters;
}

bool VLBMFontConfiguration::parseCommonArguments(std::string_view line) {
    const auto pieces = split(line, '=');
    // In "common lineHeight=32 base=26", pieces[1] is "32 base" and the height becomes 32. A
    // negative or oversized height fails the line and leaves the old value.
    const auto height = pieces.size() >= 2 ? leadingInteger(pieces[1], 0, kShortMax) : std::nullopt;
    if (!height)
        return false;
    _commonHeight = static_cast<int>(*height);
    return true;
}

bool VLBMFontConfiguration::parseImageFileName(std::string_view line, const std::string& file) {
    const auto pieces = split(line, '=');
    if (pieces.size() < 3)
        return false;
    // For file="a.png" the piece is the quoted name, and splitting at the quotes puts a.png at
    // index 1. A name without quotes gives a single piece and fails.
    const auto quoted = split(pieces[2], '"');
    if (quoted.size() < 2 || quoted[1].empty())
        return false;
    // The image is looked for beside the description: "fonts/a.fnt" with "a.png" gives
    // "fonts/a.png".
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    _atlasName = (folder / std::string(quoted[1])).generic_string();
    return true;
}

bool VLBMFontConfiguration::parseCharacterDefinition(std::string_view line, BMFontDef* definition) {
    const auto pieces = split(line, '=');
    if (pieces.size() < 9 || !definition)
        return false;
    long values[8];
    // Limits in the order id, x, y, width, height, x offset, y offset, advance. They keep the
    // 16-bit casts below from changing a value; an id above 0xFFFF fails the line.
    static constexpr long kLow[8] = {0, 0, 0, 0, 0, kShortMin, kShortMin, kShortMin};
    static constexpr long kHigh[8] = {0xFFFF,  kIntMax,   kIntMax,   kIntMax,
                                      kIntMax, kShortMax, kShortMax, kShortMax};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto value = leadingInteger(pieces[i + 1], kLow[i], kHigh[i]);
        if (!value)
            return false;
        values[i] = *value;
    }
    // Written only once all eight values have parsed, so a failed line leaves the caller's
    // definition untouched.
    definition->charID = static_cast<std::uint16_t>(values[0]);
    definition->rect = {{static_cast<float>(values[1]), static_cast<float>(values[2])},
                        {static_cast<float>(values[3]), static_cast<float>(values[4])}};
    definition->xOffset = static_cast<std::int16_t>(values[5]);
    definition->yOffset = static_cast<std::int16_t>(values[6]);
    definition->xAdvance = static_cast<std::int16_t>(values[7]);
    return true;
}

bool VLBMFontConfiguration::parseKerningEntry(std::string_view line) {
    const auto pieces = split(line, '=');
    if (pieces.size() < 4)
        return false;
    const auto first = leadingInteger(pieces[1], 0, 0xFFFF);
    const auto second = leadingInteger(pieces[2], 0, 0xFFFF);
    const auto amount = leadingInteger(pieces[3], kIntMin, kIntMax);
    if (!first || !second || !amount)
        return false;
    // The pair is packed into one key with the first character in the high 16 bits: 65 and 86 give
    // 65 * 65536 + 86 = 4259926. kerningAmount must build its key the same way.
    _kerningDictionary[static_cast<std::uint32_t>(*first) << 16 |
                       (static_cast<std::uint32_t>(*second) & 0xFFFF)] = static_cast<int>(*amount);
    return true;
}

bool VLBMFontConfiguration::parseInfoArguments(std::string_view line) {
    const auto pieces = split(line, '=');
    if (pieces.size() < 11)
        return false;
    const auto values = split(pieces[10], ',');
    if (values.size() < 4)
        return false;
    const auto top = leadingInteger(values[0], kIntMin, kIntMax);
    const auto right = leadingInteger(values[1], kIntMin, kIntMax);
    const auto bottom = leadingInteger(values[2], kIntMin, kIntMax);
    const auto left = leadingInteger(values[3], kIntMin, kIntMax);
    if (!top || !right || !bottom || !left)
        return false;
    _padding = {static_cast<int>(*left), static_cast<int>(*top), static_cast<int>(*right),
                static_cast<int>(*bottom)};
    return true;
}

std::string VLBMFontConfiguration::description() const {
    char text[64];
    std::snprintf(text, sizeof text, " | Glphys:%zu Kernings:%zu | Image = ", _fontDefDictionary.size(),
                  _kerningDictionary.size());
    std::string head = vlDescribe(this);
    head.pop_back();
    return head + text + _atlasName + ">";
}

const BMFontDef* VLBMFontConfiguration::fontDef(char32_t code) const {
    // Ids are stored in 16 bits, so a larger code cannot be present. The pointer returned below
    // leads into the dictionary and ends with its entry, for instance at a purge.
    if (code > 0xFFFF)
        return nullptr;
    const auto it = _fontDefDictionary.find(static_cast<std::uint32_t>(code));
    return it == _fontDefDictionary.end() ? nullptr : &it->second;
}

int VLBMFontConfiguration::kerningAmount(char32_t first, char32_t second) const {
    // A code above 16 bits would spill into the other half of the key: 0x40 with 0x10041 would
    // look up the pair 0x41, 0x41.
    if (first > 0xFFFF || second > 0xFFFF)
        return 0;
    const auto it =
        _kerningDictionary.find(static_cast<std::uint32_t>(first) << 16 | static_cast<std::uint32_t>(second));
    return it == _kerningDictionary.end() ? 0 : it->second;
}

// The caller gets a shared object. To keep it past a purge, it must hold a reference of its own.
VLBMFontConfiguration* vlFNTConfigurationLoad(const std::string& file) {
    auto& configurations = sharedConfigurations();
    if (const auto it = configurations.find(file); it != configurations.end())
        return it->second.get();
    VLBMFontConfiguration* configuration = VLBMFontConfiguration::configurationWithFNTFile(file);
    if (configuration)
        configurations.emplace(file, configuration);
    return configuration;
}

void vlFNTConfigurationPurge() {
    sharedConfigurations().clear();
}
