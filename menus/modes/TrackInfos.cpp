/*
 * Builds the list of tracks with their locks from a mask of open boat classes, and looks entries
 * up by position or by track type.
 */
#include "menus/modes/TrackInfos.h"

#include "race/course/Track.h"

namespace {
// Past every type the course knows; types without a class are left out.
constexpr int kTrackTypes = 26;
} // namespace

std::vector<TrackInfos> TrackInfos::listFor(int openClasses) {
    std::vector<TrackInfos> list;
    // Class bits are compared by mask: with openClasses 5 (bits 1 and 4), a track of class 4 is
    // open and one of class 2 is locked.
    for (int type = 0; type < kTrackTypes; ++type)
        if (const int rozaClass = Track::rozaClassForTrack(type); rozaClass != 0)
            list.emplace_back(type, (rozaClass & openClasses) == 0);
    return list;
}

const TrackInfos& TrackInfos::at(const std::vector<TrackInfos>& list, int index) {
    // Static because a reference to it is returned and must outlive the call.
    static constexpr TrackInfos kNone{0, true};
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                       : kNone;
}

int TrackInfos::indexOf(const std::vector<TrackInfos>& list, int trackName) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].trackName() == trackName)
            return static_cast<int>(i);
    return -1;
}
