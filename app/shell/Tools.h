#pragma once

#include <string>
#include <string_view>

class VLNode;

// Helpers that menus and races share: switching the touches of every menu under a node, date and duration
// texts, random numbers in a range, engine cache purges, price texts and the bundle's version.
class Tools {
public:
    // Enables or disables the touches of every menu among the node's descendants; the search goes through
    // other nodes but not into a menu's own items.
    static void MenuStatus(bool status, VLNode* node);

    // Today in local time, "ddMMyy" and "dd/MM/yy".
    static std::string getCurrentDay();
    static std::string getCurrentDayWithDash();

    // "59 s", "1 m 0 s", "1 h 0 m".
    static std::string formatTime(int seconds);
    // A lap time: "09.25s", or with minutes "1:15.50s"; whole hours are dropped.
    static std::string formatPreciseTime(float seconds);

    // From the shared random source scaled by 2^-31: low + (high - low) times a factor in [0, 1]. The
    // integer form truncates toward zero, so it answers low ... high - 1 but for the rarest draws.
    static float frandWithRange(float low, float high);
    static int randWithRange(int low, int high);

    // The bitmap-font configurations, the sprite frames and the textures, dropped whole.
    static void purgeMemory();
    // The bitmap-font configurations, then the sprite frames and textures nothing else holds.
    static void purgeUnusedMemory();
    // The textures nothing else holds, between races.
    static void purgeUnusedMemoryInGame();

    // The price as the locale writes it (PriceFormatter).
    static std::string getStringPrice(std::string_view locale, double price);
    // "CFBundleVersion" of the bundle's "Info.plist"; "" (with a log line) when it cannot be read.
    static std::string getVersionNumber();
};
