/*
 * Holds a bitmap font as constant tables and works out the size of text set in it. The glyph
 * pictures are packed into rows of bits during compilation, so nothing has to be loaded or set up
 * before use. Character queries share one search that treats lower case as upper case. An unknown
 * character gets a hollow box in place of a glyph, and the box counts towards the measured width
 * too. Widths and heights are multiplied by the scale at the end, and a newline starts a new line
 * in both.
 */
#include "tools/assetgen/PixelFont.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace assetgen {

namespace {

// Pairs a character with its packed picture; the character is the search key, so a letter has to
// be stored in upper case.
struct Entry {
    char c;
    PixelFont::Glyph glyph;
};

// Glyphs are written out as pictures ('#' ink, '.' blank) and packed at compile time; a ragged or oversized
// picture fails the build instead of drawing garbage.
consteval Entry make(char c, std::initializer_list<std::string_view> picture) {
    if (picture.size() != PixelFont::kHeight)
        throw std::logic_error("glyph must have kHeight rows");
    Entry e{c, {}};
    // The row count has been checked by now, so there is a first row to take the width from, and
    // the other rows must match it.
    e.glyph.width = static_cast<int>(picture.begin()->size());
    if (e.glyph.width < 1 || e.glyph.width > PixelFont::kMaxWidth)
        throw std::logic_error("glyph too wide");
    std::size_t y = 0;
    for (std::string_view row : picture) {
        if (static_cast<int>(row.size()) != e.glyph.width)
            throw std::logic_error("ragged glyph");
        // The leftmost pixel ends in the highest used bit: ".###." becomes 01110, or 14, and
        // "#...#" becomes 10001, or 17. Narrow rows sit at the low end, ".#." being 2, so the bits
        // can only be read together with the width. A row has eight bits to fill; a wider picture
        // would lose its left pixels.
        std::uint8_t bits = 0;
        for (char px : row) {
            if (px != '#' && px != '.')
                throw std::logic_error("glyph pixels are '#' or '.'");
            bits = static_cast<std::uint8_t>((bits << 1) | (px == '#' ? 1 : 0));
        }
        e.glyph.rows[y++] = bits;
    }
    return e;
}

// The array counts its own entries. Widths differ from glyph to glyph, from 1 for '.' to 5 for
// most letters. The search stops at the first match, so a second entry for the same character
// would never be used.
constexpr std::array kGlyphs{
    make(' ', {"...", "...", "...", "...", "...", "...", "..."}),
    make('A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}),
    make('B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}),
    make('C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}),
    make('D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}),
    make('E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}),
    make('F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}),
    make('G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}),
    make('H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}),
    make('I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}),
    make('J', {"....#", "....#", "....#", "....#", "#...#", "#...#", ".###."}),
    make('K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}),
    make('L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}),
    make('M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}),
    make('N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}),
    make('O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}),
    make('P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}),
    make('Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}),
    make('R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}),
    make('S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}),
    make('T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}),
    make('U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}),
    make('V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}),
    make('W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}),
    make('X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}),
    make('Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}),
    make('Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}),
    make('0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}),
    make('1', {".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"}),
    make('2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}),
    make('3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}),
    make('4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}),
    make('5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}),
    make('6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}),
    make('7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}),
    make('8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}),
    make('9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}),
    make('.', {".", ".", ".", ".", ".", ".", "#"}),
    make(',', {"..", "..", "..", "..", "..", ".#", "#."}),
    make('!', {"#", "#", "#", "#", "#", ".", "#"}),
    make('?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}),
    make(':', {".", ".", "#", ".", ".", "#", "."}),
    make(';', {"..", "..", ".#", "..", "..", ".#", "#."}),
    make('\'', {"#", "#", ".", ".", ".", ".", "."}),
    make('"', {"#.#", "#.#", "...", "...", "...", "...", "..."}),
    make('-', {"....", "....", "....", "####", "....", "....", "...."}),
    make('+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}),
    make('=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}),
    make('*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}),
    make('/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}),
    make('(', {"..#", ".#.", "#..", "#..", "#..", ".#.", "..#"}),
    make(')', {"#..", ".#.", "..#", "..#", "..#", ".#.", "#.."}),
    make('[', {"###", "#..", "#..", "#..", "#..", "#..", "###"}),
    make(']', {"###", "..#", "..#", "..#", "..#", "..#", "###"}),
    make('<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}),
    make('>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}),
    make('_', {".....", ".....", ".....", ".....", ".....", ".....", "#####"}),
    make('%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}),
    make('#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}),
    make('&', {".##..", "#..#.", "#.#..", ".#...", "#.#.#", "#..#.", ".##.#"}),
    make('@', {".###.", "#...#", "#.###", "#.#.#", "#.###", "#....", ".###."}),
    make('$', {"..#..", ".####", "#.#..", ".###.", "..#.#", "####.", "..#.."}),
};

// Kept out of the table so that the search cannot find it and has() stays false for characters
// without a picture of their own.
constexpr Entry kMissing = make('\0', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"});

// Kept next to the table; the tests check one against the other.
constexpr std::string_view kCharacters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!?:;'\"-+=*/()[]<>_%#&@$";

// Changes only a to z, so 'g' becomes 'G' while digits, punctuation and bytes outside ASCII pass
// through as they are.
char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns null for an unknown character. Otherwise the pointer leads into the constant table, so
// it stays valid and nobody has to free it.
const Entry* lookup(char c) {
    c = fold(c);
    const auto it = std::find_if(kGlyphs.begin(), kGlyphs.end(), [c](const Entry& e) { return e.c == c; });
    return it == kGlyphs.end() ? nullptr : &*it;
}

} // namespace

// True for lower-case letters as well, through the folding, but false for a newline, which has no
// glyph.
bool PixelFont::has(char c) {
    return lookup(c) != nullptr;
}

// Gives a usable glyph for any character; a caller that must tell the box from a real glyph asks
// has() first.
PixelFont::Glyph PixelFont::glyph(char c) {
    const Entry* e = lookup(c);
    return e ? e->glyph : kMissing.glyph;
}

// Lists letters in upper case only, although lower case is accepted everywhere else.
std::string_view PixelFont::characters() {
    return kCharacters;
}

int PixelFont::measure(std::string_view text, int scale) {
    int widest = 0;
    int line = 0;
    bool first = true;
    for (char c : text) {
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            first = true;
            continue;
        }
        line += (first ? 0 : kSpacing) + glyph(c).width;
        first = false;
    }
    // The last line has no newline to close it, so it is compared here. Empty text gives 0.
    return std::max(widest, line) * scale;
}

int PixelFont::blockHeight(std::string_view text, int scale) {
    // Without this, empty text would count as one line below.
    if (text.empty())
        return 0;
    const auto lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // The gap belongs between lines, so the one after the last is taken off: two lines make 14 +
    // kLineGap before scaling. A trailing newline counts as one more line.
    return (lines * (kHeight + kLineGap) - kLineGap) * scale;
}

} // namespace assetgen
