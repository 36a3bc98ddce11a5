/*
 * Checks the per-type tables of the race courses and the course that is built from them. Class,
 * music, name, tile maps and look are static lookups by type number; bumps, orders and wave
 * colours need a TrackData that built() has prepared. The bump cursor is state in the track:
 * nextPoint() moves it and reset() takes it back to the first bump. Numbers without a course are
 * asked for throughout, since the lookups answer them with fallbacks.
 */
#include "race/surface/TrackData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the track by value, so a test that moves the cursor or adds entries changes only its own
// copy. The type may lie outside the table; buildTrack is then expected to leave the fallbacks.
TrackData built(int type) {
    TrackData track;
    track.reset();
    track.buildTrack(type);
    return track;
}

// Types 0 to 15 come in groups of four whose classes are single bits: 0-3 give 1, 4-7 give 2, 8-11
// give 4 and 12-15 give 8. Type 9, for example, is in group 9 / 4 = 2, and 1 << 2 is 4. From 16
// on, and below 0, the class is 0 and the music is the first tune.
TEST(TrackDataTest, ClassAndMusicOfEveryTypeAndTheFallbacks) {
    struct Case {
        int type;
        int rozaClass;
        const char* music;
    };
    const Case cases[] = {
        {-1, 0, "WKL_tune_1.m4a"},  {0, 1, "WKL_tune_1.m4a"},   {1, 1, "WKL_tune_5.m4a"},
        {2, 1, "WKL_tune_7.m4a"},   {3, 1, "WKL_tune_10.m4a"},  {4, 2, "WKL_tune_7.m4a"},
        {5, 2, "WKL_tune_4.m4a"},   {6, 2, "WKL_tune_7.m4a"},   {7, 2, "WKL_tune_6.m4a"},
        {8, 4, "WKL_tune_10.m4a"},  {9, 4, "WKL_tune_6.m4a"},   {10, 4, "WKL_tune_5.m4a"},
        {11, 4, "WKL_tune_1.m4a"},  {12, 8, "WKL_tune_10.m4a"}, {13, 8, "WKL_tune_4.m4a"},
        {14, 8, "WKL_tune_11.m4a"}, {15, 8, "WKL_tune_11.m4a"}, {16, 0, "WKL_tune_1.m4a"},
        {17, 0, "WKL_tune_1.m4a"},  {18, 0, "WKL_tune_1.m4a"},  {19, 0, "WKL_tune_1.m4a"},
        {20, 0, "WKL_tune_1.m4a"},  {21, 0, "WKL_tune_1.m4a"},  {22, 0, "WKL_tune_1.m4a"},
        {23, 0, "WKL_tune_1.m4a"},  {24, 0, "WKL_tune_1.m4a"},  {25, 0, "WKL_tune_1.m4a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrackData::rozaClassForTrack(c.type), c.rozaClass) << c.type;
        EXPECT_STREQ(TrackData::getMusicForTrack(c.type), c.music) << c.type;
    }
    // The range has to be checked before any shift by type / 4: -4 would give a shift count of -1,
    // and 1 << 30 a count far beyond the width of an int.
    EXPECT_EQ(TrackData::rozaClassForTrack(-4), 0);
    EXPECT_EQ(TrackData::rozaClassForTrack(1 << 30), 0);
}

TEST(TrackDataTest, NamesAndTileMaps) {
    EXPECT_STREQ(TrackData::nameKeyForType(0), "Mighty Beach");
    EXPECT_STREQ(TrackData::nameKeyForType(17), "Breaking License");
    // 21 and 25 get the same key as the invalid -1, although both numbers appear in the class and
    // music table above.
    EXPECT_STREQ(TrackData::nameKeyForType(21), "NO TRACKS");
    EXPECT_STREQ(TrackData::nameKeyForType(25), "NO TRACKS");
    EXPECT_STREQ(TrackData::nameKeyForType(-1), "NO TRACKS");
    // One map may fill both places of the pair, as here.
    EXPECT_STREQ(TrackData::tileMapsForTrack(24).first, "introA1.tmx");
    EXPECT_STREQ(TrackData::tileMapsForTrack(24).second, "introA1.tmx");
    EXPECT_STREQ(TrackData::tileMapsForTrack(20).first, "licenseObstacle1.tmx");
    // An unknown type still gets a usable pair of maps, not null names.
    EXPECT_STREQ(TrackData::tileMapsForTrack(99).first, "sunset1.tmx");
    EXPECT_STREQ(TrackData::tileMapsForTrack(99).second, "sunset2.tmx");
}

TEST(TrackDataTest, TheBumpCursorWalksTheListAndStopsPastIt) {
    TrackData track = built(18); // bumps at key indices 14 and 15
    EXPECT_EQ(track.getKeyPointsNumber(), 101);
    EXPECT_EQ(track.getBumpsNumber(), 2);
    EXPECT_EQ(track.getCurrentTrackBumpLocation(), 14);
    EXPECT_EQ(track.getCurrentBumpWidth(), 400);
    EXPECT_EQ(track.getCurrentBumpHeight(), 320);
    // The cursor goes from bump to bump, not from key point to key point: one step leads from 14
    // to 15 because those are neighbouring entries of the list.
    track.nextPoint();
    EXPECT_EQ(track.getCurrentTrackBumpLocation(), 15);
    track.nextPoint();
    EXPECT_EQ(track.getCurrentTrackBumpLocation(), 0) << "past the bumps, the empty entries match nothing";
    // Two steps reached the unfilled entries, which answer 0; a hundred more run off the end of
    // the list, where the location is -1 and the width 0.
    for (int i = 0; i < 100; ++i)
        track.nextPoint();
    EXPECT_EQ(track.getCurrentTrackBumpLocation(), -1);
    EXPECT_EQ(track.getCurrentBumpWidth(), 0);
    // Rewinds the cursor and keeps the bumps, so 14 is back without another buildTrack.
    track.reset();
    EXPECT_EQ(track.getCurrentTrackBumpLocation(), 14);

    // Without bumps the placeholder stays under the cursor.
    const TrackData flat = built(16);
    // The placeholder is not counted as a bump yet has a width of 10, so only the count tells
    // whether a course has bumps.
    EXPECT_EQ(flat.getBumpsNumber(), 0);
    EXPECT_EQ(flat.getCurrentTrackBumpLocation(), 0);
    EXPECT_EQ(flat.getCurrentBumpWidth(), 10);
}

TEST(TrackDataTest, TypesWithoutACourseGetTheFallbacks) {
    for (int type : {-1, 26, 1000}) {
        const TrackData track = built(type);
        // getName answers the type number it was built with, even one that has no course.
        EXPECT_EQ(track.getName(), type);
        EXPECT_EQ(track.getKeyPointsNumber(), 101);
        EXPECT_EQ(track.getBumpsNumber(), 0);
        EXPECT_EQ(track.getWaveOrdersNumber(), 0);
        EXPECT_EQ(track.getSkyOrdersNumber(), 0);
        for (int i = 0; i < TrackData::kWaveColorCount; ++i)
            EXPECT_EQ(track.getWaveColor(i), CourseColor{});
    }
}

// The credits course has no bumps of its own, and wears the water and the sky of the track whose tile maps
// it runs on, so that it is not black under black; other types keep their own looks.
TEST(TrackDataTest, TheCreditsCourseWearsTheLooksOfItsMaps) {
    const int credits = TrackData::kCreditsTrack;
    const int look = TrackData::lookOfTrack(credits);
    EXPECT_STREQ(TrackData::tileMapsForTrack(credits).first, TrackData::tileMapsForTrack(look).first);
    EXPECT_STREQ(TrackData::tileMapsForTrack(credits).second, TrackData::tileMapsForTrack(look).second);
    const TrackData course = built(credits);
    const TrackData worn = built(look);
    EXPECT_EQ(course.getBumpsNumber(), 0);
    EXPECT_EQ(course.getKeyPointsNumber(), 101);
    // Both counts must be above zero, or two empty courses would compare equal and the loops below
    // would check nothing.
    ASSERT_GT(course.getSkyOrdersNumber(), 0);
    ASSERT_GT(course.getWaveOrdersNumber(), 0);
    EXPECT_EQ(course.getSkyOrdersNumber(), worn.getSkyOrdersNumber());
    EXPECT_EQ(course.getWaveOrdersNumber(), worn.getWaveOrdersNumber());
    // Band 0 is the start colour of an order, so these loops compare start colours and not the
    // whole gradient.
    for (int order = 0; order < course.getSkyOrdersNumber(); ++order)
        EXPECT_EQ(course.getSkyOrderColor(order, 0), worn.getSkyOrderColor(order, 0));
    for (int order = 0; order < course.getWaveOrdersNumber(); ++order)
        EXPECT_EQ(course.getWaveOrderColor(order, 0), worn.getWaveOrderColor(order, 0));
    for (int type : {0, 13, 24})
        EXPECT_EQ(TrackData::lookOfTrack(type), type);
    // -1 says that the number has no look at all, unlike a type that wears its own.
    for (int type : {-1, 26})
        EXPECT_EQ(TrackData::lookOfTrack(type), -1);
}

TEST(TrackDataTest, WaveAndSkyOrders) {
    // The totals add up the lines of the orders: type 0 has 1 + 1 + 1 + 1 + 5 + 8 = 17 sky lines.
    // A course without orders gives 0.
    EXPECT_EQ(built(7).getTotalWaveLines(), 21);
    EXPECT_EQ(built(5).getTotalWaveLines(), 0);
    EXPECT_EQ(built(16).getTotalSkyLines(), 0);
    EXPECT_EQ(built(0).getTotalSkyLines(), 1 + 1 + 1 + 1 + 5 + 8);

    const TrackData track = built(3);
    ASSERT_EQ(track.getWaveOrdersNumber(), 2);
    EXPECT_EQ(track.getWaveOrderWidth(1), 3);
    EXPECT_EQ(track.getWaveOrderLines(1), 10);
    EXPECT_EQ(track.getWaveOrderIncrease(1), 3);
    EXPECT_EQ(track.getSkyOrderWidth(0), 125);
    // Band j of an order moves j/lines of the way from its start colour to its end colour.
    EXPECT_EQ(track.getWaveOrderColor(1, 0), (CourseColor{0.9f, 0, 0.2f, 1}));
    // Order 1 has 10 lines, so band 5 is 5/10 of the way: red falls from 0.9 to 0.45 and blue from
    // 0.2 to 0.1, both heading for 0.
    const CourseColor half = track.getWaveOrderColor(1, 5);
    EXPECT_FLOAT_EQ(half.r, 0.45f);
    EXPECT_FLOAT_EQ(half.b, 0.1f);
    EXPECT_EQ(half.a, 1);
    // An index that is not an order: zero fields and opaque black.
    for (int order : {2, -1, 25}) {
        EXPECT_EQ(track.getWaveOrderColor(order, 0), (CourseColor{0, 0, 0, 1})) << order;
        EXPECT_EQ(track.getWaveOrderWidth(order), 0) << order;
        EXPECT_EQ(track.getWaveOrderLines(order), 0) << order;
    }
    // The count itself is the first index past the last order.
    EXPECT_EQ(track.getSkyOrderIncrease(track.getSkyOrdersNumber()), 0);
    EXPECT_EQ(track.getSkyOrderColor(track.getSkyOrdersNumber(), 0), (CourseColor{0, 0, 0, 1}));
}

TEST(TrackDataTest, AnOrderWithoutLinesAnswersItsStartColour) {
    // Track 16 brings no orders of its own, so the ones added here land at index 0.
    TrackData track = built(16);
    // With zero lines the step j/lines would divide by zero; the start colour is the answer for
    // any band, here 0 and 3.
    ASSERT_TRUE(track.addWaveOrder({0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}, 10, 0, 2));
    // The start colour goes in with an alpha of 0.5 and must read back as 1, since order colours
    // are opaque.
    ASSERT_TRUE(track.addSkyOrder({0.5f, 0, 0, 0.5f}, {0, 0, 1, 1}, 10, 0, 2));
    EXPECT_EQ(track.getWaveOrderColor(0, 0), (CourseColor{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(track.getWaveOrderColor(0, 3), (CourseColor{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(track.getSkyOrderColor(0, 1), (CourseColor{0.5f, 0, 0, 1}));
    EXPECT_EQ(track.getTotalWaveLines(), 0);
}

TEST(TrackDataTest, ColoursOfTheWaves) {
    const TrackData seventeen = built(17);
    EXPECT_EQ(seventeen.getWaveColor(0), (CourseColor{0, 0, 0.2f, 1}));
    EXPECT_EQ(seventeen.getWaveColor(13), (CourseColor{0, 0.7f, 1, 1}));
    // Track 16 sets none: all sixteen stay zero, alpha included.
    const TrackData sixteen = built(16);
    for (int i = 0; i < TrackData::kWaveColorCount; ++i)
        EXPECT_EQ(sixteen.getWaveColor(i), CourseColor{}) << i;
    EXPECT_EQ(sixteen.getWaveOrdersNumber(), 0);
    // Every order colour is opaque.
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
        const TrackData track = built(type);
        for (int o = 0; o < track.getWaveOrdersNumber(); ++o)
            for (int j = 0; j < track.getWaveOrderLines(o); ++j)
                EXPECT_EQ(track.getWaveOrderColor(o, j).a, 1) << type;
        for (int o = 0; o < track.getSkyOrdersNumber(); ++o)
            EXPECT_EQ(track.getSkyOrderColor(o, 0).a, 1) << type;
    }
}

// The fixed lists refuse what would not fit, and reads outside them answer nothing.
TEST(TrackDataTest, AddsAndReadsPastTheFixedListsAreRefused) {
    TrackData track = built(11); // 30 bumps, 5 wave orders, 12 sky orders
    int bumps = 0;
    // The loop ends only when addPoint returns false; a list that never refused would keep it
    // running.
    while (track.addPoint(90, 1, 2))
        ++bumps;
    // The 30 bumps of the course use up part of the room, so only the rest can be added.
    EXPECT_EQ(bumps, TrackData::kMaxBumps - 30);
    EXPECT_EQ(track.getBumpsNumber(), TrackData::kMaxBumps);
    int waves = 0, skies = 0;
    while (track.addWaveOrder({}, {}, 1, 1, 1))
        ++waves;
    while (track.addSkyOrder({}, {}, 1, 1, 1))
        ++skies;
    EXPECT_EQ(waves, TrackData::kMaxOrders - 5);
    EXPECT_EQ(skies, TrackData::kMaxOrders - 12);
    EXPECT_EQ(track.getWaveOrdersNumber(), TrackData::kMaxOrders);
    // kMaxOrders is one past the last slot of the now full list.
    EXPECT_EQ(track.getWaveOrderLines(TrackData::kMaxOrders), 0);
    // 16 is the first index after the sixteen wave colours.
    for (int n : {-1, 16, 1 << 20})
        EXPECT_EQ(track.getWaveColor(n), CourseColor{}) << n;
}

} // namespace
