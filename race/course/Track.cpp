/*
 * Puts the engine's types and the log in front of plain course tables: points and colours are
 * converted on the way in and out, and a refused add or an out-of-range colour becomes a warning,
 * not a failure. trackWithName resets and builds before it returns, so its result can be read at
 * once.
 */
#include "race/course/Track.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <array>

std::string Track::getTrackNameForType(int type) {
    const char* key = TrackData::nameKeyForType(type);
    // Compared by text, not by pointer; the placeholder skips the localisation lookup.
    if (std::string_view(key) == TrackData::kNoTrackName)
        return key;
    return platform::Localization::localized(key);
}

int Track::getRandomTrack() {
    constexpr std::array<int, 3> kTracks{4, 3, 7};
    // The remainder is the index: a draw of 5 gives 5 % 3 = 2, which is type 7.
    return kTracks[std::size_t(platform::Random::rand() % 3)];
}

Track* Track::trackWithName(int type) {
    auto* track = newAutoreleased<Track>();
    (void)track->initWithName(type);
    return track;
}

bool Track::initWithName(int type) {
    reset();
    buildTrack(type);
    return true;
}

void Track::addPoint(int keyIndex, CGPoint size) {
    if (!_data.addPoint(keyIndex, size.x, size.y))
        platform::Log::warning("Track %d: the bump list holds %d bumps; the bump at key index %d is ignored",
                               getName(), TrackData::kMaxBumps, keyIndex);
}

vlColor4F Track::getWaveColor(int n) const {
    // This check only decides whether to log; the lookup below runs either way and supplies the
    // answer.
    if (!TrackData::waveColorInRange(n))
        platform::Log::warning("Track %d: no wave colour %d (there are %d); answering none", getName(), n,
                               TrackData::kWaveColorCount);
    return toVL(_data.getWaveColor(n));
}

void Track::addWaveOrder(vlColor4F from, vlColor4F to, int width, int lines, int increase) {
    if (!_data.addWaveOrder(fromVL(from), fromVL(to), width, lines, increase))
        platform::Log::warning("Track %d: the wave orders hold %d; the order is ignored", getName(),
                               TrackData::kMaxOrders);
}

void Track::addSkyOrder(vlColor4F from, vlColor4F to, int width, int lines, int increase) {
    if (!_data.addSkyOrder(fromVL(from), fromVL(to), width, lines, increase))
        platform::Log::warning("Track %d: the sky orders hold %d; the order is ignored", getName(),
                               TrackData::kMaxOrders);
}
