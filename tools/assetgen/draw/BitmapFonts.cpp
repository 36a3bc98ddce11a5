/*
 * Builds the game's bitmap fonts: for each style and density, a page image holding all printable
 * ASCII glyphs and a text descriptor saying where each one lies and how far it advances.
 * BitmapFonts::write calls build, which gets each letter from glyph, either from the table here or
 * from PixelFont, and has dots draw it with any rim. Layout is done in dots, and only the finished
 * page and the numbers in the descriptor are multiplied up to pixels, so the two must use the same
 * factor.
 */
#include "tools/assetgen/draw/BitmapFonts.h"

#include "tools/assetgen/draw/GlyphPicture.h"
#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PixelFont.h"

#include <algorithm>
#include <initializer_list>

namespace assetgen {

namespace {

// Ties a character to its packed picture; glyph searches the table by c.
struct BitmapFontEntry {
    char c;
    BitmapFonts::Glyph glyph;
};

// Pictures on the full 9-row grid.
consteval BitmapFontEntry makeBitmapFontEntry(char c, std::initializer_list<std::string_view> picture) {
    // Being consteval, this packs the picture while compiling, so the table holds finished glyphs
    // and costs nothing to build at run time.
    return {c, packGlyph<BitmapFonts::Glyph>(picture, 8)};
}

// Lowercase with ascenders and descenders, and the symbols the splash font lacks; everything else comes
// from PixelFont's capitals, digits and punctuation, which sit on the baseline.
constexpr std::array kBitmapFontGlyphs{
    makeBitmapFontEntry('a',
                        {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}),
    makeBitmapFontEntry('b',
                        {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####.", ".....", "....."}),
    makeBitmapFontEntry('c', {"....", "....", ".###", "#...", "#...", "#...", ".###", "....", "...."}),
    makeBitmapFontEntry('d',
                        {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."}),
    makeBitmapFontEntry('e',
                        {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}),
    makeBitmapFontEntry('f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#..", "....", "...."}),
    makeBitmapFontEntry('g',
                        {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}),
    makeBitmapFontEntry('h',
                        {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}),
    makeBitmapFontEntry('i', {".#.", "...", "##.", ".#.", ".#.", ".#.", "###", "...", "..."}),
    makeBitmapFontEntry('j', {"..#", "...", ".##", "..#", "..#", "..#", "..#", "#.#", ".#."}),
    makeBitmapFontEntry('k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#", "....", "...."}),
    makeBitmapFontEntry('l', {"##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###", "...", "..."}),
    makeBitmapFontEntry('m',
                        {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#", ".....", "....."}),
    makeBitmapFontEntry('n',
                        {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}),
    makeBitmapFontEntry('o',
                        {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}),
    makeBitmapFontEntry('p',
                        {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}),
    makeBitmapFontEntry('q',
                        {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}),
    makeBitmapFontEntry('r', {"....", "....", "#.##", "##..", "#...", "#...", "#...", "....", "...."}),
    makeBitmapFontEntry('s',
                        {".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}),
    makeBitmapFontEntry('t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##", "....", "...."}),
    makeBitmapFontEntry('u',
                        {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", ".....", "....."}),
    makeBitmapFontEntry('v',
                        {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#..", ".....", "....."}),
    makeBitmapFontEntry('w',
                        {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."}),
    makeBitmapFontEntry('x',
                        {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", ".....", "....."}),
    makeBitmapFontEntry('y',
                        {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}),
    makeBitmapFontEntry('z',
                        {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####", ".....", "....."}),
    makeBitmapFontEntry('\\',
                        {"#....", "#....", ".#...", "..#..", "...#.", "....#", "....#", ".....", "....."}),
    makeBitmapFontEntry('^',
                        {"..#..", ".#.#.", "#...#", ".....", ".....", ".....", ".....", ".....", "....."}),
    makeBitmapFontEntry('`', {"#.", ".#", "..", "..", "..", "..", "..", "..", ".."}),
    makeBitmapFontEntry('{', {"..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#", "...", "..."}),
    makeBitmapFontEntry('|', {"#", "#", "#", "#", "#", "#", "#", "#", "."}),
    makeBitmapFontEntry('}', {"#..", ".#.", ".#.", "..#", ".#.", ".#.", "#..", "...", "..."}),
    makeBitmapFontEntry('~',
                        {".....", ".....", ".....", ".#...", "#.#.#", "...#.", ".....", ".....", "....."}),
    makeBitmapFontEntry(',', {"..", "..", "..", "..", "..", "..", ".#", ".#", "#."}),
    makeBitmapFontEntry(';', {"..", "..", ".#", "..", "..", "..", ".#", ".#", "#."}),
};

// Name, unit, outline and, where given, rimInSpacing. All four styles have unit 2, so their
// letters are equally large; they differ in name and in how the rim counts towards the spacing.
constexpr std::array<BitmapFonts::Style, 4> kBitmapFontStyles{{
    {"zozazFont2", 2, false},
    // The results tables' font: white and yellow letters on light grey cells need a dark rim all round to
    // be read, and one drawn inside the letters' spacing leaves their advance, and so the table's columns,
    // as they are.
    {"zozazFontLarge2", 2, false, true},
    {"zozazFontOutline2", 2, true},
    {"zozazFontLargeOutline2", 2, true},
}};

// Pairs whose slanted or open sides leave a visible gap. Order counts, so both AV and VA are
// listed, and each pair is pulled together by one dot.
constexpr std::array<std::string_view, 9> kKerning{"AV", "VA", "AT", "TA", "AY", "YA", "LT", "LV", "LY"};

// Dots of rim around each glyph's ink, whichever kind of rim the style has.
int rimOf(const BitmapFonts::Style& style) {
    // This is the rim that gets drawn, and it sizes the canvases, the cells and the baseline. The
    // advance in build counts only an outline's rim, so the two values differ for a style with
    // rimInSpacing.
    return style.outline || style.rimInSpacing ? 1 : 0;
}

// One glyph at dot resolution, with its rim when the style has one.
PixelCanvas dots(const BitmapFonts::Glyph& g, const BitmapFonts::Style& style) {
    const int rim = rimOf(style);
    // Grown by the rim on all four sides, or the rim around ink at the glyph's border would have
    // no room. A letter 5 dots wide gets a canvas 7 dots wide.
    PixelCanvas canvas(g.width + 2 * rim, BitmapFonts::kRows + 2 * rim);
    for (int y = 0; y < BitmapFonts::kRows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.ink(x, y))
                canvas.set(x + rim, y + rim, Palette::kHullWhite);
    // Has to follow the ink, since the rim is formed around what is already drawn.
    if (rim)
        canvas.outline(Palette::kOutline, true);
    return canvas;
}

} // namespace

std::span<const BitmapFonts::Style> BitmapFonts::styles() {
    return kBitmapFontStyles;
}

std::string BitmapFonts::characters() {
    std::string all;
    // Covers codes 32 to 126, 95 characters. The counter ends at 127, which still fits a signed
    // char, so the loop terminates.
    for (char c = ' '; c <= '~'; ++c)
        all.push_back(c);
    return all;
}

std::span<const std::string_view> BitmapFonts::kerningPairs() {
    return kKerning;
}

BitmapFonts::Glyph BitmapFonts::glyph(char c) {
    // Where char is signed, bytes above 127 are negative and are caught by the first test.
    if (c < ' ' || c > '~')
        throw std::invalid_argument("no glyph outside printable ASCII");
    // The table here is searched first, so its comma and semicolon, with tails below the baseline,
    // are used whatever PixelFont offers.
    const auto own = std::find_if(kBitmapFontGlyphs.begin(), kBitmapFontGlyphs.end(),
                                  [c](const BitmapFontEntry& e) { return e.c == c; });
    if (own != kBitmapFontGlyphs.end())
        return own->glyph;
    // Reached only by characters the table lacks. Since build asks for every printable character,
    // a glyph missing from both sources stops the whole font with an exception.
    if (!PixelFont::has(c))
        throw std::invalid_argument(std::string("no glyph for '") + c + "'");
    const PixelFont::Glyph base = PixelFont::glyph(c);
    Glyph g;
    g.width = base.width;
    // Rows are copied unchanged from the top, so both glyph types must store their dots in the
    // same bit order, and PixelFont::kHeight must not exceed the rows a Glyph holds.
    for (int y = 0; y < PixelFont::kHeight; ++y)
        g.rows[static_cast<std::size_t>(y)] = base.rows[static_cast<std::size_t>(y)];
    return g;
}

BitmapFonts::Font BitmapFonts::build(const Style& style, int density, std::string_view image) {
    if (density < 1 || style.unit < 1)
        throw std::invalid_argument("density and unit are whole pixels");
    // Pixels along one side of a dot: unit 2 gives 2 at density 1 and 4 at density 2.
    const int dot = style.unit * density;
    // An outline font's rim widens its letters; a rim in the spacing shares the blank dot between two
    // letters with the next letter's rim.
    const int rim = style.outline ? 1 : 0;
    const int cellHeight = kRows + 2 * rimOf(style);
    // With 9 rows and 2-pixel dots this is 22 pixels for a style without outline and 20 with one.
    // Outlined cells are 11 dots high on a pitch of 10, so the rims of neighbouring lines overlap
    // by one dot.
    const int lineHeight = (kRows + (style.outline ? 1 : 2)) * dot;
    const std::string chars = characters();

    // Rows of glyphs 24 dots wide at most, one blank dot between neighbours so sampling never bleeds.
    constexpr int kPageDots = 64;
    // A drawn glyph and its top left corner on the page, in dots.
    struct Placed {
        char c;
        PixelCanvas canvas;
        int x, y;
    };
    std::vector<Placed> placed;
    // Starting at 1 leaves a blank column and row along the page's left and top edges.
    int x = 1, y = 1;
    for (char c : chars) {
        PixelCanvas canvas = dots(glyph(c), style);
        // The glyph needs a blank dot to its right as well: one 7 dots wide still fits at x = 56
        // but wraps at 57. All canvases in a style are equally high, so a fixed step reaches the
        // next row.
        if (x + canvas.width() + 1 > kPageDots) {
            x = 1;
            y += cellHeight + 1;
        }
        // The canvas is copied here, not moved, because its width is still needed for the next
        // position.
        placed.push_back({c, canvas, x, y});
        x += canvas.width() + 1;
    }
    // Height is known only after placing; the extra dot keeps a blank row under the last glyphs.
    PixelCanvas page(kPageDots, y + cellHeight + 1);
    for (const Placed& p : placed)
        page.blit(p.canvas, p.x, p.y);

    std::string fnt;
    fnt += "info face=\"" + std::string(style.name) + "\" size=" + std::to_string(kRows * dot) +
           " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1\n";
    // A rim pushes the ink down by one dot, so the baseline moves with it for both kinds of rim.
    // The scale values must equal the size of the enlarged page, as glyph positions are read
    // against them.
    fnt += "common lineHeight=" + std::to_string(lineHeight) +
           " base=" + std::to_string((kBaseline + rimOf(style)) * dot) +
           " scaleW=" + std::to_string(page.width() * dot) +
           " scaleH=" + std::to_string(page.height() * dot) + " pages=1 packed=0\n";
    fnt += "page id=0 file=\"" + std::string(image) + "\"\n";
    fnt += "chars count=" + std::to_string(placed.size()) + "\n";
    for (const Placed& p : placed) {
        // Fetched again because the advance needs the width without the rim, which the canvas no
        // longer tells.
        const Glyph g = glyph(p.c);
        // A blank has nothing to draw; letters keep one dot apart, the rims of outlined ones touching.
        const int width = p.c == ' ' ? 0 : p.canvas.width() * dot;
        // The space gets an empty rectangle but keeps its advance, so words stay apart.
        const int height = p.c == ' ' ? 0 : p.canvas.height() * dot;
        // For a letter 5 dots wide with 2-pixel dots, a plain style draws 10 pixels and advances
        // 12, and an outlined one draws 14 and advances 14. With the rim in the spacing it draws
        // 14 but advances 12, so neighbouring rims share a dot.
        fnt += "char id=" + std::to_string(static_cast<int>(p.c)) + " x=" + std::to_string(p.x * dot) +
               " y=" + std::to_string(p.y * dot) + " width=" + std::to_string(width) +
               " height=" + std::to_string(height) +
               " xoffset=0 yoffset=0 xadvance=" + std::to_string((g.width + 1 + rim) * dot) +
               " page=0 chnl=15\n";
    }
    fnt += "kernings count=" + std::to_string(kKerning.size()) + "\n";
    // The amount is negative, which moves the second letter closer by one dot: 2 pixels at density
    // 1 and 4 at density 2.
    for (std::string_view pair : kKerning)
        fnt += "kerning first=" + std::to_string(static_cast<int>(pair[0])) +
               " second=" + std::to_string(static_cast<int>(pair[1])) + " amount=" + std::to_string(-dot) +
               "\n";
    // Enlarging comes last, turning each dot into a square of dot by dot pixels and matching the
    // multiplied positions above.
    return {page.scaled(dot), fnt};
}

void BitmapFonts::write(BundleWriter& bundle) {
    for (const Style& style : kBitmapFontStyles) {
        const std::string image = std::string(style.name) + ".png";
        // Density 2 doubles every pixel measure and adds -hd to both file names. The page name
        // inside the descriptor is image, which carries no suffix at either density.
        for (const auto& [density, suffix] : {std::pair{1, ""}, std::pair{2, "-hd"}}) {
            const Font font = build(style, density, image);
            const std::string stem = std::string(style.name) + suffix;
            bundle.writePng(stem + ".png", font.page.image());
            bundle.writeText(stem + ".fnt", font.fnt);
        }
    }
}

} // namespace assetgen
