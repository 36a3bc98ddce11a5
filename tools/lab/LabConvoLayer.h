#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "story/WKLMenuProtocol.h"

#include <string>
#include <vector>

class ControlProfile;
class VLScene;

// The lab's conversation player: conversation ID over a plain host, the title screen's backdrop, inside the
// launched game. Clicks, Return (the keyboard stands in for a cabinet, whose Return is A) or a controller's
// A or B move it on. The host prints what the conversation asks of it ("host: showMenu") and takes the
// controller back at the end; the steps, the event and every flag, gold and scene that changes are printed
// by LabConvoWatcher, which also drives the intro race of conversation 1 with --autopilot.
class LabConvoLayer : public VLLayer, public WKLMenuProtocol {
public:
    struct Settings {
        int convo = -1;
    };
    static Settings& settings();
    // One word: a conversation id that has a script.
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    // Autoreleased: the title's backdrop with the host over it; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();

    LabConvoLayer();
    ~LabConvoLayer() override;
    void onEnter() override;
    void onExit() override;

    void hideMenu() override;
    void showMenu() override;
    void closeAndGoToParent() override;
    void showMenuLicense() override;
    void setupControllerForLayer() override;

private:
    RefPtr<ControlProfile> mProfile;
    bool mStarted = false;
};
