#pragma once

#include <array>
#include <span>

class TrackData;

// The still water of one course: the key points of its surface, generated from the course's bumps, and
// the half-cosine that joins each pair of neighbours, sampled in sub-segments of a fixed width. It answers
// the water height at any x (one lap repeating), and lays out the outline of a lap. Everything is in
// points; a tablet doubles the phone's values. Plain data, no dependency: the coin placement and the
// asset generator stand on the same surface as the race.
class CourseSurface {
public:
    static constexpr int kMaxKeyPoints = 101;

    struct Point {
        float x = 0, y = 0;
        friend constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
    };

    // The values of one kind of device.
    struct DeviceValues {
        float baseHeight;    // the still water, H0
        float segmentWidth;  // a plain segment, S
        float runOut;        // after the last key point, E
        float bumpScale;     // bumps are listed in phone points
        int subSegmentWidth; // one sub-segment of the half-cosine
    };
    static constexpr DeviceValues kPhone{146, 160, 280, 1, 12};
    static constexpr DeviceValues kTablet{292, 320, 560, 2, 24};
    static const DeviceValues& valuesFor(bool tablet) { return tablet ? kTablet : kPhone; }

    // The half-cosine between two points, sampled at n sub-points: sub-point 0 is `from`, sub-point n is
    // `to` (as computed). The step angle is pi / n in double precision, kept as a float.
    class HalfCosine {
    public:
        HalfCosine(Point from, Point to, int n);
        // Sub-point j, 1 <= j <= n; j = 0 answers `from` itself.
        Point at(int j) const;
        float xAt(int j) const { return _from.x + static_cast<float>(j) * _dx; }
        float dx() const { return _dx; }

    private:
        Point _from;
        float _dx, _da, _ymid, _ampl;
    };

    // The sub-segments between two x, floor(width / sub-segment width); below 1 the segment is not
    // sampled (a point of its own), and absurd widths are held to a bound that no course comes near.
    static int subSegmentsBetween(float x0, float x1, int subSegmentWidth);

    explicit CourseSurface(bool tablet = false) : _values(valuesFor(tablet)) {}

    // Lays out the key points from the course's bumps, consuming its bump cursor: key point 0 stands two
    // screen widths before the start line (the run-up), key point 1 on it, and the last one a plain segment
    // and the run-out after the last bump; its x is the course length. Counts outside 3-101 are held to it.
    void generateHillKeyPoints(TrackData& track, int screenWidth);

    // The static water height at x, in points: one lap repeats, and x before the start line (after the
    // remainder by the lap, which keeps the sign) is still water. Never reads outside the key points, for
    // any x; a non-finite x is still water too.
    float getHeightAtX(float x) const;

    float lenght() const { return _lenght; }
    int keyPointCount() const { return _count; }
    std::span<const Point> keyPoints() const { return {_keyPoints.data(), std::size_t(_count)}; }
    Point keyPoint(int i) const { return _keyPoints[std::size_t(i)]; }
    const DeviceValues& values() const { return _values; }
    int subSegmentWidth() const { return _values.subSegmentWidth; }

    // The outline of one lap: every key segment's start point, then its sub-points, so that each key point
    // after the first appears twice. Stops once `out` is full; answers the number written.
    int generateBorderVertices(std::span<Point> out) const;

private:
    // The first key index i whose next key point reaches xm; the last segment when none does.
    int segmentAt(float xm) const;

    DeviceValues _values;
    std::array<Point, kMaxKeyPoints> _keyPoints{};
    int _count = 0;
    float _lenght = 0;
    // The key points' x never decrease (true of every course), so that the segment search may bisect.
    bool _ordered = true;
};
