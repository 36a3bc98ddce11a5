/*
 * Renders text with real fonts and checks the result by texture size, by pixels read back and by
 * object identity. The tests work upwards: textures made straight from a string or a font
 * definition, then line breaking and alignment in VLFont, then labels, which decide when a new
 * texture is needed. Expected sizes come from measuring with the same font at run time, so they
 * hold whichever face answers to "arial". The last test registers font files and follows their
 * names into a label.
 */
#include "engine/nodes/VLLabelTTF.h"

#include "SpriteTestSupport.h"
#include "engine/core/base/VLPointMath.h"
#include "engine/core/text/VLFont.h"
#include "engine/core/text/VLFontManager.h"

#include <cfloat>

namespace {

// A TrueType file that must exist on the machine running the tests; the registration test copies
// it, and the copy throws if it is not there.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class VLLabelTTFTest : public SpriteTest {};

// The columns of a mask that carry ink, as [first, last]; (-1, -1) for none.
std::pair<int, int> inkedColumns(const VLFont::Mask& mask) {
    // Only values above 64 count as ink, so the faint edge of the antialiasing does not widen the
    // range.
    int first = -1, last = -1;
    for (int x = 0; x < mask.width; ++x)
        for (int y = 0; y < mask.height; ++y)
            if (mask.at(x, y) > 64) {
                if (first < 0)
                    first = x;
                last = x;
                // Leaves the loop over y only: one inked pixel settles this column, and the scan
                // goes on with the next.
                break;
            }
    return {first, last};
}

// Arial at 48 filled in red, with a blue outline of the given width.
VLFontDefinition* redOutlinedInBlue(float strokeSize) {
    VLFontDefinition* definition = VLFontDefinition::definitionWithFontName("arial", 48);
    // Pure red and pure blue let a test tell the parts apart by channel: byte 0 is high in the
    // fill, byte 2 in the outline, and neither in the shadow.
    definition->setFontFillColor({255, 0, 0});
    definition->enableStroke(true);
    definition->setStrokeColor({0, 0, 255});
    definition->setStrokeSize(strokeSize);
    return definition;
}

TEST_F(VLLabelTTFTest, TextTexturesAreSizedByBoxOrByText) {
    RefPtr<VLTexture2D> empty = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(empty->initWithString("", "Helvetica", 16));
    EXPECT_GE(empty->pixelsWide(), 1u) << "a text measured 0 wide still gets a texture";
    EXPECT_GE(empty->pixelsHigh(), 1u);
    // The content is 1 by 1 and not 0 by 0, so code that divides by the size has something to
    // divide by.
    EXPECT_EQ(empty->contentSizeInPixels(), (CGSize{1, 1}));

    RefPtr<VLTexture2D> boxed = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(boxed->initWithString("Boxed", "arial", 16, {100, 30}, kVLTextAlignmentCenter,
                                      kVLVerticalTextAlignmentCenter));
    // The sides of the texture are rounded up to powers of two, 100 to 128 and 30 to 32, while the
    // content size keeps the box as it was asked for.
    EXPECT_EQ(boxed->pixelsWide(), 128u);
    EXPECT_EQ(boxed->pixelsHigh(), 32u);
    EXPECT_EQ(boxed->contentSizeInPixels(), (CGSize{100, 30}));
    EXPECT_EQ(boxed->zozazFormat(), kVLTexture2DZozazFormat_AI88);

    VLFont* font = VLFont::fontWithName("arial", 16);
    ASSERT_NE(font, nullptr);
    // FLT_MAX on both sides sets no limit, so this is the natural size of the text on one line,
    // which a texture made without a box must match.
    const CGSize measured = font->sizeWithFont("Sized to me", {FLT_MAX, FLT_MAX}, kVLLineBreakModeWordWrap);
    RefPtr<VLTexture2D> free = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(free->initWithString("Sized to me", "arial", 16));
    EXPECT_EQ(free->contentSizeInPixels(), measured);
    EXPECT_EQ(free->pixelsWide(), vlNextPOT(static_cast<std::uint32_t>(measured.width)));

    // Effects: RGBA with room for the outline and the shadow.
    VLFontDefinition* definition = VLFontDefinition::definitionWithFontName("arial", 16);
    definition->enableStroke(true);
    definition->setStrokeSize(2.5f);
    definition->enableShadow(true);
    definition->setShadowOffset({4, -1});
    RefPtr<VLTexture2D> effects = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(effects->initWithString("Sized to me", definition));
    EXPECT_EQ(effects->zozazFormat(), kVLTexture2DZozazFormat_RGBA8888);
    // The room for the effects is not their sum. Across, the shadow's offset of 4 is larger than
    // the stroke's 2.5; down, the stroke is larger than the offset of 1 and is rounded up to 3.
    EXPECT_EQ(effects->contentSizeInPixels(), (CGSize{measured.width + 4, measured.height + 3}));
    EXPECT_TRUE(effects->hasPremultipliedAlpha());

    // One object serves all three refusals, since a failed call returns false and leaves it open
    // to another try.
    RefPtr<VLTexture2D> none = RefPtr<VLTexture2D>::make();
    EXPECT_FALSE(none->initWithString("x", "", 16)) << "no font, no texture";
    EXPECT_FALSE(
        none->initWithString("x", "arial", 16, {1e7f, 10}, kVLTextAlignmentLeft, kVLVerticalTextAlignmentTop))
        << "a box larger than GL allows is refused, not allocated";
    // The sides round up to 4096 and 8192, over 33 million pixels together, so it is the whole
    // picture that is too large here and not one side alone.
    EXPECT_FALSE(none->initWithString("x", "arial", 16, {4000, 8000}, kVLTextAlignmentLeft,
                                      kVLVerticalTextAlignmentTop))
        << "so is one whose picture would be too large to draw in memory";
}

TEST_F(VLLabelTTFTest, EffectsPaintTheFillOverTheOutlineWithTheShadowWhereItsOffsetPoints) {
    VLFontDefinition* definition = redOutlinedInBlue(2);
    definition->enableShadow(true);
    // In the offset y points up, while the rows read back run from the top, so -6 here means six
    // rows further down in the pixels.
    definition->setShadowOffset({6, -6}); // right and down
    RefPtr<VLTexture2D> texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithString("I", definition));
    const int w = static_cast<int>(texture->pixelsWide()), h = static_cast<int>(texture->pixelsHigh());
    const std::vector<std::uint8_t> pixels = readTexture(texture->name(), w, h);
    ASSERT_FALSE(pixels.empty());
    // Points at the four bytes of one pixel: red, green, blue and alpha. The index is widened
    // before it is multiplied, so that it does not overflow an int.
    auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * w + x) * 4]; };
    // The stem's middle row: find the ink, then look at its centre and just outside it.
    const int row = h / 2 - 3;
    // Alpha alone decides here, so the span covers the outline as well as the fill. That is why
    // its middle is expected to be red and its first column blue.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
        if (at(x, row)[3] > 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    const std::uint8_t* centre = at((first + last) / 2, row);
    EXPECT_GT(centre[0], 240) << "the fill shows inside the glyph";
    EXPECT_LT(centre[2], 20);
    EXPECT_GT(at(first, row)[2], 100) << "the outline rims it";
    // Rows run from the top: the shadow lies below and to the right of the glyph, not above it.
    const int stem = (first + last) / 2;
    // Walks down the middle of the stem and asks for red as well as alpha, so top and bottom mark
    // the fill without its outline. The rows tested below are counted from there.
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        if (at(stem, y)[0] > 200 && at(stem, y)[3] > 200) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0);
    // Counts pixels in one row that have some alpha but almost no red or blue, which leaves out
    // fill and outline. Columns are clamped to the texture, and a row outside it counts as 0.
    auto shadowIn = [&](int y, int fromX, int toX) {
        int count = 0;
        for (int x = std::max(0, fromX); x < std::min(w, toX); ++x)
            if (y >= 0 && y < h && at(x, y)[3] > 0 && at(x, y)[0] < 20 && at(x, y)[2] < 20)
                ++count;
        return count;
    };
    // The outline reaches 2 below the fill and the shadow is moved down by 6, so 4 rows below lies
    // past the one and within the other.
    EXPECT_GT(shadowIn(bottom + 4, stem, w), 0) << "below, to the right";
    // Three rows above the fill is just beyond the outline's 2, where only a shadow moved the
    // wrong way could show.
    EXPECT_EQ(shadowIn(top - 3, 0, w), 0) << "nothing above";
    EXPECT_EQ(shadowIn(bottom + 4, 0, first - 2), 0) << "nothing to the left";
}

// Without a shadow the outline reaches out on every side, and the text sits in the middle of the margin the
// outline adds: the hook of a "J" and the tail of a "g" keep their rim instead of running off the edges.
TEST_F(VLLabelTTFTest, AnOutlineWithoutAShadowStaysInsideTheTexture) {
    VLFontDefinition* definition = redOutlinedInBlue(4);
    RefPtr<VLTexture2D> texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithString("Jg", definition));
    const int w = static_cast<int>(texture->pixelsWide()), h = static_cast<int>(texture->pixelsHigh());
    const std::vector<std::uint8_t> pixels = readTexture(texture->name(), w, h);
    ASSERT_FALSE(pixels.empty());
    auto alpha = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; };
    // Each value collects the strongest alpha along one border of the texture. A glyph or rim cut
    // off there would leave nearly opaque pixels on the border.
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < h; ++y) {
        // The type is named because alpha gives a byte and left is an int, and std::max cannot
        // work out one type from two.
        left = std::max<int>(left, alpha(0, y));
        right = std::max<int>(right, alpha(w - 1, y));
    }
    for (int x = 0; x < w; ++x) {
        top = std::max<int>(top, alpha(x, 0));
        bottom = std::max<int>(bottom, alpha(x, h - 1));
    }
    // At most the faint edge of the antialiasing, no solid rim cut off (the text at (0, margin) loses the
    // hook's rim on the left and the tail's underneath).
    EXPECT_LT(left, 128);
    EXPECT_LT(right, 128);
    EXPECT_LT(top, 128);
    EXPECT_LT(bottom, 128);
}

TEST_F(VLLabelTTFTest, LinesBreakAndAlignByMode) {
    VLFont* font = VLFont::fontWithName("arial", 20);
    ASSERT_NE(font, nullptr);
    const int line = font->lineHeight();
    const float word = font->sizeWithFont("wavelength", {FLT_MAX, FLT_MAX}, 0).width;
    // Wide enough for one word with 4 to spare but not for two, and without a limit in height, so
    // the break mode alone decides the number of lines.
    const CGSize box{word + 4, FLT_MAX};
    const std::string text = "wavelength wavelength";
    struct Case {
        int mode;
        float height;
    };
    // The two wrapping modes put the second word on a line of its own. Clipping and truncation
    // keep one line, whatever the width of the text.
    for (const Case& c :
         {Case{kVLLineBreakModeWordWrap, 2.0f * line}, Case{kVLLineBreakModeCharacterWrap, 2.0f * line},
          Case{kVLLineBreakModeClip, 1.0f * line}, Case{kVLLineBreakModeTailTruncation, 1.0f * line},
          Case{kVLLineBreakModeHeadTruncation, 1.0f * line}}) {
        const CGSize size = font->sizeWithFont(text, box, c.mode);
        EXPECT_EQ(size.height, c.height) << "mode " << c.mode;
        // This rests on the order of the mode values: from head truncation upwards the text is
        // shortened to fit, so its width must stay within the box. The modes below that value are
        // not held to it.
        if (c.mode >= kVLLineBreakModeHeadTruncation) {
            EXPECT_LE(size.width, box.width) << "mode " << c.mode;
        }
    }
    // The empty line between b and c counts too, which makes four lines.
    EXPECT_EQ(font->sizeWithFont("a\nb\n\nc", {FLT_MAX, FLT_MAX}, 0).height, 4.0f * line);
    EXPECT_EQ(font->sizeWithFont(text, {box.width, 1.5f * line}, 0).height, 1.0f * line)
        << "only the lines that fit the height count";

    struct Alignment {
        int alignment;
        const char* name;
    };
    for (const Alignment& a :
         {Alignment{kVLTextAlignmentLeft, "left"}, Alignment{kVLTextAlignmentCenter, "centre"},
          Alignment{kVLTextAlignmentRight, "right"}}) {
        VLFont::Mask mask(200, line);
        // An H has an upright stem on either side, so the ink begins and ends close to the edges
        // of the text and shows where it was placed.
        font->drawInRect("HHH", {{0, 0}, {200, static_cast<float>(line)}}, 0, a.alignment, mask);
        const auto [first, last] = inkedColumns(mask);
        ASSERT_GE(first, 0) << a.name;
        // The last column is 199, and 3 columns are allowed for the space a glyph keeps beside its
        // ink. Centred text must leave the same gap on both sides, first on the left and 199 -
        // last on the right.
        if (a.alignment == kVLTextAlignmentLeft)
            EXPECT_LE(first, 3) << a.name;
        else if (a.alignment == kVLTextAlignmentRight)
            EXPECT_GE(last, 196) << a.name;
        else
            EXPECT_NEAR(first, 199 - last, 3) << a.name;
    }
}

TEST_F(VLLabelTTFTest, TheSameTextRendersOnceAndBoxesWithAZeroSideAreNoBoxes) {
    VLLabelTTF* label = VLLabelTTF::labelWithString("Gold 120", "arial", 16);
    ASSERT_NE(label, nullptr);
    VLTexture2D* first = label->texture();
    ASSERT_NE(first, nullptr);
    label->setString("Gold 120");
    EXPECT_EQ(label->texture(), first) << "the same text renders nothing";
    label->setString("Gold 121");
    EXPECT_NE(label->texture(), first);
    // The platform's string hash reads only the ends and the middle of a long text; texts that differ
    // elsewhere are still different texts.
    std::string a(120, 'x'), b(120, 'x');
    // Position 40 of 120 is away from both ends and from the middle at 60, so a comparison by that
    // hash would take the two texts for the same.
    b[40] = 'y';
    label->setString(a);
    VLTexture2D* before = label->texture();
    label->setString(b);
    EXPECT_NE(label->texture(), before);
    EXPECT_EQ(label->string(), b);

    VLLabelTTF* zeroSide =
        VLLabelTTF::labelWithString("Gold 120", "arial", 16, {200, 0}, kVLTextAlignmentCenter);
    ASSERT_NE(zeroSide, nullptr);
    // A box with a height of 0 is dropped as a whole, its width of 200 included, so the label is
    // as large as one made without a box.
    EXPECT_EQ(zeroSide->contentSize(), VLLabelTTF::labelWithString("Gold 120", "arial", 16)->contentSize());

    VLLabelTTF* boxed = VLLabelTTF::labelWithString("Gold", "arial", 16, {200, 40}, kVLTextAlignmentCenter);
    EXPECT_EQ(boxed->contentSize(), (CGSize{200, 40}));
    boxed->enableStrokeWithColor({0, 0, 0}, 2, true);
    // The size is read straight after the change, so turning on the stroke must already have drawn
    // the text again.
    EXPECT_LT(boxed->contentSize().width, 200) << "with a stroke the texture is sized to the text";

    // A font it cannot find leaves the last picture showing.
    VLTexture2D* last = boxed->texture();
    // An empty font name yields no texture, so there is nothing to put in place of the old one,
    // and the label keeps it.
    boxed->setFontName("");
    EXPECT_EQ(boxed->texture(), last);
}

TEST_F(VLLabelTTFTest, DefinitionsCarryEverySettingAndShadowsComeAtHalfOpacity) {
    VLFontDefinition* definition = VLFontDefinition::definitionWithFontName("arial", 18);
    definition->setAlignment(kVLTextAlignmentRight);
    definition->setFontFillColor({255, 200, 0});
    definition->enableShadow(true);
    definition->setShadowOffset({2, -2});
    definition->setShadowBlur(1);
    VLLabelTTF* label = VLLabelTTF::labelWithString("Ahoy", definition);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->shadowEnabled());
    // The definition sets no shadow opacity, so the half comes from the label.
    EXPECT_EQ(label->shadowOpacity(), 0.5f);
    EXPECT_EQ(label->horizontalAlignment(), kVLTextAlignmentRight);
    EXPECT_EQ(label->textFillColor(), (vlColor3B{255, 200, 0}));
    EXPECT_EQ(label->texture()->zozazFormat(), kVLTexture2DZozazFormat_RGBA8888);

    // The scale changes after the label was made. The definition must still say 18, not 36, or a
    // label built from it would be scaled twice.
    useDevice(platform::DeviceProfile::Kind::Retina, 2);
    VLFontDefinition* scaled = label->getFontDefinition();
    EXPECT_EQ(scaled->fontSize(), 18) << "the definition a label hands out is in points";
    // The text has to differ from the last one, because setting the same text renders nothing and
    // the texture would still be the one made before the switch.
    label->setString("Ahoy!");
    EXPECT_EQ(label->texture()->resolutionType(), kVLResolutioniPhoneRetinaDisplay);
}

TEST_F(VLLabelTTFTest, ATrueTypeFileIsRegisteredUnderItsStem) {
    // copy_file does not create missing folders, so this has to come first.
    std::filesystem::create_directories(_dir.path("fonts"));
    // The extension is in capitals to show that its case does not matter. The new stem differs
    // from the name of the copied font, so "Buoy" can only have come from the file name.
    const std::string path = _dir.path("fonts/Buoy.TTF");
    std::filesystem::copy_file(kSystemFont, path);
    EXPECT_EQ(VLLabelTTF::getFontName(path), "Buoy");
    EXPECT_TRUE(VLFontManager::sharedFontManager()->isRegistered("Buoy"));
    VLLabelTTF* label = VLLabelTTF::labelWithString("Buoy", path, 14);
    ASSERT_NE(label, nullptr);
    // The label was given a path but keeps the registered name, the same one getFontName returned
    // for it.
    EXPECT_EQ(label->fontName(), "Buoy");
    EXPECT_GT(label->contentSize().width, 0);

    // A missing file is reported, and the label still shows its text in whatever stands in.
    VLLabelTTF* missing = VLLabelTTF::labelWithString("Still here", _dir.path("Nowhere.ttf"), 14);
    ASSERT_NE(missing, nullptr);
    // The name is taken from the path even though the file does not exist, so a label's font name
    // does not prove that the font was registered.
    EXPECT_EQ(missing->fontName(), "Nowhere");
    EXPECT_GT(missing->contentSize().width, 0);
    EXPECT_FALSE(VLFontManager::sharedFontManager()->isRegistered("Nowhere"));
    // Here the file exists but holds no font, so the refusal depends on its content and not on its
    // name or extension.
    EXPECT_FALSE(VLFontManager::sharedFontManager()->registerFontFile(writeText("junk.ttf", "not a font")));
}

} // namespace
