/*
 * Holds the game's leaderboards and achievements as two constant tables and writes them to the
 * bundle as one property list. Writing walks each table in order and turns every row into a
 * dictionary inside an array, so the file keeps the order of the rows. Achievement titles are
 * copied as they stand, while board titles go through a function that builds those of the lap
 * boards from the track's name. The tables are also handed out as read-only views, so other code
 * can work from the same rows as the file.
 */
#include "tools/assetgen/draw/GameCenterCatalogue.h"

#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

#include "race/surface/TrackData.h"

#include <array>
#include <string>

namespace assetgen {

namespace {

// The lap boards by track type 0 to 15, titled with the track's name as the menus show it, then the totals.
constexpr std::array kLeaderboards{
    GameCenterCatalogue::Leaderboard{"grp.BestLapMighty", {}, true, 0},
    GameCenterCatalogue::Leaderboard{"grp.BestLapRiver", {}, true, 1},
    GameCenterCatalogue::Leaderboard{"grp.BestLapSunsetA", {}, true, 2},
    GameCenterCatalogue::Leaderboard{"grp.BestLapBigWaves", {}, true, 3},
    GameCenterCatalogue::Leaderboard{"grp.BestLapSunsetB", {}, true, 4},
    GameCenterCatalogue::Leaderboard{"grp.BestLapLostVegas", {}, true, 5},
    GameCenterCatalogue::Leaderboard{"grp.BestLapFuzzy", {}, true, 6},
    GameCenterCatalogue::Leaderboard{"grp.BestLapBadRocks", {}, true, 7},
    GameCenterCatalogue::Leaderboard{"grp.BestLapAbysses", {}, true, 8},
    GameCenterCatalogue::Leaderboard{"grp.BestLapRazor", {}, true, 9},
    GameCenterCatalogue::Leaderboard{"grp.BestLapMountain", {}, true, 10},
    GameCenterCatalogue::Leaderboard{"grp.BestLapEmerald", {}, true, 11},
    GameCenterCatalogue::Leaderboard{"grp.BestLapArctic", {}, true, 12},
    GameCenterCatalogue::Leaderboard{"grp.BestLapStorm", {}, true, 13},
    GameCenterCatalogue::Leaderboard{"grp.BestLapPyramids", {}, true, 14},
    GameCenterCatalogue::Leaderboard{"grp.BestLapMonuments", {}, true, 15},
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

// The view covers the whole table, whose length follows from its rows, so a new row needs no count
// changed. It points at constant static data and stays valid for the whole run. The title field of
// a lap board is empty here; callers that show a title should ask titleOf for it.
std::span<const GameCenterCatalogue::Leaderboard> GameCenterCatalogue::leaderboards() {
    return kLeaderboards;
}

std::span<const GameCenterCatalogue::Achievement> GameCenterCatalogue::achievements() {
    return kAchievements;
}

std::string GameCenterCatalogue::titleOf(const Leaderboard& board) {
    // A negative track type marks a board that belongs to no track and carries its own title, such
    // as "Races run". Zero is a real track type, the first lap board's, so the test has to be for
    // less than zero. The rows of the totals leave the field out and depend on its default for
    // this.
    if (board.trackType < 0)
        return std::string(board.title);
    // The lap board of type 3, for example, gets "Best lap: " followed by the name that the track
    // data gives for type 3, so renaming a track there changes the title here too.
    return std::string("Best lap: ") + TrackData::nameKeyForType(board.trackType);
}

void GameCenterCatalogue::write(BundleWriter& bundle) {
    PlistValue root;
    // The reference is used only until the loop below is done. The second array is added to the
    // root after that, so nothing relies on this reference outliving a change to the root.
    PlistValue& boards = root.set("leaderboards", PlistValue::array());
    for (const Leaderboard& board : kLeaderboards) {
        PlistValue& entry = boards.append(PlistValue::dict());
        // The tables hold string views, which do not turn into strings by themselves, hence the
        // explicit copies here and below.
        entry.setString("identifier", std::string(board.identifier));
        entry.setString("title", titleOf(board));
        // Lap boards rank the smallest value first, since a shorter time is better; the totals
        // rank the largest first. The river's lap board is written as "ascending", the number of
        // races run as "descending".
        entry.setString("order", board.ascending ? "ascending" : "descending");
    }
    PlistValue& achievements = root.set("achievements", PlistValue::array());
    // An achievement has just an identifier and a title. Its place in the game's order is not
    // written as a value; it shows only in its position in the array, so moving a row in the table
    // moves it in the file.
    for (const Achievement& achievement : kAchievements) {
        PlistValue& entry = achievements.append(PlistValue::dict());
        entry.setString("identifier", std::string(achievement.identifier));
        entry.setString("title", std::string(achievement.title));
    }
    // The tree is turned into text only once both arrays are complete, and the bundle receives the
    // whole file in a single call.
    bundle.writeText("gamecenter-catalogue.plist", PlistWriter::write(root));
}

} // namespace assetgen
