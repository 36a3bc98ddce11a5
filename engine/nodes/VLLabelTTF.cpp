/*
 * Turns a string and its font settings into a texture and shows it through the sprite base. The
 * factories and shorter initialisers fill in defaults and pass down to two full initialisers,
 * which store the settings first and call setString() last, because that call renders at once.
 * Later changes compare, store, and reach updateTexture() only when a text has been set. Sizes are
 * held in points and multiplied by the content scale factor on the way to the texture. _hasString
 * is the shared gate: until it is true, a changed setting is stored without rendering.
 */
#include "engine/nodes/VLLabelTTF.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLContentScale.h"
#include "engine/core/text/VLFontManager.h"
#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

// Runs one of the initWithString() overloads on a fresh autoreleased label. When it returns false
// the caller gets null, and the failed label is not deleted here because the autorelease pool owns
// it.
template <class Init>
VLLabelTTF* makeTTFLabel(Init init) {
    auto* label = newAutoreleased<VLLabelTTF>();
    return init(label) ? label : nullptr;
}

bool endsWithTTF(const std::string& name) {
    if (name.size() < 4)
        return false;
    // With at least four characters the substr() start cannot wrap below zero. "Arial.TTF" gives
    // the tail ".TTF", which is lowered to ".ttf" and matches.
    std::string tail = name.substr(name.size() - 4);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".ttf";
}

} // namespace

// ---- Creation

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                        float fontSize) {
    return makeTTFLabel([&](VLLabelTTF* l) { return l->initWithString(string, fontName, fontSize); });
}

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                        float fontSize, CGSize dimensions, VLTextAlignment hAlignment) {
    return makeTTFLabel(
        [&](VLLabelTTF* l) { return l->initWithString(string, fontName, fontSize, dimensions, hAlignment); });
}

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                        float fontSize, CGSize dimensions, VLTextAlignment hAlignment,
                                        VLVerticalTextAlignment vAlignment) {
    return makeTTFLabel([&](VLLabelTTF* l) {
        return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                        float fontSize, CGSize dimensions, VLTextAlignment hAlignment,
                                        VLLineBreakMode lineBreakMode) {
    return makeTTFLabel([&](VLLabelTTF* l) {
        return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, lineBreakMode);
    });
}

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const std::string& fontName,
                                        float fontSize, CGSize dimensions, VLTextAlignment hAlignment,
                                        VLVerticalTextAlignment vAlignment, VLLineBreakMode lineBreakMode) {
    return makeTTFLabel([&](VLLabelTTF* l) {
        return l->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment,
                                 lineBreakMode);
    });
}

VLLabelTTF* VLLabelTTF::labelWithString(const std::string& string, const VLFontDefinition* definition) {
    return makeTTFLabel([&](VLLabelTTF* l) { return l->initWithString(string, definition); });
}

// The empty text still goes through setString() and asks for a render, so later setter calls find
// _hasString true and render by themselves.
bool VLLabelTTF::init() {
    return initWithString("", "Helvetica", 12);
}

bool VLLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
    // The zero box makes updateTexture() choose the form that passes no box, alignment or line
    // break mode to the texture.
    return initWithString(string, fontName, fontSize, CGSize{}, kVLTextAlignmentLeft,
                          kVLVerticalTextAlignmentTop, kVLLineBreakModeWordWrap);
}

bool VLLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, VLTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kVLVerticalTextAlignmentTop,
                          kVLLineBreakModeWordWrap);
}

bool VLLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, VLTextAlignment hAlignment,
                                VLVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment,
                          kVLLineBreakModeWordWrap);
}

// Differs from the vertical alignment overload only in the enum type of the last argument, so a
// plain integer there would match neither.
bool VLLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, VLTextAlignment hAlignment,
                                VLLineBreakMode lineBreakMode) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kVLVerticalTextAlignmentTop,
                          lineBreakMode);
}

bool VLLabelTTF::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                CGSize dimensions, VLTextAlignment hAlignment,
                                VLVerticalTextAlignment vAlignment, VLLineBreakMode lineBreakMode) {
    // Starts as a sprite with no texture and an empty rect; updateTexture() supplies both once a
    // text has been rendered.
    if (!VLSprite::initWithTexture(nullptr, CGRect{}, false))
        return false;
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _fontName = getFontName(fontName);
    _fontSize = fontSize;
    _lineBreakMode = lineBreakMode;
    // Clearing the flag forces the first render. Without it, an empty text would equal the initial
    // _string, or a repeated initialisation the previous one, and setString() would return early.
    _hasString = false;
    setString(string);
    // The outcome of the render is not passed on: initialisation succeeds even when
    // updateTexture() returned false inside setString().
    return true;
}

bool VLLabelTTF::initWithString(const std::string& string, const VLFontDefinition* definition) {
    // The null test comes first, so a missing definition fails before the sprite is touched.
    if (!definition || !VLSprite::initWithTexture(nullptr, CGRect{}, false))
        return false;
    setShaderProgram(VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor));
    // Must precede setString(), which renders with whatever settings are stored at that moment.
    takeDefinition(definition);
    _hasString = false;
    setString(string);
    return true;
}

std::string VLLabelTTF::description() const {
    char text[48];
    std::snprintf(text, sizeof text, " | FontSize = %.1f>", _fontSize);
    std::string head = vlDescribe(this);
    // Drops the last character of the base description so that the suffix, which brings its own
    // closing bracket, continues it: size 12 appends " | FontSize = 12.0>".
    head.pop_back();
    return head + text;
}

// ---- Text and font

void VLLabelTTF::setString(const std::string& text) {
    // Compared by content: two different texts never count as the same.
    if (_hasString && text == _string)
        return;
    _string = text;
    // Set before the render and kept even if that fails, so the same text passed again returns
    // early; updateTexture() is the way to retry it.
    _hasString = true;
    updateTexture();
}

void VLLabelTTF::setFontName(const std::string& name) {
    // Names are compared after resolving, so "fonts/Title.ttf" and "Title" count as the same font
    // and the second causes no render. Resolving comes first, which means a font file is
    // registered even when the name turns out unchanged.
    const std::string resolved = getFontName(name);
    if (resolved == _fontName)
        return;
    _fontName = resolved;
    if (_hasString)
        updateTexture();
}

void VLLabelTTF::setFontSize(float size) {
    if (size == _fontSize)
        return;
    _fontSize = size;
    if (_hasString)
        updateTexture();
}

void VLLabelTTF::setDimensions(CGSize dimensions) {
    if (dimensions == _dimensions)
        return;
    _dimensions = dimensions;
    if (_hasString)
        updateTexture();
}

void VLLabelTTF::setHorizontalAlignment(VLTextAlignment alignment) {
    if (alignment == _hAlignment)
        return;
    _hAlignment = alignment;
    if (_hasString)
        updateTexture();
}

void VLLabelTTF::setVerticalAlignment(VLVerticalTextAlignment alignment) {
    if (alignment == _vAlignment)
        return;
    _vAlignment = alignment;
    if (_hasString)
        updateTexture();
}

std::string VLLabelTTF::getFontName(const std::string& name) {
    if (!endsWithTTF(name))
        return name;
    // The lookup uses the name as given, folder included, while the result is only the stem:
    // "fonts/Title.ttf" is searched under that path and returned as "Title". A missing file is
    // logged and the stem is returned all the same, leaving the text system to find a font of that
    // name.
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilename(name);
    if (path.empty())
        platform::Log::warning("VLLabelTTF: no font file '%s' in the bundle", name.c_str());
    else
        VLFontManager::sharedFontManager()->registerFontFile(path);
    return std::filesystem::path(name).stem().string();
}

// ---- Effects

void VLLabelTTF::enableShadowWithOffset(CGSize offset, float opacity, float blur, bool update) {
    // Switching the shadow on counts as a change even when offset, opacity and blur equal the
    // stored values, since the texture on show has no shadow yet.
    bool changed = !_shadowEnabled;
    _shadowEnabled = true;
    if (!(_shadowOffset == offset)) {
        _shadowOffset = offset;
        changed = true;
    }
    if (_shadowOpacity != opacity) {
        _shadowOpacity = opacity;
        changed = true;
    }
    if (_shadowBlur != blur) {
        _shadowBlur = blur;
        changed = true;
    }
    // A change stored with update false is not remembered as pending. Repeating the same values
    // with update true finds nothing changed and renders nothing, so a batch of silent changes is
    // ended with updateTexture().
    if (changed && update && _hasString)
        updateTexture();
}

void VLLabelTTF::disableShadowAndUpdateImage(bool update) {
    if (!_shadowEnabled)
        return;
    // Only the flag is cleared; offset, opacity and blur stay readable through their getters.
    _shadowEnabled = false;
    if (update && _hasString)
        updateTexture();
}

void VLLabelTTF::enableStrokeWithColor(vlColor3B color, float size, bool update) {
    // Follows the shadow's scheme: enabling is a change in itself, and colour and size are
    // compared one by one so that an identical repeat costs no render.
    bool changed = !_strokeEnabled;
    _strokeEnabled = true;
    if (!(_strokeColor == color)) {
        _strokeColor = color;
        changed = true;
    }
    if (_strokeSize != size) {
        _strokeSize = size;
        changed = true;
    }
    if (changed && update && _hasString)
        updateTexture();
}

void VLLabelTTF::disableStrokeAndUpdateImage(bool update) {
    if (!_strokeEnabled)
        return;
    _strokeEnabled = false;
    if (update && _hasString)
        updateTexture();
}

void VLLabelTTF::setFontFillColor(vlColor3B color, bool update) {
    if (color == _textFillColor)
        return;
    _textFillColor = color;
    if (update && _hasString)
        updateTexture();
}

// Copies every setting with update false, so that nothing renders halfway through. The caller
// renders once afterwards: the initialiser through setString(), setFontDefinition() through
// updateTexture().
void VLLabelTTF::takeDefinition(const VLFontDefinition* definition) {
    _dimensions = definition->dimensions();
    _hAlignment = static_cast<VLTextAlignment>(definition->alignment());
    _vAlignment = static_cast<VLVerticalTextAlignment>(definition->vertAlignment());
    _fontName = definition->fontName();
    _fontSize = static_cast<float>(definition->fontSize());
    _lineBreakMode = static_cast<VLLineBreakMode>(definition->lineBreakMode());
    // A definition carries no shadow opacity of its own: labels made from one use half.
    if (definition->shadowEnabled())
        enableShadowWithOffset(definition->shadowOffset(), 0.5f, definition->shadowBlur(), false);
    else
        disableShadowAndUpdateImage(false);
    if (definition->strokeEnabled())
        enableStrokeWithColor(definition->strokeColor(), definition->strokeSize(), false);
    else
        disableStrokeAndUpdateImage(false);
    setFontFillColor(definition->fontFillColor(), false);
}

void VLLabelTTF::setFontDefinition(const VLFontDefinition* definition) {
    if (!definition)
        return;
    takeDefinition(definition);
    if (_hasString)
        updateTexture();
}

VLFontDefinition* VLLabelTTF::prepareFontDefinitionAndAdjustForResolution(bool adjust) const {
    // With adjust set, lengths go from points to pixels: at factor 2, size 12 becomes 24 and a
    // stroke of 1.5 becomes 3. The font size is then cut to a whole number, so 12.5 gives 25 at
    // factor 2 but 12 unscaled.
    const float scale = adjust ? vlContentScaleFactor() : 1.0f;
    VLFontDefinition* definition =
        VLFontDefinition::definitionWithFontName(_fontName, static_cast<int>(_fontSize * scale));
    definition->setLineBreakMode(_lineBreakMode);
    definition->setAlignment(_hAlignment);
    definition->setVertAlignment(_vAlignment);
    definition->setFontFillColor(_textFillColor);
    definition->enableStroke(_strokeEnabled);
    // Stroke and shadow values are written only for an enabled effect; for a disabled one the
    // definition keeps its own defaults.
    if (_strokeEnabled) {
        definition->setStrokeColor(_strokeColor);
        definition->setStrokeSize(_strokeSize * scale);
    }
    definition->enableShadow(_shadowEnabled);
    if (_shadowEnabled) {
        definition->setShadowBlur(_shadowBlur);
        definition->setShadowOffset({_shadowOffset.width * scale, _shadowOffset.height * scale});
    }
    return definition;
}

bool VLLabelTTF::updateTexture() {
    const float scale = vlContentScaleFactor();
    // The new texture is built apart from the one on show, so a failed render just drops it and
    // the sprite is left as it was.
    RefPtr<VLTexture2D> texture = RefPtr<VLTexture2D>::make();
    bool made = false;
    // Effects need the route through a definition. Without them, a box with either side zero
    // counts as no box and takes the short form; otherwise everything is passed scaled, so a box
    // of 100 by 40 at factor 2 is rendered as 200 by 80.
    if (_shadowEnabled || _strokeEnabled)
        made = texture->initWithString(_string, prepareFontDefinitionAndAdjustForResolution(true));
    else if (_dimensions.width == 0 || _dimensions.height == 0)
        made = texture->initWithString(_string, _fontName, _fontSize * scale);
    else
        made = texture->initWithString(_string, _fontName, _fontSize * scale,
                                       {_dimensions.width * scale, _dimensions.height * scale}, _hAlignment,
                                       _vAlignment, _lineBreakMode);
    if (!made)
        return false;
    const bool tablet = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
    if (tablet)
        texture->setResolutionType(scale == 2 ? kVLResolutioniPadRetinaDisplay : kVLResolutioniPad);
    else
        texture->setResolutionType(scale == 2 ? kVLResolutioniPhoneRetinaDisplay : kVLResolutioniPhone);
    setTexture(texture.get());
    // The rect has to follow each new texture, because its size varies with the text; otherwise
    // the sprite would keep the area of the previous one, or the empty rect from initialisation.
    setTextureRect(CGRect{{0, 0}, texture->contentSize()});
    return true;
}
