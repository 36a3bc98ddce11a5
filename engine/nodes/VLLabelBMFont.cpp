/*
 * Lays out a text in a bitmap font with one child sprite per drawn character, tagged with the
 * character's index in the text. _initialString holds the text as given and _string the text as
 * laid out. updateLabel copies the first to the second, lets createFontChars place the letters,
 * measures them to insert line breaks, places them again and then shifts the lines for the
 * alignment. Sprites are hidden and reused rather than removed, so a letter counts only while it
 * is visible, and all children must be hidden before each createFontChars.
 */
#include "engine/nodes/VLLabelBMFont.h"

#include "engine/core/scene/VLContentScale.h"
#include "engine/core/text/VLUnicode.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <optional>

using platform::Log;

namespace {

template <class Init>
VLLabelBMFont* makeBMFontLabel(Init init) {
    auto* label = newAutoreleased<VLLabelBMFont>();
    return init(label) ? label : nullptr;
}

bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The no-break space 0xA0 counts as a blank too, so updateLabel may break a line there.
bool isBlank(char32_t c) {
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Strips blanks but not newlines: "ab  " gives "ab", while "ab\n " gives "ab\n". updateLabel
// relies on the kept newline to see that a line has just begun. A text of blanks alone gives an
// empty one.
std::u32string trimmed(const std::u32string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The image of a font, or an empty texture (drawing nothing) when it cannot be loaded.
VLTexture2D* pageTexture(const VLBMFontConfiguration* configuration, const std::string& fntFile) {
    VLTexture2D* texture = nullptr;
    if (!configuration->atlasName().empty())
        texture = VLTextureCache::sharedTextureCache()->addImage(configuration->atlasName());
    if (!texture) {
        Log::warning("VLLabelBMFont: no image '%s' for the font %s; its text will not show",
                     configuration->atlasName().c_str(), fntFile.c_str());
        texture = newAutoreleased<VLTexture2D>();
    }
    return texture;
}

} // namespace

VLLabelBMFont::VLLabelBMFont() : VLCascadingRGBA(labelCascade()) {}

VLLabelBMFont* VLLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile) {
    return makeBMFontLabel([&](VLLabelBMFont* l) { return l->initWithString(string, fntFile); });
}

VLLabelBMFont* VLLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile,
                                              float width, VLTextAlignment alignment) {
    return makeBMFontLabel(
        [&](VLLabelBMFont* l) { return l->initWithString(string, fntFile, width, alignment); });
}

VLLabelBMFont* VLLabelBMFont::labelWithString(const std::string& string, const std::string& fntFile,
                                              float width, VLTextAlignment alignment, CGPoint imageOffset) {
    return makeBMFontLabel(
        [&](VLLabelBMFont* l) { return l->initWithString(string, fntFile, width, alignment, imageOffset); });
}

void VLLabelBMFont::purgeCachedData() {
    vlFNTConfigurationPurge();
}

// A width of -1 means no wrapping, since updateLabel wraps only when the width is above 0.
bool VLLabelBMFont::init() {
    return initWithString("", "", -1, kVLTextAlignmentLeft, CGPoint{});
}

bool VLLabelBMFont::initWithString(const std::string& string, const std::string& fntFile) {
    return initWithString(string, fntFile, -1, kVLTextAlignmentLeft, CGPoint{});
}

bool VLLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   VLTextAlignment alignment) {
    return initWithString(string, fntFile, width, alignment, CGPoint{});
}

// The text is set last, because its layout uses the font, width, alignment, colours and image
// offset stored before it.
bool VLLabelBMFont::initWithString(const std::string& string, const std::string& fntFile, float width,
                                   VLTextAlignment alignment, CGPoint imageOffset) {
    VLTexture2D* texture = nullptr;
    if (!fntFile.empty()) {
        VLBMFontConfiguration* configuration = vlFNTConfigurationLoad(fntFile);
        if (!configuration)
            return false;
        _configuration = configuration;
        _fntFile = fntFile;
        texture = pageTexture(configuration, fntFile);
    } else {
        // Without a font file a new label has no configuration, so createFontChars returns at once
        // and nothing is drawn.
        texture = newAutoreleased<VLTexture2D>();
    }
    // Decoded here only to size the atlas, which needs one quad per code point and not per byte:
    // "né" is 3 bytes but 2 letters. An empty text still asks for room for 1.
    const std::u32string text = vlUTF8ToUTF32(string);
    if (!initWithTexture(texture, static_cast<unsigned>(std::max<std::size_t>(1, text.size()))))
        return false;
    _width = width;
    _alignment = alignment;
    _rgba = labelCascade();
    // createFontChars leaves the size alone for an empty text, so it has to start from zero here.
    setContentSize(CGSize{});
    // Set before setString, because createFontChars passes this flag to the letters it makes.
    _opacityModifyRGB = texture->hasPremultipliedAlpha();
    _imageOffset = imageOffset;
    setAnchorPoint({0.5f, 0.5f});
    setString(string, true);
    return true;
}

// ---- Text

void VLLabelBMFont::setString(const std::string& text) {
    setString(text, true);
}

// Returns the text as laid out, including line breaks that wrapping put in.
std::string VLLabelBMFont::string() const {
    return vlUTF32ToUTF8(_string);
}

// With update false only _string changes; the next updateLabel, for example from setWidth,
// replaces it with _initialString.
void VLLabelBMFont::setString(const std::string& text, bool update) {
    vlUTF8ToUTF32(text, update ? _initialString : _string);
    // createFontChars shows the letters it uses again but hides none, so without this a shorter
    // text would keep the tail of the longer one.
    for (const RefPtr<VLNode>& child : children())
        child->setVisible(false);
    // With an update the wrapped text is laid out right after; the letters of the raw text come first there.
    if (update)
        updateLabel();
    else
        createFontChars();
}

void VLLabelBMFont::setWidth(float width) {
    _width = width;
    updateLabel();
}

void VLLabelBMFont::setAlignment(VLTextAlignment alignment) {
    _alignment = alignment;
    updateLabel();
}

void VLLabelBMFont::setFntFile(const std::string& fntFile) {
    if (fntFile == _fntFile)
        return;
    // Loaded before any member changes, so a font that cannot be read leaves the label as it was.
    VLBMFontConfiguration* configuration = vlFNTConfigurationLoad(fntFile);
    if (!configuration) {
        Log::warning("VLLabelBMFont: keeping the font %s: %s cannot be read", _fntFile.c_str(),
                     fntFile.c_str());
        return;
    }
    _fntFile = fntFile;
    _configuration = configuration;
    setTexture(pageTexture(configuration, fntFile));
    updateLabel();
}

void VLLabelBMFont::setAnchorPoint(CGPoint anchorPoint) {
    if (anchorPoint == this->anchorPoint())
        return;
    VLSpriteBatchNode::setAnchorPoint(anchorPoint);
    // Laid out again whole: the letters alone would lose the wrapping and the alignment.
    updateLabel();
}

int VLLabelBMFont::kerningAmountForFirst(char32_t first, char32_t second) const {
    return _configuration ? _configuration->kerningAmount(first, second) : 0;
}

// Moves a pen over the text in whole pixels and divides by the content scale only when a value
// goes to a sprite or to the content size. Letters already there for an index are reused, others
// are created.
void VLLabelBMFont::createFontChars() {
    // An empty text shows no letter and keeps the size of the text before it.
    if (_string.empty() || !_configuration)
        return;
    const float scale = vlContentScaleFactor();
    const int lineHeight = _configuration->commonHeight();
    int lines = 1;
    // A newline at the very end is not counted: "a\nb" has 2 lines, "a\n" has 1.
    for (std::size_t i = 0; i + 1 < _string.size(); ++i)
        if (_string[i] == U'\n')
            ++lines;
    const int totalHeight = lineHeight * lines;
    int x = 0;
    // y is the bottom of the current line, and the first line is the highest: 3 lines of 20 pixels
    // start at 40, 20 and 0.
    int y = totalHeight - lineHeight;
    // Stands for "no letter before", as 0xFFFF is not a character in Unicode.
    char32_t previous = 0xFFFF;
    int longest = 0;
    const BMFontDef* last = nullptr;
    VLTexture2D* batchTexture = texture();
    for (std::size_t i = 0; i < _string.size(); ++i) {
        const char32_t c = _string[i];
        if (c == U'\n') {
            x = 0;
            y -= lineHeight;
            continue;
        }
        // A character the font lacks gets no sprite and does not move the pen; its index stays
        // without a letter, which updateLabel allows for.
        const BMFontDef* definition =
            _configuration->characterSet().count(c) ? _configuration->fontDef(c) : nullptr;
        if (!definition)
            continue;
        const int kerning = kerningAmountForFirst(previous, c);
        // The font's rectangle is in pixels and is scaled to points; the image offset is added
        // unscaled, so it is already in points.
        CGRect rect{{definition->rect.origin.x / scale + _imageOffset.x,
                     definition->rect.origin.y / scale + _imageOffset.y},
                    {definition->rect.size.width / scale, definition->rect.size.height / scale}};
        const int tag = static_cast<int>(i);
        auto* letter = dynamic_cast<VLSprite*>(getChildByTag(tag));
        if (!letter) {
            letter = newAutoreleased<VLSprite>();
            if (!letter->initWithTexture(batchTexture, rect))
                break;
            addChild(letter, tag, tag);
            // A full atlas takes no more letters; the rest of the text stays unshown.
            if (letter->parent() != this)
                break;
            // Only new letters need these; setOpacityModifyRGB passes later changes of the flag to
            // existing children, hidden ones included.
            letter->setOpacityModifyRGB(_opacityModifyRGB);
            letter->updateDisplayedColor(_rgba.displayedColor());
            letter->updateDisplayedOpacity(_rgba.displayedOpacity());
        } else {
            letter->setVisible(true);
        }
        // Done for reused letters too, since the sprite may have shown another character at this
        // index.
        letter->setTextureRect(rect, false, rect.size);
        const float w = definition->rect.size.width;
        const float h = definition->rect.size.height;
        // This is the letter's centre. With x = 10, xOffset 1, kerning -1 and width 8 it lies at
        // pixel 14, or 7 points at scale 2. Vertically, yOffset is measured down from the top of
        // the line: y = 0, line height 20, yOffset 4 and height 12 give 20 - 4 - 6 = 10.
        letter->setPosition({(static_cast<float>(x + definition->xOffset + kerning) + w / 2) / scale,
                             (static_cast<float>(y + lineHeight - definition->yOffset) - h / 2) / scale});
        x += definition->xAdvance + kerning;
        previous = c;
        longest = std::max(longest, x);
        last = definition;
    }
    float width = static_cast<float>(longest);
    // When the last drawn letter is wider than its advance, the overhang is added so that it fits
    // in the label: 50 pixels with advance 8 and width 10 become 52.
    if (last && last->xAdvance < last->rect.size.width)
        width += last->rect.size.width - static_cast<float>(last->xAdvance);
    setContentSize({width / scale, static_cast<float>(totalHeight) / scale});
}

void VLLabelBMFont::updateLabel() {
    // Starts from the text as given, so breaks from an earlier wrapping vanish when the width or
    // font changes.
    _string = _initialString;
    for (const RefPtr<VLNode>& child : children())
        child->setVisible(false);
    createFontChars();

    // The letter of text index i, when the font drew one.
    auto letterAt = [this](std::size_t i) -> VLSprite* {
        // A sprite left over from an earlier layout may still carry this tag, so a hidden one does
        // not count.
        auto* letter = dynamic_cast<VLSprite*>(getChildByTag(static_cast<int>(i)));
        return letter && letter->visible() ? letter : nullptr;
    };

    // Measures on the layout just made, before any new breaks. result collects finished words with
    // the blanks between them, and word the one being read; a break goes in front of word once it
    // reaches too far from the line's start.
    if (_width > 0) {
        std::u32string result;
        std::u32string word;
        // The left edge of the line's first drawn letter, valid while lineStarted (a plain float: GCC cannot
        // follow an optional's flag through this loop and warns of a read before it is set).
        float lineStart = 0;
        bool lineStarted = false;
        std::optional<float> wordStart;
        for (std::size_t i = 0; i < _string.size(); ++i) {
            const char32_t c = _string[i];
            VLSprite* letter = letterAt(i);
            if (letter) {
                const float left = letter->position().x - letter->contentSize().width / 2;
                if (!wordStart)
                    wordStart = left;
                if (!lineStarted) {
                    // After a break in the middle of a word, the new line begins with that word's
                    // first letter and not with the letter being read, hence wordStart.
                    lineStart = *wordStart;
                    lineStarted = true;
                }
            }
            if (isNewline(c)) {
                result += trimmed(word);
                result.push_back(c);
                word.clear();
                wordStart.reset();
                lineStarted = false;
                continue;
            }
            // A blank ends the word and skips the width test, so blanks alone never cause a break.
            if (isBlank(c)) {
                result += word;
                result.push_back(c);
                word.clear();
                wordStart.reset();
                continue;
            }
            word.push_back(c);
            if (!letter || !lineStarted)
                continue;
            const float right = letter->position().x + letter->contentSize().width / 2;
            // A word that is alone on its line stays there, however long.
            const std::u32string before = trimmed(result);
            const bool firstOnLine = before.empty() || isNewline(before.back());
            // Positions still come from the layout before the break, so the distance from
            // lineStart counts: with width 100, a line starting at 40 and a letter ending at 150
            // take 110 and force a break.
            if (right - lineStart > _width && !firstOnLine) {
                // The blanks before the break are dropped, while the word stays in word and is
                // added later: "foo bar" becomes "foo\nbar". As result now ends in a newline, the
                // same word cannot break again.
                result = before;
                result.push_back(U'\n');
                lineStarted = false;
            }
        }
        // The last word has no blank or newline after it to move it into result.
        result += word;
        _string = result;
        // The breaks may have shifted the indices, so every letter is hidden and placed again from
        // the new text.
        for (const RefPtr<VLNode>& child : children())
            child->setVisible(false);
        createFontChars();
    }

    // createFontChars already starts each line at the left, so only the other alignments need a
    // shift.
    if (_alignment != kVLTextAlignmentLeft) {
        const float labelWidth = contentSize().width;
        std::size_t begin = 0;
        // Runs one step past the end so that the last line, which has no newline after it, is
        // handled too.
        for (std::size_t i = 0; i <= _string.size(); ++i) {
            if (i < _string.size() && !isNewline(_string[i]))
                continue;
            VLSprite* last = nullptr;
            // Searches backwards from the line's end, as its last characters may have no letter. A
            // line without letters is left alone.
            for (std::size_t j = i; j > begin && !last; --j)
                last = letterAt(j - 1);
            if (last) {
                // Lines begin at x = 0, so the last letter's right edge is the line's width, cut
                // to a whole number. With a label 100 wide and an edge at 61.5, the width is 61
                // and the shift is 50 - 30 = 20 for centring or 39 for right alignment.
                const int lineWidth = static_cast<int>(last->position().x + last->contentSize().width / 2);
                const float shift = _alignment == kVLTextAlignmentCenter
                                        ? labelWidth / 2 - static_cast<float>(lineWidth / 2)
                                        : labelWidth - static_cast<float>(lineWidth);
                if (shift != 0)
                    for (std::size_t j = begin; j < i; ++j)
                        if (VLSprite* letter = letterAt(j))
                            letter->setPosition({letter->position().x + shift, letter->position().y});
            }
            begin = i + 1;
        }
    }
}

// ---- Colour and opacity

void VLLabelBMFont::setOpacityModifyRGB(bool modify) {
    // Kept as well as passed on, because createFontChars gives it to letters made later.
    _opacityModifyRGB = modify;
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->setOpacityModifyRGB(modify);
}
