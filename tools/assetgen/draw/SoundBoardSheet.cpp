/*
 * Draws the keys of a sound board, one plain and one lit picture for each sound, each tune and the
 * stop key, plus the heading, and packs them into one sheet. The write method walks the ids, looks
 * up each name, picks a colour group and has button paint both states. Frame names are built from
 * the id and not from the label, so two sounds may carry the same label.
 */
#include "tools/assetgen/draw/SoundBoardSheet.h"

#include "tools/assetgen/draw/Palette.h"
#include "tools/assetgen/draw/PixelFont.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

using P = Palette;

// The position is the sound id, so inserting or removing a name renumbers all that follow. A "-"
// marks an id that write paints in the kNoneTint colours.
constexpr std::array<std::string_view, SoundBoardSheet::kSounds> kSoundNames = {
    "ACCEL",    "ACCEL C",  "ACCEL D",  "ACCEL E",  "-",        "CRASH 1", "CRASH 2",  "EXPLODE",  "HEAVY 1",
    "HEAVY 2",  "LIGHT 1A", "LIGHT 1B", "HIT 2",    "MACHINE",  "GATLING", "POWER 1A", "POWER 3",  "ROCKET",
    "SPLASH",   "PIEW",     "WEAPONX1", "WEAPONX2", "PLASMA",   "STUNNER", "CROWD",    "COIN",     "COINROLL",
    "TRIGGER",  "LASER",    "LIGHTS",   "PIEW",     "TEXTROLL", "THUNDER", "-",        "ACCEPT 1", "CANCEL",
    "ACCEPT 2", "ACCEPT 3", "SWIPE",    "SWIPE 2",  "VICTORY",  "1ST",     "2ND",      "3RD",      "CHAMPION",
    "NEWS",     "-",        "JUMP",     "REPAIR",   "BOOST",    "STUN",    "SHIELD",
};

// Indexed by tune number from 0, which differs from the number in the label: tune 2 reads "TUNE
// 4".
constexpr std::array<std::string_view, SoundBoardSheet::kTunes> kTuneNames = {
    "INTRO", "TUNE 1", "TUNE 4", "TUNE 5", "TUNE 6", "TUNE 7", "TUNE 10", "TUNE 11",
};

// Engine sounds, race effects, menu jingles, boat systems, then music, nothing and the stop.
struct Tint {
    Color body;
    Color light;
    Color dark;
};
// Entries 0 to 3 are the sound groups chosen in write; the constants below name the other three.
// Reordering the table means changing both.
constexpr std::array<Tint, 7> kTints = {{
    {Color::hex(0xd9802e), Color::hex(0xf5a25d), Color::hex(0x8c4a1f)},
    {Color::hex(0xb8283a), Color::hex(0xe8766a), Color::hex(0x6e1730)},
    {Color::hex(0x2e8a4e), Color::hex(0x6cc46a), Color::hex(0x1b4f3a)},
    {Color::hex(0x2a7fa0), Color::hex(0x79b8cf), Color::hex(0x184a6a)},
    {Color::hex(0x6a3f8a), Color::hex(0xa474c0), Color::hex(0x3e2557)},
    {Color::hex(0x4a4458), Color::hex(0x6a6478), Color::hex(0x2c2838)},
    {Color::hex(0x3a3350), Color::hex(0x5a4d6e), Color::hex(0x221c30)},
}};

constexpr int kMusicTint = 4, kNoneTint = 5, kStopTint = 6;

} // namespace

// An id outside the table gives an empty name instead of reading past the array; tuneName does the
// same.
std::string_view SoundBoardSheet::soundName(int soundId) {
    return soundId >= 0 && soundId < kSounds ? kSoundNames[static_cast<std::size_t>(soundId)] : "";
}

std::string_view SoundBoardSheet::tuneName(int tune) {
    return tune >= 0 && tune < kTunes ? kTuneNames[static_cast<std::size_t>(tune)] : "";
}

// The group indexes kTints unchecked, so it must be 0 to 6. A lit key swaps the group's body and
// edge colours for shared glowing ones and its name for dark ink; only the title keeps a colour of
// its group.
PixelCanvas SoundBoardSheet::button(std::string_view title, std::string_view name, int group, bool lit) {
    const Tint& tint = kTints[static_cast<std::size_t>(group)];
    PixelCanvas b(kWidth, kHeight, lit ? P::kSunGlow : tint.body);
    // A raised key: light top and left edges, dark bottom and right, in a dark outline.
    b.hline(1, kWidth - 2, 1, lit ? P::kSunCore : tint.light);
    b.vline(1, 1, kHeight - 2, lit ? P::kSunCore : tint.light);
    b.hline(1, kWidth - 2, kHeight - 2, lit ? P::kSkyAmber : tint.dark);
    b.vline(kWidth - 2, 1, kHeight - 2, lit ? P::kSkyAmber : tint.dark);
    b.strokeRect(0, 0, kWidth, kHeight, P::kOutline);
    const Color ink = lit ? P::kOutline : P::kFoam;
    b.text(4, 4, title, lit ? tint.dark : tint.light.withAlpha(255));
    b.text(4, 16, name, ink);
    return b;
}

PixelCanvas SoundBoardSheet::title() {
    constexpr std::string_view text = "SOUND BOARD";
    const int width = PixelFont::measure(text, 2);
    // The 2 extra pixels each way make room for the shadow, which is offset by (2, 2) and drawn
    // first so that the gold letters lie over it. The scale given to measure must match the one
    // given to text.
    PixelCanvas t(width + 2, PixelFont::kHeight * 2 + 2);
    t.text(2, 2, text, P::kOutline, 2);
    t.text(0, 0, text, P::kSkyGold, 2);
    return t;
}

void SoundBoardSheet::write(BundleWriter& bundle) {
    SpriteSheetPacker sheet("sheets/soundboard", 512);
    for (int id = 0; id < kSounds; ++id) {
        const std::string title = std::to_string(id);
        const std::string_view name = soundName(id);
        // The "-" test comes first because the unused ids 4, 33 and 46 lie inside the ranges. Id
        // 33 gets kNoneTint, 34 falls in group 2, and 47 upwards in group 3.
        const int group = name == "-" ? kNoneTint : id <= 4 ? 0 : id <= 33 ? 1 : id <= 46 ? 2 : 3;
        const std::string base = "sound_" + std::to_string(id);
        sheet.add(base + ".png", button(title, name, group, false));
        sheet.add(base + "_lit.png", button(title, name, group, true));
    }
    for (int tune = 0; tune < kTunes; ++tune) {
        const std::string base = "tune_" + std::to_string(tune);
        sheet.add(base + ".png", button("MUSIC", tuneName(tune), kMusicTint, false));
        sheet.add(base + "_lit.png", button("MUSIC", tuneName(tune), kMusicTint, true));
    }
    sheet.add("title.png", title());
    sheet.add("stop.png", button("MUSIC", "STOP", kStopTint, false));
    sheet.add("stop_lit.png", button("MUSIC", "STOP", kStopTint, true));
    sheet.write(bundle);
}

} // namespace assetgen
