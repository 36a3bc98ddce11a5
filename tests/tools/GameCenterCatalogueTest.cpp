#include "tools/assetgen/draw/GameCenterCatalogue.h"

#include "race/surface/TrackData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using assetgen::GameCenterCatalogue;

// The lap boards name their tracks as the menus do, board by board in track order; the totals keep theirs.
TEST(GameCenterCatalogueTest, LapBoardsAreNamedAfterTheirTracks) {
    std::set<std::string> titles;
    int lapBoards = 0;
    for (const GameCenterCatalogue::Leaderboard& board : GameCenterCatalogue::leaderboards()) {
        const std::string title = GameCenterCatalogue::titleOf(board);
        EXPECT_TRUE(titles.insert(title).second) << "two boards read " << title;
        if (board.trackType < 0) {
            EXPECT_FALSE(title.empty()) << board.identifier;
            continue;
        }
        EXPECT_EQ(board.trackType, lapBoards) << board.identifier;
        EXPECT_EQ(title, std::string("Best lap: ") + TrackData::nameKeyForType(board.trackType));
        ++lapBoards;
    }
    EXPECT_EQ(lapBoards, 16);
    EXPECT_EQ(GameCenterCatalogue::titleOf(GameCenterCatalogue::leaderboards()[0]), "Best lap: Mighty Beach");
}

} // namespace
