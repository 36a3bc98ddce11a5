#pragma once

#include "engine/core/scene/VLCascadingRGBA.h"
#include "engine/core/text/VLFontDefinition.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/RefPtr.h"

#include <string>

class VLBMFontConfiguration;

// A string in a bitmap font: a sprite batch node on the font's image, one child sprite per character whose
// tag is the character's index in the text, so the whole label draws in one call. It lays lines out from
// the font's metrics and kerning, optionally wraps at a width and aligns each line. Letters are made as the
// text first reaches them and are only hidden, never removed, when a shorter text follows.
class VLLabelBMFont : public VLCascadingRGBA<VLSpriteBatchNode>, public VLLabelProtocol {
public:
    [[nodiscard]] static VLLabelBMFont* labelWithString(const std::string& string,
                                                        const std::string& fntFile);
    [[nodiscard]] static VLLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile,
                                                        float width, VLTextAlignment alignment);
    [[nodiscard]] static VLLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile,
                                                        float width, VLTextAlignment alignment,
                                                        CGPoint imageOffset);
    // Empties the shared font configurations.
    static void purgeCachedData();

    VLLabelBMFont();
    ~VLLabelBMFont() override = default;

    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fntFile);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                      VLTextAlignment alignment);
    // The designated initialiser: false (with a log line) when the font description cannot be read. A
    // missing image leaves the label drawing nothing, with a log line.
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fntFile, float width,
                                      VLTextAlignment alignment, CGPoint imageOffset);

    // ---- Text

    void setString(const std::string& text) override;
    std::string string() const override;
    void setString(const std::string& text, bool updateLabel);
    void setCString(const char* text) { setString(text ? std::string(text) : std::string()); }
    void setWidth(float width);
    float width() const { return _width; }
    void setAlignment(VLTextAlignment alignment);
    VLTextAlignment alignment() const { return _alignment; }
    // A font that cannot be read leaves the current one in place (with a log line).
    void setFntFile(const std::string& fntFile);
    const std::string& fntFile() const { return _fntFile; }
    VLBMFontConfiguration* configuration() const { return _configuration.get(); }
    CGPoint imageOffset() const { return _imageOffset; }
    void setAnchorPoint(CGPoint anchorPoint) override;
    int kerningAmountForFirst(char32_t first, char32_t second) const;

    void createFontChars();
    void updateLabel();

    // ---- Colour and opacity

    // The letters take the flag too.
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }

private:
    // Both cascades on, and the letters follow the label's displayed values whatever the flags.
    static VLRGBACascade labelCascade() { return VLRGBACascade(true, VLRGBACascade::Children::Always); }

    std::u32string _string;
    std::string _fntFile;
    std::u32string _initialString;
    float _width = -1;
    VLTextAlignment _alignment = kVLTextAlignmentLeft;
    RefPtr<VLBMFontConfiguration> _configuration;
    bool _opacityModifyRGB = false;
    CGPoint _imageOffset;
};
