/*
 * Paints the story's newspaper front pages from a table of texts and picture kinds, and saves each
 * one as a PNG in two sizes. write() calls paint() for every number from 1 to kCount; paint() lays
 * down the paper, the masthead, the headline, the picture and the text column, mostly from top to
 * bottom. picture() draws on a separate canvas and copies the result into the page. Headlines and
 * sub-headlines that do not fit throw std::invalid_argument instead of being cut, so editing a
 * text can stop the generation.
 */
#include "tools/assetgen/draw/NewspaperArt.h"

#include "tools/assetgen/draw/PixelFont.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace {

using P = Palette;
using Point = PixelCanvas::Point;
using Picture = NewspaperArt::Picture;

// Newspaper n is entry n - 1, so the order also decides the file names and the printed edition
// number. Headlines break only at their '\n', into two lines at most; sub-headlines need no
// breaks, since wrap() splits them at spaces.
constexpr std::array<NewspaperArt::Page, NewspaperArt::kCount> kPages{{
    {"WAKELOOP LEAGUE\nIS BACK!", "THE FASTEST BOATS RETURN TO THE HARBOUR", Picture::Race},
    {"BOOM CRUISE\nRULES CLASS C", "THREE SEASONS UNBEATEN. WHO CAN STOP HIM?", Picture::Trophy},
    {"ROOKIES\nWANTED!", "LICENSE TESTS OPEN TO ALL PILOTS. BRING YOUR OWN BOAT!", Picture::Helmet},
    {"ROOKIE JOINS\nTHE RACES", "A NEW PILOT ON THE CLASS C STARTING LINE", Picture::StartLine},
    {"BOOM CRUISE\nBEATEN!", "A ROOKIE TAKES THE CLASS C CHAMPIONSHIP", Picture::Podium},
    {"ADMIRAL SUNK\nBY ROOKIE", "ACKBOOM LOSES CLASS B. 'NOT BY THE BOOK!'", Picture::Sinking},
    {"POSEIDOOM\nWASHED OUT", "THE ROOKIE CONQUERS THE WAVES OF CLASS A", Picture::Wave},
    {"ROOKIE REACHES\nCLASS S", "THOR PEDO, THE UNBEATEN CHAMPION, IS WAITING", Picture::Crown},
    {"OLD RIVALS\nRETURN", "BOOM CRUISE, ACKBOOM AND POSEIDOOM RACE IN CLASS S", Picture::Rivals},
}};

// The pages keep to these few tones of paper and ink, with red for the headline and small accents
// in the pictures.
constexpr Color kPaper = Color::hex(0xefe6cf);
constexpr Color kPaperShade = Color::hex(0xd4c8aa);
constexpr Color kNewspaperInk = Color::hex(0x2b2633);
constexpr Color kInkMid = Color::hex(0x6d6479);
constexpr Color kInkLight = Color::hex(0xb3aa9a);
constexpr Color kHeadlineRed = Color::hex(0xa82838);

constexpr int kMargin = 6;
// The picture covers columns 8 to 95 and its frame column 96, so the text column at 103 starts
// after six clear pixels.
constexpr int kPictureX = 8;
constexpr int kPictureY = 76;
constexpr int kPictureW = 88;
constexpr int kPictureH = 58;
constexpr int kColumnX = 103;
// Leaves kMargin + 2, that is 8 pixels, free on the right, as many as kPictureX leaves on the
// left.
constexpr int kColumnW = NewspaperArt::kWidth - kColumnX - kMargin - 2;

// Words into lines no wider than `width` at the scale; a word that cannot fit throws.
std::vector<std::string> wrap(std::string_view text, int width, int scale) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        // The last word has no space after it and runs to the end of the text.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string word(text.substr(start, end - start));
        // The line is measured as a whole with the new word added, so the space between words
        // counts towards the width.
        const std::string longer = line.empty() ? word : line + " " + word;
        if (PixelFont::measure(longer, scale) <= width) {
            line = longer;
        } else {
            // With nothing on the line yet, the word alone is too wide and no break can help.
            if (line.empty())
                throw std::invalid_argument("the word '" + word + "' is wider than its column");
            lines.push_back(line);
            line = word;
            // The word that opens a new line must be checked here, or the next round would store
            // it as a finished line although it is too wide.
            if (PixelFont::measure(line, scale) > width)
                throw std::invalid_argument("the word '" + word + "' is wider than its column");
        }
        // Skips a single space. Two spaces in a row give an empty word, which keeps the extra
        // space in the line.
        start = end + 1;
    }
    // Stores the last line, which no later word pushed out; an empty text yields no lines at all.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Does not check the width: a line wider than the page would start left of it, so callers measure
// any text that may vary. An odd pixel left over goes to the right.
void centred(PixelCanvas& art, int y, std::string_view line, Color c, int scale) {
    art.text((NewspaperArt::kWidth - PixelFont::measure(line, scale)) / 2, y, line, c, scale);
}

// A racing boat's side, bow to the right, its waterline at y.
void boat(PixelCanvas& art, int x, int y, int length, Color hull, Color cabin) {
    // All proportions follow from the length. For 26 the hull is 6 high, its bottom runs from x +
    // 2 to x + 21, and the windshield's top lies 11 above the waterline; leave that much room over
    // y.
    const int h = length / 4;
    const std::array<Point, 4> shape{
        {{x, y - h}, {x + length, y - h}, {x + length - length / 5, y}, {x + 2, y}}};
    art.fillPolygon(shape, hull);
    const std::array<Point, 4> screen{{{x + length / 3, y - h},
                                       {x + length / 2 + 2, y - h},
                                       {x + length / 2, y - h - h / 2 - 2},
                                       {x + length / 3, y - h - h / 2 - 2}}};
    art.fillPolygon(screen, cabin);
    art.hline(x + 1, x + length - 1, y - h, kNewspaperInk);
}

void waves(PixelCanvas& art, int x, int y, int w, int h) {
    art.fillRect(x, y, w, h, kInkLight);
    // Rows are 4 apart, so row / 4 grows by one each time and every other row shifts by 3 pixels:
    // with y = 38, row 40 starts at x and row 44 at x + 3. The last dash of a row can pass the
    // right edge by up to two pixels, which the picture's own canvas cuts off.
    for (int row = y + 2; row < y + h; row += 4)
        for (int col = x + (row / 4 % 2) * 3; col < x + w; col += 7)
            art.hline(col, col + 2, row, kInkMid);
}

// The cloth is 5 by 4 squares of two pixels, so it reaches 10 pixels to the right of the pole at
// x.
void flagNewspaper(PixelCanvas& art, int x, int y) {
    art.vline(x, y, y + 22, kNewspaperInk);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            art.fillRect(x + 1 + i * 2, y + j * 2, 2, 2, (i + j) % 2 ? kNewspaperInk : kPaper);
}

void trophy(PixelCanvas& art, int cx, int top) {
    art.fillEllipse(cx, top + 10, 12, 10, kInkMid);
    // The rectangle is as wide as the ellipse and covers its upper half, giving the cup straight
    // sides and a round bottom. The whole trophy takes 32 rows from top.
    art.fillRect(cx - 12, top, 25, 10, kInkMid);
    art.strokeEllipse(cx - 14, top + 7, 4, 5, kNewspaperInk);
    art.strokeEllipse(cx + 14, top + 7, 4, 5, kNewspaperInk);
    art.fillRect(cx - 2, top + 19, 5, 8, kNewspaperInk);
    art.fillRect(cx - 9, top + 27, 19, 5, kNewspaperInk);
    art.text(cx - 2, top + 5, "1", kPaper, 2);
    art.vline(cx - 8, top + 2, top + 12, kInkLight);
}

// The printed picture, on a canvas of its own so that nothing leaves its frame.
void picture(PixelCanvas& page, Picture kind) {
    // Coordinates below count from the picture's own corner, x and y being 0; the copy at the end
    // moves them to their place on the page.
    PixelCanvas art(kPictureW, kPictureH, kPaper);
    const int x = 0;
    const int y = 0;
    const int w = kPictureW;
    const int h = kPictureH;
    switch (kind) {
    case Picture::Race:
        waves(art, x, y + 38, w, h - 38);
        boat(art, x + 8, y + 40, 26, kNewspaperInk, kInkLight);
        boat(art, x + 40, y + 44, 32, kInkMid, kNewspaperInk);
        boat(art, x + 26, y + 38, 16, kInkMid, kInkLight);
        flagNewspaper(art, x + w - 14, y + 8);
        break;
    case Picture::Trophy:
        for (int i = 0; i < 8; ++i)
            art.line({x + w / 2, y + 24}, {x + i * 12, y}, kInkLight);
        // Drawn after the rays, so that the cup hides the point at (44, 24) where they meet.
        trophy(art, x + w / 2, y + 12);
        art.fillRect(x, y + h - 10, w, 10, kInkMid);
        break;
    case Picture::Helmet:
        art.fillEllipse(x + 34, y + 30, 18, 17, kInkMid);
        // The block squares off the lower front of the round helmet, so that it faces right like
        // the boats.
        art.fillRect(x + 34, y + 34, 20, 13, kInkMid);
        art.fillRect(x + 34, y + 22, 20, 9, kNewspaperInk);
        art.hline(x + 38, x + 50, y + 24, kInkLight);
        art.text(x + 62, y + 14, "?", kHeadlineRed, 4);
        art.fillRect(x, y + h - 8, w, 8, kInkLight);
        break;
    case Picture::StartLine:
        // The boats in a row behind the chequered gate, the lights above.
        waves(art, x, y + 40, w, h - 40);
        // Nine squares of three pixels alternate down columns 66 to 68, between the two posts at
        // 65 and 69.
        for (int j = 0; j < 9; ++j)
            art.fillRect(x + 66, y + 12 + j * 3, 3, 3, j % 2 ? kNewspaperInk : kPaper);
        art.vline(x + 65, y + 10, y + 40, kNewspaperInk);
        art.vline(x + 69, y + 10, y + 40, kNewspaperInk);
        // The bows end at columns 62 and 32, so both boats wait short of the gate's first post at
        // 65.
        boat(art, x + 36, y + 41, 26, kNewspaperInk, kInkLight);
        boat(art, x + 6, y + 41, 26, kInkMid, kNewspaperInk);
        art.fillRect(x + 10, y + 6, 40, 10, kNewspaperInk);
        for (int i = 0; i < 4; ++i)
            art.fillCircle(x + 15 + i * 10, y + 11, 3, i == 3 ? kPaper : kInkMid);
        break;
    case Picture::Podium:
        // Three steps, the winner's helmet on the highest.
        art.fillRect(x + 32, y + 28, 24, 30, kNewspaperInk);
        art.fillRect(x + 8, y + 38, 24, 20, kInkMid);
        art.fillRect(x + 56, y + 44, 24, 14, kInkMid);
        art.text(x + 42, y + 34, "1", kPaper, 2);
        art.text(x + 17, y + 42, "2", kPaper, 1);
        art.text(x + 66, y + 47, "3", kPaper, 1);
        art.fillEllipse(x + 44, y + 18, 9, 8, kInkMid);
        art.fillRect(x + 44, y + 19, 9, 7, kInkMid);
        art.fillRect(x + 44, y + 14, 10, 4, kNewspaperInk);
        // Confetti.
        for (int i = 0; i < 9; ++i)
            art.fillRect(x + 6 + i * 9, y + 3 + (i * 7) % 13, 2, 2, i % 2 ? kHeadlineRed : kInkMid);
        break;
    case Picture::Wave: {
        // A great curling wave, a crown tumbling down in front of its lip.
        waves(art, x, y + 44, w, h - 44);
        const std::array<Point, 15> wave{{{0, 57},
                                          {0, 44},
                                          {14, 36},
                                          {30, 22},
                                          {46, 12},
                                          {60, 8},
                                          {72, 12},
                                          {78, 20},
                                          {74, 26},
                                          {66, 22},
                                          {58, 22},
                                          {52, 28},
                                          {50, 38},
                                          {56, 50},
                                          {64, 57}}};
        // The outline climbs the wave's back to the crest at (60, 8), turns over the lip at (78,
        // 20) and comes back under it to (50, 38), which leaves the hollow open to the right.
        art.fillPolygon(wave, kInkMid);
        // The highlights follow the crest one row lower than its corner points, so they fall on
        // the wave and not on the paper.
        art.line({30, 23}, {46, 13}, kPaper);
        art.line({46, 13}, {60, 9}, kPaper);
        art.line({60, 9}, {71, 13}, kPaper);
        for (int i = 0; i < 4; ++i)
            art.fillRect(10 + i * 9, 40 - i * 5, 2, 2, kPaper);
        const std::array<Point, 7> crown{
            {{74, 40}, {74, 31}, {77, 35}, {80, 29}, {83, 35}, {86, 31}, {86, 40}}};
        art.fillPolygon(crown, kNewspaperInk);
        art.hline(74, 86, 38, kHeadlineRed);
        break;
    }
    case Picture::Sinking: {
        waves(art, x, y + 34, w, h - 34);
        // A boat going down nose first, with its bubbles.
        PixelCanvas tilted(40, 20);
        // The boat is drawn level first; at this length it covers columns 2 to 36 and rows 2 to
        // 16, so it fits the 40 x 20 canvas whole.
        boat(tilted, 2, 16, 34, kNewspaperInk, kInkLight);
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 40; ++i) {
                const Color c = tilted.at(i, j);
                // Each column drops by a third of its distance from the left: none at column 0, 12
                // pixels at the bow in column 36, which tips the nose down. Clear pixels are
                // skipped so that the sea stays visible around the hull.
                if (!c.transparent())
                    art.set(x + 22 + i, y + 14 + j + i / 3, c);
            }
        art.strokeCircle(x + 66, y + 24, 2, kNewspaperInk);
        art.strokeCircle(x + 72, y + 16, 3, kNewspaperInk);
        art.strokeCircle(x + 64, y + 8, 2, kNewspaperInk);
        break;
    }
    case Picture::Crown: {
        waves(art, x, y + 44, w, h - 44);
        // The boat spans columns 24 to 64 and the crown 30 to 58, both centred on column 44, the
        // middle of the picture.
        boat(art, x + 24, y + 46, 40, kNewspaperInk, kInkLight);
        const std::array<Point, 7> crown{{{x + 30, y + 30},
                                          {x + 30, y + 12},
                                          {x + 38, y + 22},
                                          {x + 44, y + 8},
                                          {x + 50, y + 22},
                                          {x + 58, y + 12},
                                          {x + 58, y + 30}}};
        art.fillPolygon(crown, kInkMid);
        art.hline(x + 30, x + 58, y + 30, kNewspaperInk);
        art.text(x + 40, y + 19, "S", kPaper, 1);
        break;
    }
    case Picture::Rivals:
        waves(art, x, y + 40, w, h - 40);
        // Three boats of equal length stand 28 pixels apart, their colours varied to tell
        // neighbours apart.
        boat(art, x + 4, y + 42, 24, kNewspaperInk, kInkLight);
        boat(art, x + 32, y + 42, 24, kInkMid, kNewspaperInk);
        boat(art, x + 60, y + 42, 24, kNewspaperInk, kInkMid);
        art.text(x + 12, y + 12, "VS", kHeadlineRed, 2);
        art.text(x + 50, y + 12, "VS", kHeadlineRed, 2);
        break;
    }
    page.blit(art, kPictureX, kPictureY);
    // The frame runs one pixel outside the picture and so covers none of it.
    page.strokeRect(kPictureX - 1, kPictureY - 1, w + 2, h + 2, kNewspaperInk);
}

} // namespace

// Entry 0 of the span is newspaper 1, while paint() counts from 1.
std::span<const NewspaperArt::Page> NewspaperArt::pages() {
    return kPages;
}

// Returns the page at its logical size, leaving the enlargement to the caller. Numbers outside 1
// to kCount throw before the table is read.
PixelCanvas NewspaperArt::paint(int number) {
    if (number < 1 || number > kCount)
        throw std::invalid_argument("no newspaper " + std::to_string(number));
    const Page& page = kPages[static_cast<std::size_t>(number - 1)];
    PixelCanvas art(kWidth, kHeight, kPaper);
    // The sheet's edge, a shade along its right and bottom, and a folded corner.
    art.fillRect(kWidth - 3, 2, 3, kHeight - 2, kPaperShade);
    art.fillRect(2, kHeight - 3, kWidth - 2, 3, kPaperShade);
    art.strokeRect(0, 0, kWidth, kHeight, kNewspaperInk);
    // The triangle is the folded flap below the diagonal. It goes over the border, and the fold
    // line is drawn last to mark its edge.
    const std::array<Point, 3> corner{{{kWidth - 12, 0}, {kWidth - 1, 11}, {kWidth - 12, 11}}};
    art.fillPolygon(corner, kPaperShade);
    art.line({kWidth - 12, 0}, {kWidth - 1, 11}, kInkMid);

    // The masthead's rows are fixed and end with the double rule at 33 and 35; the headline starts
    // at 40 and has to end above the picture's frame at row 75.
    centred(art, 5, "THE DAILY WAKE", kNewspaperInk, 2);
    art.hline(kMargin, kWidth - kMargin - 1, 21, kNewspaperInk);
    centred(art, 24, "SEASON 1 - EDITION " + std::to_string(number) + " - 1 COIN", kInkMid, 1);
    art.hline(kMargin, kWidth - kMargin - 1, 33, kNewspaperInk);
    art.hline(kMargin, kWidth - kMargin - 1, 35, kNewspaperInk);

    std::vector<std::string> headline;
    std::size_t start = 0;
    // The end of the text moves start to size + 1, which ends the loop. "BOOM CRUISE\nBEATEN!" has
    // 19 characters: the first line ends at 11, the second starts at 12, and start then becomes
    // 20. A trailing '\n' would count as an extra, empty line.
    while (start <= page.headline.size()) {
        std::size_t end = page.headline.find('\n', start);
        if (end == std::string_view::npos)
            end = page.headline.size();
        headline.emplace_back(page.headline.substr(start, end - start));
        start = end + 1;
    }
    if (headline.size() > 2)
        throw std::invalid_argument("newspaper " + std::to_string(number) +
                                    ": a headline has two lines at most");
    for (std::size_t i = 0; i < headline.size(); ++i) {
        // Checked here because centred() would place an overlong line without complaint.
        if (PixelFont::measure(headline[i], 2) > kWidth - 2 * kMargin)
            throw std::invalid_argument("newspaper " + std::to_string(number) + ": '" + headline[i] +
                                        "' is wider than the page");
        centred(art, 40 + static_cast<int>(i) * PixelFont::lineHeight(2), headline[i], kHeadlineRed, 2);
    }

    picture(art, page.picture);
    // The column starts level with the picture's top, and wrap() itself throws if a single word is
    // too wide for it.
    const std::vector<std::string> sub = wrap(page.subline, kColumnW, 1);
    int y = kPictureY;
    for (const std::string& line : sub) {
        art.text(kColumnX, y, line, kNewspaperInk, 1);
        y += PixelFont::lineHeight(1);
    }
    y += 2;
    // The text and its two-pixel gap may reach row 126 at most, which still leaves room for two
    // grey lines, at 126 and 130.
    if (y > kPictureY + kPictureH - 8)
        throw std::invalid_argument("newspaper " + std::to_string(number) + ": the sub-headline is too long");
    // The column's small print: grey lines of uneven length.
    for (int row = 0; y + 1 < kPictureY + kPictureH; ++row, y += 4) {
        const int lengths[] = {kColumnW, kColumnW - 6, kColumnW - 2, kColumnW - 11, kColumnW};
        art.hline(kColumnX, kColumnX + lengths[(row + number) % 5] - 1, y, kInkLight);
    }
    return art;
}

// Each page is painted once and enlarged twice from that, so both files show the same picture. If
// a page throws, those before it have already been handed to the bundle.
void NewspaperArt::write(BundleWriter& bundle) {
    for (int number = 1; number <= kCount; ++number) {
        const PixelCanvas art = paint(number);
        const std::string stem = "newspapers_story_" + std::to_string(number);
        bundle.writePng(stem + ".png", art.scaled(2).image());
        bundle.writePng(stem + "-hd.png", art.scaled(4).image());
    }
}

} // namespace assetgen
