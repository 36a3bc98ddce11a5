#pragma once

#include "engine/core/text/VLFontDefinition.h"
#include "engine/nodes/VLLabelProtocol.h"
#include "engine/nodes/VLSprite.h"

#include <string>

// A string in a system font, or in a TrueType file shipped with the game, rendered whole into one texture
// and shown as a sprite. Every change of text, font, size, box, alignment, shadow, stroke or fill colour
// renders a new texture; a text that cannot be rendered (an unknown font) leaves the last one showing.
// Not for text that changes every frame: each change rasterises and uploads the whole texture.
class VLLabelTTF : public VLSprite, public VLLabelProtocol {
public:
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string, const std::string& fontName,
                                                     float fontSize);
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string, const std::string& fontName,
                                                     float fontSize, CGSize dimensions,
                                                     VLTextAlignment hAlignment);
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string, const std::string& fontName,
                                                     float fontSize, CGSize dimensions,
                                                     VLTextAlignment hAlignment,
                                                     VLVerticalTextAlignment vAlignment);
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string, const std::string& fontName,
                                                     float fontSize, CGSize dimensions,
                                                     VLTextAlignment hAlignment,
                                                     VLLineBreakMode lineBreakMode);
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string, const std::string& fontName,
                                                     float fontSize, CGSize dimensions,
                                                     VLTextAlignment hAlignment,
                                                     VLVerticalTextAlignment vAlignment,
                                                     VLLineBreakMode lineBreakMode);
    [[nodiscard]] static VLLabelTTF* labelWithString(const std::string& string,
                                                     const VLFontDefinition* definition);

    VLLabelTTF() = default;
    ~VLLabelTTF() override = default;

    // An empty text in "Helvetica" at 12.
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, VLTextAlignment hAlignment);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, VLTextAlignment hAlignment,
                                      VLVerticalTextAlignment vAlignment);
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, VLTextAlignment hAlignment,
                                      VLLineBreakMode lineBreakMode);
    // The designated initialiser.
    [[nodiscard]] bool initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                      CGSize dimensions, VLTextAlignment hAlignment,
                                      VLVerticalTextAlignment vAlignment, VLLineBreakMode lineBreakMode);
    [[nodiscard]] bool initWithString(const std::string& string, const VLFontDefinition* definition);

    // ---- Older names, kept as forwarders: dimensions and alignment first, the font last
    [[nodiscard, deprecated("use the form with the font first")]] static VLLabelTTF*
    labelWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                    const std::string& fontName, float fontSize) {
        return labelWithString(string, fontName, fontSize, dimensions, hAlignment);
    }
    [[nodiscard, deprecated("use the form with the font first")]] static VLLabelTTF*
    labelWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                    VLLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
        return labelWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
    }
    [[nodiscard, deprecated("use the form with the font first")]] static VLLabelTTF*
    labelWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                    VLVerticalTextAlignment vAlignment, VLLineBreakMode lineBreakMode,
                    const std::string& fontName, float fontSize) {
        return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
    }
    [[nodiscard, deprecated("use the form with the font first")]] static VLLabelTTF*
    labelWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                    VLVerticalTextAlignment vAlignment, const std::string& fontName, float fontSize) {
        return labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    }
    [[nodiscard, deprecated("use the form with the font first")]] bool
    initWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                   const std::string& fontName, float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, hAlignment);
    }
    [[nodiscard, deprecated("use the form with the font first")]] bool
    initWithString(const std::string& string, CGSize dimensions, VLTextAlignment hAlignment,
                   VLLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
        return initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
    }

    std::string description() const override;

    // ---- Text and font (each renders only when the value changes)

    void setString(const std::string& text) override;
    std::string string() const override { return _string; }
    void setFontName(const std::string& name);
    const std::string& fontName() const { return _fontName; }
    void setFontSize(float size);
    float fontSize() const { return _fontSize; }
    void setDimensions(CGSize dimensions);
    CGSize dimensions() const { return _dimensions; }
    void setHorizontalAlignment(VLTextAlignment alignment);
    VLTextAlignment horizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(VLVerticalTextAlignment alignment);
    VLVerticalTextAlignment verticalAlignment() const { return _vAlignment; }
    VLLineBreakMode lineBreakMode() const { return _lineBreakMode; }

    // A name ending in ".ttf" (any case) names a file of the bundle: it is registered and used under its
    // file name without folder and extension. Other names come back as they are.
    static std::string getFontName(const std::string& name);

    // ---- Effects (render when `update` is set and something changed)

    void enableShadowWithOffset(CGSize offset, float opacity, float blur, bool update);
    void disableShadowAndUpdateImage(bool update);
    void enableStrokeWithColor(vlColor3B color, float size, bool update);
    void disableStrokeAndUpdateImage(bool update);
    void setFontFillColor(vlColor3B color, bool update);

    bool shadowEnabled() const { return _shadowEnabled; }
    CGSize shadowOffset() const { return _shadowOffset; }
    float shadowOpacity() const { return _shadowOpacity; }
    float shadowBlur() const { return _shadowBlur; }
    bool strokeEnabled() const { return _strokeEnabled; }
    vlColor3B strokeColor() const { return _strokeColor; }
    float strokeSize() const { return _strokeSize; }
    vlColor3B textFillColor() const { return _textFillColor; }

    // The settings as a definition in points; setFontDefinition takes them all and renders once.
    VLFontDefinition* getFontDefinition() const { return prepareFontDefinitionAndAdjustForResolution(false); }
    void setFontDefinition(const VLFontDefinition* definition);

    // Renders the texture now; false (keeping the old one) when the text cannot be rendered.
    bool updateTexture();

private:
    VLFontDefinition* prepareFontDefinitionAndAdjustForResolution(bool adjust) const;
    void takeDefinition(const VLFontDefinition* definition);

    CGSize _dimensions;
    VLTextAlignment _hAlignment = kVLTextAlignmentLeft;
    VLVerticalTextAlignment _vAlignment = kVLVerticalTextAlignmentTop;
    std::string _fontName;
    float _fontSize = 0;
    VLLineBreakMode _lineBreakMode = kVLLineBreakModeWordWrap;
    std::string _string;
    bool _hasString = false;
    bool _shadowEnabled = false;
    float _shadowOpacity = 0;
    float _shadowBlur = 0;
    CGSize _shadowOffset;
    bool _strokeEnabled = false;
    vlColor3B _strokeColor;
    float _strokeSize = 0;
    vlColor3B _textFillColor = vlWHITE;
};
