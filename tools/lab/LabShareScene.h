#pragma once

#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

class VLScene;

// The title menu's mail or Twitter share on its own: inside the launched game, the sharing kit set up as the
// loading screen would, an item (the game's own, an address or a file, chosen with --item) goes to the mail
// sharer, whose composer comes up, or to the Twitter sharer, whose login opens in the browser (or is
// fetched by the lab itself, --fetch-login) before its form comes up; each notification the share posts is
// logged by name.
class LabShareScene {
public:
    enum class Item { Game, URL, File };
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    static std::span<const platform::LaunchOptions::Extra> options();
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
};

// The offline queue as its file holds it, oldest first: each entry's sharer and its item's title and type.
// Nothing is read back into an item, so the listing changes nothing.
void printShareQueue(std::FILE* out);
