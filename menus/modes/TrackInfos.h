#pragma once

#include <vector>

// One entry of a mode menu's track list: a track type and whether the player may race it.
class TrackInfos {
public:
    constexpr TrackInfos(int trackName, bool locked) : mTrackName(trackName), mIsLocked(locked) {}

    // The track type.
    constexpr int trackName() const { return mTrackName; }
    constexpr bool isLocked() const { return mIsLocked; }

    constexpr bool operator==(const TrackInfos&) const = default;

    // Every track that has a boat class, in type order (0-15), locked where its class is not in the mask of
    // open classes.
    static std::vector<TrackInfos> listFor(int openClasses);
    // The entry at the position; a locked track 0 for a position outside the list.
    static const TrackInfos& at(const std::vector<TrackInfos>& list, int index);
    // The position of the track type in the list; -1 when it is not there.
    static int indexOf(const std::vector<TrackInfos>& list, int trackName);

private:
    int mTrackName;
    bool mIsLocked;
};
