#pragma once

#include "platform/core/LaunchOptions.h"

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

class VLScene;

// The title menu's mail or Twitter share on its own: inside the launched game, the sharing kit set up as the
// loading screen would, an item (the game's own, an address or a file, chosen with --item) goes to the mail
// sharer, whose composer comes up, or to the Twitter sharer, whose login opens in the browser (or is
// fetched by the lab itself, --fetch-login) before its form comes up; each notification the share posts is
// logged by name. With --until-done the run ends by itself once the share and the queue's replay are over,
// so that a run waits for the stand-in services as long as they take, its frame limit only the most.
class LabShareScene {
public:
    enum class Item { Game, URL, File };
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    static std::span<const platform::LaunchOptions::Extra> options();
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    // What ends the run for --until-done (null for none), after this frame's picture is asked for into
    // `screenshot` when one is wanted.
    static void setFinish(std::function<void()> finish, std::string screenshot = {});
};

// The offline queue as its file holds it, oldest first: each entry's sharer and its item's title and type.
// Nothing is read back into an item, so the listing changes nothing.
void printShareQueue(std::FILE* out);
