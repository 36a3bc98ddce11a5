/*
 * Keeps the fixed tables of leaderboards and achievements and writes them to the bundle as a
 * property list. The same tables serve callers through leaderboards() and achievements(), so what
 * a caller reads and what is written cannot differ. A row's position carries meaning, since the
 * lap boards stand in order of track type and the achievements in order of the game's types.
 * Inserting or moving a row therefore shifts the meaning of those after it. The array sizes follow
 * from the rows, so no count needs updating.
 */
#include "tools/assetgen/GameCenterCatalogue.h"

#include "tools/assetgen/PlistValue.h"
#include "tools/assetgen/PlistWriter.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

// The lap boards by track type 0 to 15, then the totals.
constexpr std::array kLeaderboards{
    GameCenterCatalogue::Leaderboard{"grp.BestLapMighty", "Best lap: Mighty River", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapRiver", "Best lap: River", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapSunsetA", "Best lap: Sunset A", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapBigWaves", "Best lap: Big Waves", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapSunsetB", "Best lap: Sunset B", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapLostVegas", "Best lap: Lost Vegas", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapFuzzy", "Best lap: Fuzzy", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapBadRocks", "Best lap: Bad Rocks", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapAbysses", "Best lap: Abysses", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapRazor", "Best lap: Razor", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapMountain", "Best lap: Mountain", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapEmerald", "Best lap: Emerald", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapArctic", "Best lap: Arctic", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapStorm", "Best lap: Storm", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapPyramids", "Best lap: Pyramids", true},
    GameCenterCatalogue::Leaderboard{"grp.BestLapMonuments", "Best lap: Monuments", true},
    GameCenterCatalogue::Leaderboard{"grp.OpponentsDestroyed", "Opponents destroyed", false},
    GameCenterCatalogue::Leaderboard{"grp.TotalRaces", "Races run", false},
    GameCenterCatalogue::Leaderboard{"grp.SilverTrophies", "Silver trophies", false},
    GameCenterCatalogue::Leaderboard{"grp.GoldTrophies", "Gold trophies", false},
};

// In the order of the game's achievement types.
constexpr std::array kAchievements{
    GameCenterCatalogue::Achievement{"grp.GoldTrophies10", "10 gold trophies"},
    GameCenterCatalogue::Achievement{"grp.GoldTrophies25", "25 gold trophies"},
    GameCenterCatalogue::Achievement{"grp.GoldTrophies50", "50 gold trophies"},
    GameCenterCatalogue::Achievement{"grp.GoldTrophies75", "75 gold trophies"},
    GameCenterCatalogue::Achievement{"grp.GoldTrophies99", "99 gold trophies"},
    GameCenterCatalogue::Achievement{"grp.Races25", "25 races"},
    GameCenterCatalogue::Achievement{"grp.Races50", "50 races"},
    GameCenterCatalogue::Achievement{"grp.Races100", "100 races"},
    GameCenterCatalogue::Achievement{"grp.Races250", "250 races"},
    GameCenterCatalogue::Achievement{"grp.Races500", "500 races"},
    GameCenterCatalogue::Achievement{"grp.Kill25", "25 opponents destroyed"},
    GameCenterCatalogue::Achievement{"grp.Kill50", "50 opponents destroyed"},
    GameCenterCatalogue::Achievement{"grp.Kill100", "100 opponents destroyed"},
    GameCenterCatalogue::Achievement{"grp.Kill250", "250 opponents destroyed"},
    GameCenterCatalogue::Achievement{"grp.Kill500", "500 opponents destroyed"},
    GameCenterCatalogue::Achievement{"grp.Boats5", "5 boats owned"},
    GameCenterCatalogue::Achievement{"grp.Boats10", "10 boats owned"},
    GameCenterCatalogue::Achievement{"grp.Boats20", "20 boats owned"},
    GameCenterCatalogue::Achievement{"grp.Boats30", "30 boats owned"},
    GameCenterCatalogue::Achievement{"grp.Boats40", "40 boats owned"},
    GameCenterCatalogue::Achievement{"grp.LicenseC", "Class C licence"},
    GameCenterCatalogue::Achievement{"grp.LicenseB", "Class B licence"},
    GameCenterCatalogue::Achievement{"grp.LicenseA", "Class A licence"},
    GameCenterCatalogue::Achievement{"grp.LicenseS", "Class S licence"},
    GameCenterCatalogue::Achievement{"grp.MaxUpgrades", "A boat fully upgraded"},
    GameCenterCatalogue::Achievement{"grp.AllGoldC", "All gold in class C"},
    GameCenterCatalogue::Achievement{"grp.AllGoldB", "All gold in class B"},
    GameCenterCatalogue::Achievement{"grp.AllGoldA", "All gold in class A"},
    GameCenterCatalogue::Achievement{"grp.AllGoldS", "All gold in class S"},
    GameCenterCatalogue::Achievement{"grp.AllSilverC", "All silver in class C"},
    GameCenterCatalogue::Achievement{"grp.AllSilverB", "All silver in class B"},
    GameCenterCatalogue::Achievement{"grp.AllSilverA", "All silver in class A"},
    GameCenterCatalogue::Achievement{"grp.AllSilverS", "All silver in class S"},
    GameCenterCatalogue::Achievement{"grp.Blast4", "4 blasts in one race"},
    GameCenterCatalogue::Achievement{"grp.Blast8", "8 blasts in one race"},
    GameCenterCatalogue::Achievement{"grp.Killed5", "Sunk 5 times in one race"},
    GameCenterCatalogue::Achievement{"grp.NoShooting", "No shot fired"},
    GameCenterCatalogue::Achievement{"grp.Speedy", "Two speed boosts"},
    GameCenterCatalogue::Achievement{"grp.SuperPower", "Five power-ups"},
};

} // namespace

// The view covers a constant table that lives as long as the program, so callers may keep it.
// There are 20 rows: indexes 0 to 15 are the lap boards, so track type 2 is "Sunset A", and 16 to
// 19 are the totals.
std::span<const GameCenterCatalogue::Leaderboard> GameCenterCatalogue::leaderboards() {
    return kLeaderboards;
}

// Covers all 39 rows without copying. The index is the achievement type, counted from 0: 0 is 10
// gold trophies and 5 is 25 races.
std::span<const GameCenterCatalogue::Achievement> GameCenterCatalogue::achievements() {
    return kAchievements;
}

// Builds the whole tree in memory first and passes it on in a single write at the end. Both lists
// keep the order of their tables, so positions in the written arrays equal the indexes of the two
// views.
void GameCenterCatalogue::write(BundleWriter& bundle) {
    PlistValue root;
    // set() hands back the stored array, so the appends below fill the one inside root. The boards
    // are finished before the second key is added, so this reference is not needed after root
    // changes again.
    PlistValue& boards = root.set("leaderboards", PlistValue::array());
    for (const Leaderboard& board : kLeaderboards) {
        // The entry is filled in place after being appended, and used only until the next append.
        PlistValue& entry = boards.append(PlistValue::dict());
        // The table's text is turned into a std::string here, as setString() is given strings
        // throughout.
        entry.setString("identifier", std::string(board.identifier));
        entry.setString("title", std::string(board.title));
        // Lap boards rank the shortest time first and so go up; the four totals rank the largest
        // number first. A new board of times needs true in its row, one of counts false.
        entry.setString("order", board.ascending ? "ascending" : "descending");
    }
    PlistValue& achievements = root.set("achievements", PlistValue::array());
    for (const Achievement& achievement : kAchievements) {
        // Achievements carry just an identifier and a title; they have no ranking, hence no
        // "order" key.
        PlistValue& entry = achievements.append(PlistValue::dict());
        entry.setString("identifier", std::string(achievement.identifier));
        entry.setString("title", std::string(achievement.title));
    }
    // Comes last because the text is made from root as it stands at this moment; entries added
    // later would not be in it.
    bundle.writeText("gamecenter-catalogue.plist", PlistWriter::write(root));
}

} // namespace assetgen
