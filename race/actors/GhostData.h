#pragma once

#include "race/actors/GhostPosData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A whole ghost: the boat type that drove it and its samples in recording order, and its stored form: a
// keyed archive of an array whose element 0 is a GhostMetaData and whose other elements are GhostPosData,
// deflated as one zlib stream at level 9.
//
// Stored ghosts come from the save file and its cloud copy, so reading one trusts nothing: the inflated
// archive may hold at most kMaxInflatedBytes, the array must be a header followed by samples only, at most
// kMaxElements in all, with a boat type of 0-51 and finite numbers. Anything else is no ghost, with the
// reason given to the caller.
//
//     std::optional<std::vector<std::uint8_t>> bytes = GhostData::zipped(ghost);   // none for an empty one
//     std::string why;
//     if (std::optional<GhostData> back = GhostData::unzipped(*bytes, &why)) ...
struct GhostData {
    // The header and 60 s of samples at 60 frames per second.
    static constexpr std::size_t kMaxElements = 3601;
    static constexpr std::size_t kMaxSamples = kMaxElements - 1;
    static constexpr std::size_t kMaxInflatedBytes = 4u << 20;
    static constexpr int kRozaTypeCount = 52;

    int rozaType = 0;
    std::vector<GhostPosData::Value> samples;

    // The two record classes, registered once with the archive's class registry; every operation below
    // does it first, so callers need not.
    static void registerCoders();

    // The keyed archive of the header and samples; none when more than kMaxSamples samples are given or the
    // archive cannot be written.
    static std::optional<std::vector<std::uint8_t>> archived(const GhostData& ghost);
    // The archive deflated at level 9.
    static std::optional<std::vector<std::uint8_t>> zipped(const GhostData& ghost);
    // Reads an archive or deflated bytes back; none, with `why` filled, for anything that is not a ghost.
    static std::optional<GhostData> unarchived(std::span<const std::uint8_t> archive, std::string* why);
    static std::optional<GhostData> unzipped(std::span<const std::uint8_t> bytes, std::string* why);

    friend bool operator==(const GhostData&, const GhostData&) = default;
};
