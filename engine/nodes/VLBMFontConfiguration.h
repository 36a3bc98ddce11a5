#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

// One character of a bitmap font, in pixels of the font's image.
struct BMFontDef {
    std::uint16_t charID = 0;
    CGRect rect;
    std::int16_t xOffset = 0;
    std::int16_t yOffset = 0;
    std::int16_t xAdvance = 0;
};

struct BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A bitmap font's description (".fnt", text): line height, the image's path, each character's rectangle
// and metrics, and kerning pairs. Read once per file name and shared through vlFNTConfigurationLoad.
//
// Lines are read by position: a line is split at each "=" and numbers are the leading integers of the
// pieces. Lines too short for their kind, or whose numbers do not parse, are skipped (one log line per file
// says how many); a character defined twice keeps its later definition. A font is drawn from one image: a
// later page line replaces an earlier one, so the last page line's image is the font's. Characters on other
// pages are left out, with one log line, since that one image cannot draw them. The XML and binary forms of
// a description are refused with one log line naming the file and its form.
class VLBMFontConfiguration : public Ref {
public:
    [[nodiscard]] static VLBMFontConfiguration* configurationWithFNTFile(const std::string& file);

    VLBMFontConfiguration() = default;
    ~VLBMFontConfiguration() override;

    // False (with the log line "Velumo: Error parsing FNTfile ...") when the file cannot be read, or (with
    // a line naming its form) when it is not a text description.
    [[nodiscard]] bool initWithFNTfile(const std::string& file);
    // The same from text in memory; `file` names it in messages and gives the folder of the image.
    [[nodiscard]] bool initWithFNTText(std::string_view text, const std::string& file);

    // The character of every "char" line, in file order; none when the file cannot be read.
    std::optional<std::u32string> parseConfigFile(const std::string& file);
    std::optional<std::u32string> parseConfigText(std::string_view text, const std::string& file);

    // One line kind each; false for a line that is too short or whose numbers do not parse.
    bool parseCommonArguments(std::string_view line);
    bool parseImageFileName(std::string_view line, const std::string& file);
    bool parseCharacterDefinition(std::string_view line, BMFontDef* definition);
    bool parseKerningEntry(std::string_view line);
    bool parseInfoArguments(std::string_view line);

    void purgeFontDefDictionary() { _fontDefDictionary.clear(); }
    void purgeKerningDictionary() { _kerningDictionary.clear(); }

    std::string description() const override;

    const std::set<char32_t>& characterSet() const { return _characterSet; }
    const std::string& atlasName() const { return _atlasName; }
    void setAtlasName(const std::string& name) { _atlasName = name; }
    int commonHeight() const { return _commonHeight; }
    const BMFontPadding& padding() const { return _padding; }
    // Null for a character the font does not define.
    const BMFontDef* fontDef(char32_t code) const;
    std::size_t fontDefCount() const { return _fontDefDictionary.size(); }
    // 0 for a pair without kerning.
    int kerningAmount(char32_t first, char32_t second) const;
    std::size_t kerningCount() const { return _kerningDictionary.size(); }

private:
    std::set<char32_t> _characterSet;
    std::string _atlasName;
    std::unordered_map<std::uint32_t, BMFontDef> _fontDefDictionary;
    int _commonHeight = 0;
    BMFontPadding _padding;
    std::unordered_map<std::uint32_t, int> _kerningDictionary;
};

// The shared configurations, by the file name as given. Nil is not stored, so a failed file is tried again
// next time.
VLBMFontConfiguration* vlFNTConfigurationLoad(const std::string& file);
// Empties the shared configurations (labels keep the ones they hold).
void vlFNTConfigurationPurge();
