/*
 * Writes small font descriptions and images into a test folder and checks what the parser and the
 * label make of them. Some tests read a description through vlFNTConfigurationLoad, which hands
 * out one shared configuration per file name, or parse text directly with initWithFNTText, which
 * needs no file. The others build a label and read back its letter sprites, found by tag, against
 * positions worked out by hand from the metrics in kFont. Loaded configurations stay in a shared
 * cache, so the fixture empties it after each test, and the tests that count references drain the
 * pool first.
 */
#include "engine/nodes/VLLabelBMFont.h"

#include "SpriteTestSupport.h"
#include "engine/core/text/VLUnicode.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLBMFontConfiguration.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/CompilerWarnings.h"

#include <algorithm>
#include <set>

namespace {

// A 12-pixel-high font of A, B, C and blank: C advances less than it is wide, and A then B kerns by -2.
constexpr const char* kFont =
    "info face=\"Test\" size=12 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 "
    "smooth=0 aa=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"test.png\"\n"
    "chars count=4\n"
    "char id=65   x=0     y=0     width=8     height=10    xoffset=1     yoffset=2     "
    "xadvance=9     page=0  chnl=15\n"
    "char id=66   x=8     y=0     width=6     height=10    xoffset=0     yoffset=2     "
    "xadvance=7     page=0  chnl=15\n"
    "char id=67   x=14    y=0     width=10    height=8     xoffset=0     yoffset=4     "
    "xadvance=6     page=0  chnl=15\n"
    "char id=32   x=24    y=0     width=0     height=0     xoffset=0     yoffset=0     "
    "xadvance=5     page=0  chnl=15\n"
    "kernings count=1\n"
    "kerning first=65  second=66  amount=-2\n";

// Gives each test a fresh font on disk. The image is 64 by 16, the size the common line of kFont
// states, and lies beside test.fnt because the page's file name is resolved against the folder of
// the description.
class VLLabelBMFontTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        writeQuadrants("test.png", 64, 16);
        _fnt = writeText("test.fnt", kFont);
    }
    void TearDown() override {
        // The configuration cache is shared, not owned by the fixture, so a font left in it would
        // outlast the test that loaded it.
        VLLabelBMFont::purgeCachedData();
        SpriteTest::TearDown();
    }

    // Turns each line feed into a carriage return and line feed. The index moves by 2 to pass both
    // characters: after an insert at 5 the line feed sits at 6, and a step of 1 would find it
    // again without end.
    static std::string crlf(std::string text) {
        // GCC sees the one-character insert as a copy that overlaps the text.
        WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.insert(at, "\r");
        WKL_GCC_BOUNDS_FALSE_ALARM_END
        return text;
    }

    // A letter's tag is the index of its character in the label's laid-out text, line feeds
    // included, so in "AB\nAB" the second A is letter 3. The result is null when no child has that
    // tag, which callers must allow for before using it.
    static VLSprite* letter(VLLabelBMFont* label, int index) {
        return dynamic_cast<VLSprite*>(label->getChildByTag(index));
    }

    // Path of the description written by SetUp; tests pass it as the font file of a label or to
    // the loader.
    std::string _fnt;
};

TEST_F(VLLabelBMFontTest, ConfigurationsReadTheSameFromCRLFAndKeepTheirPagePathAndKerning) {
    // The copy goes into a subfolder where this test puts no image, so its page path must come
    // from the description's own path, and parsing must not depend on the image being there.
    const std::string other = writeText("fonts/crlf.fnt", crlf(kFont));
    VLBMFontConfiguration* lf = vlFNTConfigurationLoad(_fnt);
    VLBMFontConfiguration* windows = vlFNTConfigurationLoad(other);
    ASSERT_NE(lf, nullptr);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(lf->commonHeight(), 12);
    EXPECT_EQ(windows->commonHeight(), 12);
    EXPECT_EQ(lf->characterSet(), windows->characterSet());
    for (char32_t c : {U'A', U'B', U'C', U' '}) {
        ASSERT_NE(windows->fontDef(c), nullptr);
        EXPECT_EQ(windows->fontDef(c)->rect, lf->fontDef(c)->rect);
        EXPECT_EQ(windows->fontDef(c)->xAdvance, lf->fontDef(c)->xAdvance);
        EXPECT_EQ(windows->fontDef(c)->yOffset, lf->fontDef(c)->yOffset);
    }
    // Kerning belongs to an ordered pair: A then B has an amount, and B then A, which the font
    // does not list, gives 0.
    EXPECT_EQ(lf->kerningAmount(U'A', U'B'), -2);
    EXPECT_EQ(windows->kerningAmount(U'A', U'B'), -2);
    EXPECT_EQ(lf->kerningAmount(U'B', U'A'), 0);
    EXPECT_EQ(windows->atlasName(), _dir.path("fonts/test.png")) << "the image sits beside its description";

    EXPECT_EQ(vlFNTConfigurationLoad(_fnt), lf) << "one parse per file name";
    // Purging drops the cache's references and draining drops those still waiting in the pool, so
    // lf and windows must not be used after this. The last check only asks for a configuration,
    // since a new one could land at the old address.
    VLLabelBMFont::purgeCachedData();
    _pool.drain();
    EXPECT_NE(vlFNTConfigurationLoad(_fnt), nullptr);
}

TEST_F(VLLabelBMFontTest, TheDirectorEmptiesTheSharedConfigurationsAtItsEndAndOnMemoryWarnings) {
    RefPtr<VLBMFontConfiguration> held = vlFNTConfigurationLoad(_fnt);
    ASSERT_TRUE(held);
    // Loading leaves a pending reference in the pool. Without this drain the count would include
    // it and not come to 2.
    _pool.drain();
    EXPECT_EQ(held->retainCount(), 2u) << "the cache and this test";
    VLDirector::sharedDirector()->purgeCachedData();
    EXPECT_EQ(held->retainCount(), 1u);
    // The first purge emptied the cache, so this parses the file again and puts a second
    // configuration there, ready for the other way of emptying it.
    held = vlFNTConfigurationLoad(_fnt);
    _pool.drain();
    VLDirector::purgeSharedDirector();
    EXPECT_EQ(held->retainCount(), 1u) << "ending the director empties the cache";
}

TEST_F(VLLabelBMFontTest, MalformedLinesAreSkippedAndMissingFilesRefused) {
    // Each bad line breaks in its own way: missing fields, an id that is no number, an id past
    // 65535, a negative width, a kerning without its second character, a page without a file name
    // and a common line without a height. The two lines for 72 (H) are sound and show that reading
    // goes on after the bad ones.
    const std::string text = std::string(kFont) +
                             "char id=68 x=0 y=0\n" // too short
                             "char id=x69 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "char id=70000 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "char id=71 x=0 y=0 width=-4 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                             "kerning first=66\n"
                             "page id=1 file=\n"
                             "common lineHeight=\n"
                             "char id=72 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n"
                             "char id=72 x=9 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=8\n";
    RefPtr<VLBMFontConfiguration> configuration = RefPtr<VLBMFontConfiguration>::make();
    ASSERT_TRUE(configuration->initWithFNTText(text, "bad.fnt"));
    EXPECT_EQ(configuration->fontDefCount(), 5u) << "A, B, C, blank and H; the broken lines are skipped";
    EXPECT_EQ(configuration->commonHeight(), 12) << "a broken line changes nothing";
    // The description's name has no folder part, so the page's file name stays as written. The
    // later page line with an empty file name does not replace it.
    EXPECT_EQ(configuration->atlasName(), "test.png");
    ASSERT_NE(configuration->fontDef(U'H'), nullptr);
    EXPECT_EQ(configuration->fontDef(U'H')->xAdvance, 8) << "a character defined twice keeps its later line";

    // A missing file comes back as null from the loader, and the label factory passes the failure
    // on instead of returning a label without a font.
    EXPECT_EQ(vlFNTConfigurationLoad("nowhere.fnt"), nullptr);
    EXPECT_EQ(VLLabelBMFont::labelWithString("A", "nowhere.fnt"), nullptr);
}

TEST_F(VLLabelBMFontTest, OtherFormsOfDescriptionAreRefusedNamingFileAndForm) {
    // The second text puts a byte order mark, a line break and blanks before its first tag, so the
    // form must be recognised past them. The third is built with an explicit length because it
    // holds zero bytes, at the first of which a plain C string would end.
    const struct {
        std::string text;
        const char* form;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<font><info face=\"Test\"/><chars count=\"0\"/></font>\n", "XML"},
        {"\xEF\xBB\xBF\r\n  <font><common lineHeight=\"12\"/></font>", "XML"},
        {std::string("BMF\x03\x01\x14\x00\x00\x00", 10), "binary"},
    };
    for (const auto& c : cases) {
        RefPtr<VLBMFontConfiguration> configuration = RefPtr<VLBMFontConfiguration>::make();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(configuration->initWithFNTText(c.text, "other.fnt")) << c.form;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("other.fnt is a ") + c.form + " font description"), std::string::npos)
            << log;
        // One line feed in the captured log means one message per refused file, not one for each
        // line that could not be read.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// A later page line replaces an earlier one: the font is drawn from the last page line's image, and only
// the characters on that page are kept, since that one image cannot draw the others.
TEST_F(VLLabelBMFontTest, AFontOfSeveralPagesKeepsTheLastPageAndItsCharactersOnly) {
    // Moves the four characters of kFont to page 1. The search goes on from the place just
    // replaced, which now reads "page=1" and no longer matches, so the loop ends after the last
    // one.
    std::string text = kFont;
    for (std::size_t at = 0; (at = text.find("page=0", at)) != std::string::npos;)
        text.replace(at, 6, "page=1");
    text.replace(text.find("page id=0 file=\"test.png\""), std::string("page id=0 file=\"test.png\"").size(),
                 "page id=0 file=\"first.png\"\npage id=1 file=\"test.png\"");
    // D is the one character left on page 0, whose image is replaced by that of page 1; it is the
    // 1 counted in the message checked below.
    text += "char id=68 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n";
    RefPtr<VLBMFontConfiguration> configuration = RefPtr<VLBMFontConfiguration>::make();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(configuration->initWithFNTText(text, "fonts/paged.fnt"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(configuration->atlasName(), "fonts/test.png");
    EXPECT_EQ(configuration->fontDef(U'D'), nullptr) << "drawn from another image";
    EXPECT_NE(configuration->fontDef(U'A'), nullptr);
    EXPECT_EQ(configuration->fontDefCount(), 4u);
    EXPECT_EQ(configuration->characterSet(), (std::set<char32_t>{U'A', U'B', U'C', U' '}));
    EXPECT_NE(log.find("fonts/paged.fnt has more than one page; only the last (fonts/test.png) is read, 1 "
                       "character(s) on the others are left out"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // The label draws its letters from the last page's image. D's rectangle lies on another image; cut
    // from this one it would be A's glyph, so D shows no letter rather than a wrong one.
    writeQuadrants("fonts/test.png", 64, 16);
    ::testing::internal::CaptureStderr();
    // Loading the same text from disk logs the same warning again, so the output is captured and
    // dropped to keep it out of the test log.
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AD", writeText("fonts/paged.fnt", text));
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(label, nullptr);
    // The texture cache gives the same object for a path it already holds, so equal pointers mean
    // the label took its image from the last page.
    EXPECT_EQ(label->texture(), VLTextureCache::sharedTextureCache()->addImage(_dir.path("fonts/test.png")));
    ASSERT_NE(letter(label, 0), nullptr);
    EXPECT_EQ(letter(label, 0)->textureRect(), (CGRect{{0, 0}, {8, 10}}));
    // D may have no sprite at all or a hidden one; both show nothing.
    EXPECT_TRUE(letter(label, 1) == nullptr || !letter(label, 1)->visible());

    // A later line for the same page replaces its image, and every character stays.
    std::string redrawn = kFont;
    // This second line repeats id 0, so the font still has one page. No character is left out and
    // nothing is logged, unlike the font with ids 0 and 1 above.
    redrawn.insert(redrawn.find("chars count"), "page id=0 file=\"redrawn.png\"\n");
    RefPtr<VLBMFontConfiguration> again = RefPtr<VLBMFontConfiguration>::make();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(again->initWithFNTText(redrawn, "fonts/redrawn.fnt"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(again->atlasName(), "fonts/redrawn.png");
    EXPECT_EQ(again->fontDefCount(), 4u);
}

TEST_F(VLLabelBMFontTest, LettersArePlacedFromTheMetricsWithKerning) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AB", _fnt);
    ASSERT_NE(label, nullptr);
    // A: x 0 + xoffset 1 + w/2 4 = 5; y: 0 + (12 - 2) - 10/2 = 5.
    EXPECT_EQ(letter(label, 0)->position(), (CGPoint{5, 5}));
    // B after A's advance of 9 with kerning -2: 9 + 0 + 3 - 2 = 10.
    EXPECT_EQ(letter(label, 1)->position(), (CGPoint{10, 5}));
    // The width follows the advances, 9 - 2 + 7 = 14, although B's ink ends at 10 + 3 = 13. The
    // height is one line of 12.
    EXPECT_EQ(label->contentSize(), (CGSize{14, 12}));

    label->setString("BC");
    // C is 10 wide but advances 6: the label is as wide as its ink.
    EXPECT_EQ(label->contentSize().width, 7 + 6 + (10 - 6));

    struct Case {
        const char* text;
        float height;
    };
    // Height is the number of lines times 12. A line feed at the end opens no new line, while one
    // at the start or between two others does: "A\n\nB" has three lines, so 36.
    for (const Case& c : {Case{"A\nB", 24}, Case{"A\n", 12}, Case{"\nA", 24}, Case{"A\n\nB", 36}}) {
        label->setString(c.text);
        EXPECT_EQ(label->contentSize().height, c.height) << c.text;
    }
    label->setString("AxB");
    // The sprite at index 1 is left over from the earlier texts "AB" and "BC" and is hidden, not
    // removed, so it can be read here without a null check.
    EXPECT_FALSE(letter(label, 1)->visible()) << "a character the font lacks shows no letter";
    EXPECT_EQ(letter(label, 2)->position().x, 9 + 3 - 2) << "and takes no room: A and B still kern";
    const CGSize before = label->contentSize();
    label->setString("");
    EXPECT_EQ(label->contentSize(), before) << "an empty text keeps the size of the text before it";
    EXPECT_TRUE(std::none_of(label->children().begin(), label->children().end(),
                             [](const RefPtr<VLNode>& child) { return child->visible(); }));
}

TEST_F(VLLabelBMFontTest, TheSameTextReusesItsLetters) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("ABC", _fnt);
    ASSERT_NE(label, nullptr);
    // Keeps the addresses of the first three sprites to show that a later text takes up the same
    // objects. Shortening the text to "A" hides the other two, and the longer text shows them
    // again.
    VLSprite* first[3] = {letter(label, 0), letter(label, 1), letter(label, 2)};
    label->setString("ABC");
    label->setString("A");
    EXPECT_FALSE(first[1]->visible());
    label->setString("ABC");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(letter(label, i), first[i]);
        EXPECT_TRUE(first[i]->visible());
    }
    // Three children after four texts: reuse has not left second sprites with the same tags
    // behind.
    EXPECT_EQ(label->children().size(), 3u);
}

TEST_F(VLLabelBMFontTest, WrapsBeforeTheWordThatPassesTheWidthAndAlignsEachLine) {
    // "AB AB" is 9 - 2 + 7 + 5 + 9 - 2 + 7 = 33 wide; the second AB ends at 33 > 25.
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AB AB", _fnt, 25, kVLTextAlignmentLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "AB\nAB") << "the blank at the break is dropped";
    EXPECT_EQ(label->contentSize(), (CGSize{14, 24}));
    // The line feed takes the place of the blank, so the indices do not move and letter 3 is the
    // second A. Lines stack upwards from the bottom of the label, so this last line has the same y
    // of 5 that a single line has.
    EXPECT_EQ(letter(label, 3)->position(), (CGPoint{5, 5}));

    label->setWidth(-1);
    label->setString("ABAB\nA");
    label->setAlignment(kVLTextAlignmentCenter);
    // Line widths 27 (the last B's right edge) and 9 in a label 28 wide: shifts 14 - 13 = 1 and 14 - 4 = 10.
    EXPECT_EQ(letter(label, 0)->position().x, 5 + 1);
    EXPECT_EQ(letter(label, 5)->position().x, 5 + 10);
    label->setAlignment(kVLTextAlignmentRight);
    // A's centre lands at 24, and with half its width of 8 its right edge is 28, the width of the
    // label.
    EXPECT_EQ(letter(label, 5)->position().x, 5 + 28 - 9);
    label->setAnchorPoint({0, 0});
    EXPECT_EQ(letter(label, 5)->position().x, 5 + 28 - 9) << "a new anchor keeps the alignment";

    // A leading line feed is a line like any other, and letters the font lacks do not shift the rest.
    label->setString("\nAxB");
    const float width = label->contentSize().width;
    // B is letter 3, after the line feed, A and x. As x takes no room, the label is 14 wide as for
    // "AB" and B's ink would end at 13; right alignment shifts the line by 1, so its edge meets
    // the label's width.
    EXPECT_EQ(letter(label, 3)->position().x + letter(label, 3)->contentSize().width / 2, width);
}

TEST_F(VLLabelBMFontTest, AnyTextAtAnyWidthLaysOutLettersOnlyForCharactersTheFontHas) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("", _fnt);
    ASSERT_NE(label, nullptr);
    // Blanks appear twice to make breaks more frequent. The bytes above 0x7F are pieces of longer
    // UTF-8 sequences, and drawing them one at a time mostly gives text that is not valid UTF-8.
    const char alphabet[] = {'A',  'B', 'C',    ' ',    ' ',    '\n',   '\r',
                             '\t', 'x', '\xC3', '\xA9', '\xE2', '\x80', '\xA8'};
    // The fixed seed makes each run draw the same texts, so a round number in a failure can be
    // reproduced. The unsigned arithmetic wraps at 32 bits, which is well defined.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const VLTextAlignment alignments[] = {kVLTextAlignmentLeft, kVLTextAlignmentCenter,
                                          kVLTextAlignmentRight};
    for (int round = 0; round < 300; ++round) {
        std::string text(next() % 40, ' ');
        for (char& c : text)
            c = alphabet[next() % sizeof alphabet];
        label->setAlignment(alignments[next() % 3]);
        // Widths run from -5 to 54, which takes in negative ones, zero and ones narrower than a
        // single letter.
        label->setWidth(static_cast<float>(next() % 60) - 5);
        label->setString(text);
        // Wrapping rewrites the text, so the tags must be matched against the string read back,
        // not the one passed in. They count characters, not bytes, hence the conversion to UTF-32.
        const std::string laidOut = label->string();
        const std::u32string codes = vlUTF8ToUTF32(laidOut);
        for (const RefPtr<VLNode>& child : label->children()) {
            // Hidden sprites are left from longer texts, and their tags may lie past the end of
            // this one.
            if (!child->visible())
                continue;
            const auto tag = static_cast<std::size_t>(child->tag());
            // Stops the test before codes is indexed out of range. A negative tag becomes a huge
            // unsigned value in the cast and fails here too.
            ASSERT_LT(tag, codes.size()) << "round " << round;
            EXPECT_NE(label->configuration()->fontDef(codes[tag]), nullptr) << "round " << round;
        }
    }
}

TEST_F(VLLabelBMFontTest, ColourAndOpacityCascadeToTheLetters) {
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AB", _fnt);
    label->setColor({255, 128, 0});
    label->setOpacity(128);
    EXPECT_EQ(letter(label, 1)->displayedColor(), (vlColor3B{255, 128, 0}));
    EXPECT_EQ(letter(label, 1)->displayedOpacity(), 128);
    // The third letter is made only now, after colour and opacity were set, so it must take them
    // from the label when it is created.
    label->setString("ABC");
    EXPECT_EQ(letter(label, 2)->displayedColor(), (vlColor3B{255, 128, 0})) << "new letters take the colour";
    EXPECT_EQ(letter(label, 2)->displayedOpacity(), 128);

    // The counter keeps running across tests, so only the difference made by this one visit means
    // anything.
    const std::uint32_t before = VLDirector::drawCallCount();
    label->visit();
    EXPECT_EQ(VLDirector::drawCallCount(), before + 1) << "the whole label is one draw call";
}

TEST_F(VLLabelBMFontTest, LettersFollowAParentsCascadeEvenWithTheLabelsOwnCascadesOff) {
    RefPtr<VLNodeRGBA> parent = RefPtr<VLNodeRGBA>::make();
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AB", _fnt);
    // With both flags off, the label would not be expected to hand its colour on to children. The
    // letters must still follow it, because they are the only thing the label draws.
    label->setCascadeColorEnabled(false);
    label->setCascadeOpacityEnabled(false);
    parent->addChild(label);
    parent->setColor({128, 255, 0});
    parent->setOpacity(128);
    EXPECT_EQ(label->displayedColor(), (vlColor3B{128, 255, 0}));
    EXPECT_EQ(letter(label, 0)->displayedColor(), (vlColor3B{128, 255, 0})) << "the letters are the label";
    EXPECT_EQ(letter(label, 0)->displayedOpacity(), 128);
}

TEST_F(VLLabelBMFontTest, AMissingImageOrFontFileLeavesALabelThatFails) {
    // This description has only a common line, a page and one character, with no info, counts or
    // kernings, and is still enough to lay out text.
    const std::string noImage = writeText("noimage.fnt", "common lineHeight=12\npage id=0 file=\"gone.png\"\n"
                                                         "char id=65 x=0 y=0 width=8 height=10 xoffset=1 "
                                                         "yoffset=2 xadvance=9\n");
    VLLabelBMFont* label = VLLabelBMFont::labelWithString("AA", noImage);
    ASSERT_NE(label, nullptr) << "the text is laid out even when its image is missing";
    // Two advances of 9 make 18; the layout needs the metrics alone.
    EXPECT_EQ(label->contentSize(), (CGSize{18, 12}));
    label->visit();

    label->setFntFile("gone.fnt");
    EXPECT_EQ(label->fntFile(), noImage) << "a font that cannot be read leaves the current one";
    label->setFntFile(_fnt);
    EXPECT_EQ(label->fntFile(), _fnt);
    // A advances 9 in this font as well and has no kerning with itself, so the text keeps its size
    // under the new font.
    EXPECT_EQ(label->contentSize(), (CGSize{18, 12}));
}

} // namespace
