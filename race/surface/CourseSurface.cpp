/*
 * Turns a course's bumps into key points once, then reads the water from them.
 * generateHillKeyPoints() has to come first: until then there are no key points, so every height
 * is the base height and the outline is empty. The height query and the outline cut a segment with
 * the same sub-segment count and the same half-cosine, so a height lies on the straight lines
 * between the outline's points.
 */
#include "race/surface/CourseSurface.h"

#include "race/surface/TrackData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// No course has a segment of more than a hundred sub-segments; a bound far above that keeps the sub-segment
// count of absurd widths a valid int.
constexpr float kMaxSubSegments = 1 << 20;

} // namespace

// n must be at least 1, since both steps divide by it; the callers skip a segment with fewer. The
// amplitude is signed: from height 146 to 240 the middle is 193 and the amplitude -47, so cos 0
// gives 146 and cos pi gives 240.
CourseSurface::HalfCosine::HalfCosine(Point from, Point to, int n)
    : _from(from), _dx((to.x - from.x) / static_cast<float>(n)),
      _da(static_cast<float>(std::numbers::pi / n)), _ymid((from.y + to.y) / 2), _ampl((from.y - to.y) / 2) {}

CourseSurface::Point CourseSurface::HalfCosine::at(int j) const {
    if (j == 0)
        return _from;
    return {xAt(j), _ymid + _ampl * std::cos(_da * static_cast<float>(j))};
}

int CourseSurface::subSegmentsBetween(float x0, float x1, int subSegmentWidth) {
    const float ratio = (x1 - x0) / static_cast<float>(subSegmentWidth);
    // Written as a negation so that a NaN ratio ends here too, before the cast to int. On a phone
    // a plain segment gives 160 / 12 = 13.3, thus 13 sub-segments.
    if (!(ratio >= 1))
        return 0;
    return static_cast<int>(std::floor(std::min(ratio, kMaxSubSegments)));
}

void CourseSurface::generateHillKeyPoints(TrackData& track, int screenWidth) {
    const int count = std::clamp(track.getKeyPointsNumber(), 3, kMaxKeyPoints);
    const DeviceValues& v = _values;
    _keyPoints[0] = {-2.0f * static_cast<float>(screenWidth), v.baseHeight};
    _keyPoints[1] = {0, v.baseHeight};
    float x = 0;
    for (int n = 2; n <= count - 2; ++n) {
        float width = v.segmentWidth;
        float height = v.baseHeight;
        // Only the bump under the cursor is compared, so bumps have to come in rising key order.
        if (n == track.getCurrentTrackBumpLocation()) {
            width = track.getCurrentBumpWidth() * v.bumpScale;
            height = track.getCurrentBumpHeight() * v.bumpScale;
            track.nextPoint();
        }
        x += width;
        _keyPoints[std::size_t(n)] = {x, height};
    }
    _keyPoints[std::size_t(count - 1)] = {x + v.segmentWidth + v.runOut, v.baseHeight};
    _count = count;
    _lenght = _keyPoints[std::size_t(count - 1)].x;
    _ordered = std::is_sorted(_keyPoints.begin(), _keyPoints.begin() + count,
                              [](Point a, Point b) { return a.x < b.x; });
}

int CourseSurface::segmentAt(float xm) const {
    const int last = _count - 2;
    if (_ordered) {
        // The first key point from 1 on whose x reaches xm ends the segment.
        const auto begin = _keyPoints.begin() + 1;
        const auto end = _keyPoints.begin() + _count;
        const auto found = std::lower_bound(begin, end, xm, [](Point p, float x) { return p.x < x; });
        return found == end ? last : static_cast<int>(found - _keyPoints.begin()) - 1;
    }
    for (int i = 0; i < last; ++i)
        if (_keyPoints[std::size_t(i + 1)].x >= xm)
            return i;
    return last;
}

float CourseSurface::getHeightAtX(float x) const {
    if (_count < 2)
        return _values.baseHeight;
    // A negative remainder falls in the flat run-up before key point 1.
    const auto xm = static_cast<float>(std::fmod(static_cast<double>(x), static_cast<double>(_lenght)));
    if (!std::isfinite(xm))
        return _values.baseHeight;
    const int i = segmentAt(xm);
    const Point p0 = _keyPoints[std::size_t(i)];
    const Point p1 = _keyPoints[std::size_t(i + 1)];
    const int n = subSegmentsBetween(p0.x, p1.x, _values.subSegmentWidth);
    if (n < 1)
        return p0.y;
    const HalfCosine curve(p0, p1, n);

    // The first sub-point whose x passes xm: a guess from the sub-segment width, then the exact comparisons
    // of a walk from sub-point 1, so that the answer is the walk's to the bit.
    const float guess = (xm - p0.x) / curve.dx();
    int j = 1;
    if (guess >= static_cast<float>(n))
        j = n;
    else if (guess >= 0)
        j = static_cast<int>(guess) + 1;
    // Rounding may put the guess a step too far or too short; these two loops settle it.
    while (j > 1 && curve.xAt(j - 1) > xm)
        --j;
    while (j <= n && curve.xAt(j) <= xm)
        ++j;
    if (j > n)
        return curve.at(n).y;
    const Point previous = curve.at(j - 1);
    const Point next = curve.at(j);
    // Linear between the two sub-points: xm at next.x gives next.y, one step earlier previous.y.
    return next.y + (next.x - xm) * (previous.y - next.y) / curve.dx();
}

int CourseSurface::generateBorderVertices(std::span<Point> out) const {
    std::size_t written = 0;
    auto append = [&](Point p) {
        if (written < out.size())
            out[written++] = p;
    };
    for (int i = 1; i < _count && written < out.size(); ++i) {
        const Point p0 = _keyPoints[std::size_t(i - 1)];
        const Point p1 = _keyPoints[std::size_t(i)];
        append(p0);
        const int n = subSegmentsBetween(p0.x, p1.x, _values.subSegmentWidth);
        // A segment too narrow to sample leaves just its start point.
        if (n < 1)
            continue;
        const HalfCosine curve(p0, p1, n);
        for (int j = 1; j <= n && written < out.size(); ++j)
            append(curve.at(j));
    }
    return static_cast<int>(written);
}
