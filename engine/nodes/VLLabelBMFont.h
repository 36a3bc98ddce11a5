#pragma once

#include "engine/core/scene/VLRGBACascade.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/core/text/VLFontDefinition.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/RefPtr.h"

#include <string>

class VLBMFontConfiguration;

// A string in a bitmap font: a sprite batch node on the font's image, one child sprite per character whose
// tag is the character's index in the text, so the whole label draws in one call. It lays lines out from
// the font's metrics and kerning, optionally wraps at a width and aligns each line. Letters are made as the
// text first reaches them and are only hidden, never removed, when a shorter text follows.
class VLLabelBMFont : public VLSpriteBatchNode, public VLLabelProtocol, public VLRGBAProtocol {
public:
    static VLLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile);
    static VLLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile, float width,
                                          VLTextAlignment alignment);
    static VLLabelBMFont* labelWithString(const std::string& string, const std::string& fntFile, float width,
                                          VLTextAlignment alignment, CGPoint imageOffset);
    // Empties the shared font configurations.
    static void purgeCachedData();

    VLLabelBMFont() = default;
    ~VLLabelBMFont() override = default;

    bool init() override;
    bool initWithString(const std::string& string, const std::string& fntFile);
    bool initWithString(const std::string& string, const std::string& fntFile, float width,
                        VLTextAlignment alignment);
    // The designated initialiser: false (with a log line) when the font description cannot be read. A
    // missing image leaves the label drawing nothing, with a log line.
    bool initWithString(const std::string& string, const std::string& fntFile, float width,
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

    vlColor3B color() const override { return _rgba.color(); }
    void setColor(vlColor3B color) override;
    vlColor3B displayedColor() const override { return _rgba.displayedColor(); }
    bool isCascadeColorEnabled() const override { return _rgba.isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { _rgba.setCascadeColorEnabled(enabled); }
    void updateDisplayedColor(vlColor3B parentColor) override;
    std::uint8_t opacity() const override { return _rgba.opacity(); }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return _rgba.displayedOpacity(); }
    bool isCascadeOpacityEnabled() const override { return _rgba.isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { _rgba.setCascadeOpacityEnabled(enabled); }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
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
    VLRGBACascade _rgba = labelCascade();
    bool _opacityModifyRGB = false;
    CGPoint _imageOffset;
};
