/*
 * Holds the settings for one piece of text in a reference-counted object: font, box, alignment,
 * line breaking, fill colour, shadow and outline. It only stores values; setters neither check
 * them nor cause any drawing. Alignments and the break mode are kept as plain ints, so a number
 * outside the enums can get in and is left to the code that reads it.
 */
#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "platform/core/Ref.h"

#include <string>

// How text sits in its box and how its lines break; the numbers are those of the platform's text drawing.
enum VLTextAlignment : int {
    // VLFont also draws any number other than centre or right this way.
    kVLTextAlignmentLeft = 0,
    kVLTextAlignmentCenter = 1,
    kVLTextAlignmentRight = 2,
};

// VLFont takes no vertical alignment and starts its first line at the rectangle's top, so a caller
// gets the other placements by moving the rectangle.
enum VLVerticalTextAlignment : int {
    kVLVerticalTextAlignmentTop = 0,
    kVLVerticalTextAlignmentCenter = 1,
    kVLVerticalTextAlignmentBottom = 2,
};

// The two wrap modes can split a paragraph into several lines. The others keep each paragraph on
// one line, where clipping keeps all glyphs and truncation puts an ellipsis in place of what does
// not fit.
enum VLLineBreakMode : int {
    kVLLineBreakModeWordWrap = 0,
    kVLLineBreakModeCharacterWrap = 1,
    kVLLineBreakModeClip = 2,
    kVLLineBreakModeHeadTruncation = 3,
    kVLLineBreakModeTailTruncation = 4,
    kVLLineBreakModeMiddleTruncation = 5,
};

// The flag is separate from the values, so switching the shadow off and on again keeps its offset
// and blur.
struct vlFontShadow {
    bool m_shadowEnabled = false;
    CGSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
};

// Enabling the stroke does not give it a width; the size stays 0 until set.
struct vlFontStroke {
    bool m_strokeEnabled = false;
    vlColor3B m_strokeColor;
    float m_strokeSize = 0;
};

// Every setting of a piece of system-font text at once: what a label hands to the texture when the text
// needs a shadow or an outline.
class VLFontDefinition : public Ref {
public:
    // The empty name and zero size are both refused by VLFont, so set them before making a font
    // from this.
    VLFontDefinition() = default;
    VLFontDefinition(const std::string& name, int size) : _fontName(name), _fontSize(size) {}

    [[nodiscard]] static VLFontDefinition* definition() { return newAutoreleased<VLFontDefinition>(); }
    [[nodiscard]] static VLFontDefinition* definitionWithFontName(const std::string& name, int size) {
        return newAutoreleased<VLFontDefinition>(name, size);
    }

    const std::string& fontName() const { return _fontName; }
    void setFontName(const std::string& name) { _fontName = name; }
    int fontSize() const { return _fontSize; }
    void setFontSize(int size) { _fontSize = size; }
    int alignment() const { return _alignment; }
    void setAlignment(int alignment) { _alignment = alignment; }
    int vertAlignment() const { return _vertAlignment; }
    void setVertAlignment(int alignment) { _vertAlignment = alignment; }
    int lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(int mode) { _lineBreakMode = mode; }
    CGSize dimensions() const { return _dimensions; }
    void setDimensions(CGSize dimensions) { _dimensions = dimensions; }
    vlColor3B fontFillColor() const { return _fontFillColor; }
    void setFontFillColor(vlColor3B color) { _fontFillColor = color; }

    void enableShadow(bool enable) { _shadow.m_shadowEnabled = enable; }
    bool shadowEnabled() const { return _shadow.m_shadowEnabled; }
    void setShadowOffset(CGSize offset) { _shadow.m_shadowOffset = offset; }
    CGSize shadowOffset() const { return _shadow.m_shadowOffset; }
    void setShadowBlur(float blur) { _shadow.m_shadowBlur = blur; }
    float shadowBlur() const { return _shadow.m_shadowBlur; }

    void enableStroke(bool enable) { _stroke.m_strokeEnabled = enable; }
    bool strokeEnabled() const { return _stroke.m_strokeEnabled; }
    void setStrokeSize(float size) { _stroke.m_strokeSize = size; }
    float strokeSize() const { return _stroke.m_strokeSize; }
    void setStrokeColor(vlColor3B color) { _stroke.m_strokeColor = color; }
    vlColor3B strokeColor() const { return _stroke.m_strokeColor; }

    // These refer to the object's own members: later setter calls show through them, and they must
    // not outlive the definition.
    const vlFontShadow& shadow() const { return _shadow; }
    const vlFontStroke& stroke() const { return _stroke; }

private:
    std::string _fontName;
    int _fontSize = 0;
    int _alignment = kVLTextAlignmentLeft;
    int _vertAlignment = kVLVerticalTextAlignmentTop;
    int _lineBreakMode = kVLLineBreakModeWordWrap;
    CGSize _dimensions;
    vlColor3B _fontFillColor = vlBLACK;
    vlFontShadow _shadow;
    vlFontStroke _stroke;
};
