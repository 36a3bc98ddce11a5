#pragma once

#include "sharing/core/SharingPUConfigurator.h"

// The addresses the title menu's social panel opens and shares: the maker's pages and the game's own page,
// which is also the link every share carries.
namespace SocialLinks {

inline constexpr const char* kTwitterPage = "https://twitter.com/corvantagames";
inline constexpr const char* kFacebookPage = "https://www.facebook.com/corvantagames";
inline constexpr const char* kWebSite = "https://www.corvantagames.com";
// The game's page is the sharing kit's setting, kept in one place.
inline constexpr const char* kStorePage = SharingPUConfigurator::kStorePage;

} // namespace SocialLinks
