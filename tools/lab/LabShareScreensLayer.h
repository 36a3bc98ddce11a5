#pragma once

#include "engine/nodes/VLLayer.h"

#include <string>
#include <vector>

class VLScene;

// The lab's gallery of the sharing kit's screens over a plain backdrop, inside the launched game, with
// stand-in sharers (Email, Copy, Twitter, Facebook, Read It Later, Tumblr) that only report their shares:
//
//     sheet       the quick share sheet of a link's favourite sharers, More... and Cancel
//     menu        the share menu of every sharer, in actions and services; Edit shows the switches
//     login       a login form: user name, password, a switch and an option list
//     large-text  the post editor with its counter, an image and a 140-character limit, on a Twitter
//                 sharer's bar in Twitter's tint
//     options     an option list of several choices
//     activity    the activity box working ("Authenticating...", "Shortening URL..."), then done
//     alert       an alert with two buttons
//     login-page  the OAuth login page as a machine without a browser shows it, with its Cancel
//
// Taps, the keyboard (arrows, Return, Backspace, typing) and a pad work; each choice, share and form's
// values is printed ("share-screens: ...").
class LabShareScreensLayer : public VLLayer {
public:
    static const std::vector<std::string>& pages();
    // "PAGE": one of pages(); none keeps "sheet".
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    [[nodiscard]] static VLScene* scene();

    [[nodiscard]] bool init() override;
    // The kit is set up and the page shown once the game's root view controller exists.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

private:
    void showPage();
};
