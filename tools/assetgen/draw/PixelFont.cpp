/*
 * Turns characters into small bitmap glyphs and works out how much room a text takes in them. The
 * glyphs are spelled out as ink pictures and packed at compile time into one constant table.
 * lookup() folds the case and searches that table; has() and glyph() both rest on it, so they
 * agree on which characters have a glyph. measure() adds up the widths glyph() reports, while
 * blockHeight() needs just the line count. Nothing here is mutable, so calls may come in any
 * order.
 */
#include "tools/assetgen/draw/PixelFont.h"

#include "tools/assetgen/draw/GlyphPicture.h"

#include <algorithm>
#include <initializer_list>

namespace assetgen {

namespace {

// One table row: the character in the form lookup() compares after folding, and its packed bitmap.
struct PixelFontEntry {
    char c;
    PixelFont::Glyph glyph;
};

// consteval makes the compiler do the packing, so the pictures cost no work at run time. The
// strings run top to bottom, with '#' for ink. By the bit rule of Glyph::ink(), a row "#...#" in a
// 5-wide glyph is binary 10001: column 0 is bit 4 and column 4 is bit 0.
consteval PixelFontEntry makePixelFontEntry(char c, std::initializer_list<std::string_view> picture) {
    return {c, packGlyph<PixelFont::Glyph>(picture, PixelFont::kMaxWidth)};
}

// The order of entries doesn't matter to lookup(), but it takes the first match, so a second entry
// for the same character would never be reached. Letters must be entered in upper case: the
// argument is folded before the search, so a lowercase entry could not be found. A new character
// has to be added to kCharacters as well.
constexpr std::array kPixelFontGlyphs{
    makePixelFontEntry(' ', {"...", "...", "...", "...", "...", "...", "..."}),
    makePixelFontEntry('A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}),
    makePixelFontEntry('B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}),
    makePixelFontEntry('C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}),
    makePixelFontEntry('D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}),
    makePixelFontEntry('E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}),
    makePixelFontEntry('F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}),
    makePixelFontEntry('G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}),
    makePixelFontEntry('H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}),
    makePixelFontEntry('I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}),
    makePixelFontEntry('J', {"....#", "....#", "....#", "....#", "#...#", "#...#", ".###."}),
    makePixelFontEntry('K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}),
    makePixelFontEntry('L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}),
    makePixelFontEntry('M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}),
    makePixelFontEntry('N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}),
    makePixelFontEntry('O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}),
    makePixelFontEntry('P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}),
    makePixelFontEntry('Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}),
    makePixelFontEntry('R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}),
    makePixelFontEntry('S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}),
    makePixelFontEntry('T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}),
    makePixelFontEntry('U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}),
    makePixelFontEntry('V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}),
    makePixelFontEntry('W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}),
    makePixelFontEntry('X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}),
    makePixelFontEntry('Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}),
    makePixelFontEntry('Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}),
    makePixelFontEntry('0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}),
    makePixelFontEntry('1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}),
    makePixelFontEntry('2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}),
    makePixelFontEntry('3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}),
    makePixelFontEntry('4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}),
    makePixelFontEntry('5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}),
    makePixelFontEntry('6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}),
    makePixelFontEntry('7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}),
    makePixelFontEntry('8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}),
    makePixelFontEntry('9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}),
    makePixelFontEntry('.', {".", ".", ".", ".", ".", ".", "#"}),
    makePixelFontEntry(',', {"..", "..", "..", "..", "..", ".#", "#."}),
    makePixelFontEntry('!', {"#", "#", "#", "#", "#", ".", "#"}),
    makePixelFontEntry('?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}),
    makePixelFontEntry(':', {".", ".", "#", ".", ".", "#", "."}),
    makePixelFontEntry(';', {"..", "..", ".#", "..", "..", ".#", "#."}),
    makePixelFontEntry('\'', {"#", "#", ".", ".", ".", ".", "."}),
    makePixelFontEntry('"', {"#.#", "#.#", "...", "...", "...", "...", "..."}),
    makePixelFontEntry('-', {"....", "....", "....", "####", "....", "....", "...."}),
    makePixelFontEntry('+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}),
    makePixelFontEntry('=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}),
    makePixelFontEntry('*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}),
    makePixelFontEntry('/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}),
    makePixelFontEntry('(', {"..#", ".#.", "#..", "#..", "#..", ".#.", "..#"}),
    makePixelFontEntry(')', {"#..", ".#.", "..#", "..#", "..#", ".#.", "#.."}),
    makePixelFontEntry('[', {"###", "#..", "#..", "#..", "#..", "#..", "###"}),
    makePixelFontEntry(']', {"###", "..#", "..#", "..#", "..#", "..#", "###"}),
    makePixelFontEntry('<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}),
    makePixelFontEntry('>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}),
    makePixelFontEntry('_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}),
    makePixelFontEntry('%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}),
    makePixelFontEntry('#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}),
    makePixelFontEntry('&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}),
    makePixelFontEntry('@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}),
    makePixelFontEntry('$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}),
};

// Kept outside the table so that has() stays false for characters drawn with this box. The '\0' is
// a filler that lookup() never compares.
constexpr PixelFontEntry kMissing =
    makePixelFontEntry('\0', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"});

// Kept next to the table; the tests check one against the other.
constexpr std::string_view kCharacters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?:;'\"-+=*/()[]<>_%#&@$";

// A plain ASCII range test, so the result doesn't depend on the locale. 'g' gives 103 - 97 + 65 =
// 71, which is 'G'; characters outside a to z pass through unchanged.
char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Linear search, repeated for each character asked for. The pointer leads into the constant table,
// so it stays valid for the whole run; null means there is no glyph.
const PixelFontEntry* lookup(char c) {
    c = fold(c);
    const auto it = std::find_if(kPixelFontGlyphs.begin(), kPixelFontGlyphs.end(),
                                 [c](const PixelFontEntry& e) { return e.c == c; });
    return it == kPixelFontGlyphs.end() ? nullptr : &*it;
}

} // namespace

bool PixelFont::has(char c) {
    return lookup(c) != nullptr;
}

// Never fails: an unknown character gets the box, which has a width like any other glyph, so
// measure() makes room for it too.
PixelFont::Glyph PixelFont::glyph(char c) {
    const PixelFontEntry* e = lookup(c);
    return e ? e->glyph : kMissing.glyph;
}

std::string_view PixelFont::characters() {
    return kCharacters;
}

// Walks the text byte by byte, so a UTF-8 character of several bytes counts as one box per byte.
// Empty text measures 0.
int PixelFont::measure(std::string_view text, int scale) {
    int widest = 0;
    int line = 0;
    bool first = true;
    for (char c : text) {
        // Must come before glyph(): '\n' has no table entry and would otherwise be counted as a
        // box.
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            first = true;
            continue;
        }
        // The gap is added before a glyph rather than after it, which leaves none at the end of a
        // line. "AI" is 5 + 1 + 3 = 9 columns, or 18 at scale 2.
        line += (first ? 0 : kSpacing) + glyph(c).width;
        first = false;
    }
    // The last line has no '\n' to close it, so it is compared here.
    return std::max(widest, line) * scale;
}

int PixelFont::blockHeight(std::string_view text, int scale) {
    // Without this test, empty text would count as one line and be 7 rows high.
    if (text.empty())
        return 0;
    const auto lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // Each line brings its gap and the last gap is taken off again: two lines give 2 * 9 - 2 = 16
    // rows. A trailing '\n' counts as a further, blank line.
    return (lines * (kHeight + kLineGap) - kLineGap) * scale;
}

} // namespace assetgen
