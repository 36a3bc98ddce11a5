#pragma once

#include "engine/nodes/VLAtlasNode.h"
#include "engine/nodes/VLLabelProtocol.h"

#include <cstdint>
#include <span>
#include <string>

// A string drawn from a character-map image: one tile per byte of the text, the tile of byte b being
// number (b - first character) mod 256, row by row. The director's statistics use it.
class VLLabelAtlas : public VLAtlasNode, public VLLabelProtocol {
public:
    [[nodiscard]] static VLLabelAtlas* labelWithString(const std::string& string,
                                                       const std::string& charMapFile, unsigned itemWidth,
                                                       unsigned itemHeight, unsigned startCharMap);
    [[nodiscard]] static VLLabelAtlas* labelWithString(const std::string& string, VLTexture2D* texture,
                                                       unsigned itemWidth, unsigned itemHeight,
                                                       unsigned startCharMap);
    // From a description file: a property list with "textureFilename" (beside the file), "itemWidth" and
    // "itemHeight" (pixels) and "firstChar".
    [[nodiscard]] static VLLabelAtlas* labelWithString(const std::string& string, const std::string& fntFile);

    VLLabelAtlas() = default;
    ~VLLabelAtlas() override = default;

    [[nodiscard]] bool initWithString(const std::string& string, const std::string& charMapFile,
                                      unsigned itemWidth, unsigned itemHeight, unsigned startCharMap);
    [[nodiscard]] bool initWithString(const std::string& string, VLTexture2D* texture, unsigned itemWidth,
                                      unsigned itemHeight, unsigned startCharMap);
    // False (with a log line) when the description cannot be read or names no usable image.
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fntFile);
    // The same from the description's bytes; `fntFile` names it in log lines and gives the image's folder.
    [[nodiscard]] bool initWithString(const std::string& string, std::span<const std::uint8_t> description,
                                      const std::string& fntFile);

    // Rebuilds the quads only when the text differs from the one shown.
    void setString(const std::string& text) override;
    std::string string() const override { return _string; }
    void updateAtlasValues() override;
    unsigned mapStartChar() const { return _mapStartChar; }

private:
    std::string _string;
    unsigned _mapStartChar = 0;
};
