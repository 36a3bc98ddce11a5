#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "platform/core/Ref.h"
#include "race/surface/TrackData.h"

#include <string>

// The course data of one track type for one race (its tables live in TrackData), and the name, class and
// music questions the menus ask without building a course. The race builds one from the race settings'
// track type and hands it to the water terrain, which consumes its bumps, and to the sky.
//
// Adds past the fixed lists and wave colours outside 0-15 are ignored, each with a log line.
class Track : public Ref {
public:
    // The display name, localised; "NO TRACKS" (unlocalised) for type 21 and for types outside 0-24.
    static std::string getTrackNameForType(int type);
    static int rozaClassForTrack(int type) { return TrackData::rozaClassForTrack(type); }
    static std::string getMusicForTrack(int type) { return TrackData::getMusicForTrack(type); }
    // A course for a race that names none: type 4, 3 or 7, drawn from the shared random source.
    static int getRandomTrack();

    // Autoreleased.
    [[nodiscard]] static Track* trackWithName(int type);
    // Resets the bump cursor and builds the type's course; never fails.
    bool initWithName(int type);

    void reset() { _data.reset(); }
    void buildTrack(int type) { _data.buildTrack(type); }
    void buildWaveColors(int type) { _data.buildWaveColors(type); }
    void buildSkyColors(int type) { _data.buildSkyColors(type); }

    // A bump at a key index: size.x is its width from the previous key point, size.y its height.
    void addPoint(int keyIndex, CGPoint size);
    int getCurrentTrackBumpLocation() const { return _data.getCurrentTrackBumpLocation(); }
    float getCurrentBumpWidth() const { return _data.getCurrentBumpWidth(); }
    float getCurrentBumpHeight() const { return _data.getCurrentBumpHeight(); }
    void nextPoint() { _data.nextPoint(); }
    int getKeyPointsNumber() const { return _data.getKeyPointsNumber(); }
    float getBumpsNumber() const { return _data.getBumpsNumber(); }
    int getName() const { return _data.getName(); }
    int name() const { return _data.getName(); }

    vlColor4F getWaveColor(int n) const;
    void addWaveOrder(vlColor4F from, vlColor4F to, int width, int lines, int increase);
    void addSkyOrder(vlColor4F from, vlColor4F to, int width, int lines, int increase);
    int getWaveOrdersNumber() const { return _data.getWaveOrdersNumber(); }
    int getSkyOrdersNumber() const { return _data.getSkyOrdersNumber(); }
    int getWaveOrderWidth(int order) const { return _data.getWaveOrderWidth(order); }
    int getWaveOrderLines(int order) const { return _data.getWaveOrderLines(order); }
    int getWaveOrderIncrease(int order) const { return _data.getWaveOrderIncrease(order); }
    int getSkyOrderWidth(int order) const { return _data.getSkyOrderWidth(order); }
    int getSkyOrderLines(int order) const { return _data.getSkyOrderLines(order); }
    int getSkyOrderIncrease(int order) const { return _data.getSkyOrderIncrease(order); }
    vlColor4F getWaveOrderColor(int order, int line) const {
        return toVL(_data.getWaveOrderColor(order, line));
    }
    vlColor4F getSkyOrderColor(int order, int line) const {
        return toVL(_data.getSkyOrderColor(order, line));
    }
    int getTotalWaveLines() const { return _data.getTotalWaveLines(); }
    int getTotalSkyLines() const { return _data.getTotalSkyLines(); }

    // The tables themselves, for the surface that consumes the bumps.
    TrackData& data() { return _data; }
    const TrackData& data() const { return _data; }

private:
    static vlColor4F toVL(CourseColor c) { return {c.r, c.g, c.b, c.a}; }
    static CourseColor fromVL(vlColor4F c) { return {c.r, c.g, c.b, c.a}; }

    TrackData _data;
};
