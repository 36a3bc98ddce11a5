#pragma once

#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/SceneTestSupport.h"
#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/DispatchQueue.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRNavigationController.h"
#include "sharing/screens/ShareAlert.h"

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Shows what the presenter asks on a 480 x 320 window and remembers it; taking a screen away tells it
// that it has gone, as the game's host does.
class RecordingScreenHost : public SHRScreenHost {
public:
    bool presentViewController(SHRViewController* screen, bool) override {
        shown.emplace_back(screen);
        screen->setPresented(true);
        if (window)
            window->addChild(screen);
        return true;
    }
    void dismissViewController(SHRViewController* screen, bool, std::function<void()> completion) override {
        const RefPtr<SHRViewController> gone(screen);
        screen->setPresented(false);
        screen->removeFromParent();
        screen->viewDidDisappear();
        if (completion)
            completion();
    }
    std::vector<RefPtr<SHRViewController>> shown;
    VLNode* window = nullptr;
};

// A running window for the share screens (the director's notification node), touches in GL points and a
// presenter whose host puts screens into that window.
class ShareScreenTest : public SceneTest {
public:
    // Every label text under `node`, depth first.
    static std::vector<std::string> texts(const VLNode* node) {
        std::vector<std::string> out;
        collect(node, out);
        return out;
    }

protected:
    void SetUp() override {
        SceneTest::SetUp();
        _window = RefPtr<VLNode>::make();
        _window->onEnter();
        _window->onEnterTransitionDidFinish();
        director()->setNotificationNode(_window.get());
        SHR::purgeCurrentHelper();
        host = RefPtr<RecordingScreenHost>::make();
        host->window = _window.get();
        SHR::setScreenHost(host.get());
    }
    void TearDown() override {
        for (ShareAlert* alert : ShareAlert::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        SHRNavigationController::setMaker({});
        SHR::setScreenHost(nullptr);
        host = nullptr;
        platform::DispatchQueue::main().drain();
        SHR::purgeCurrentHelper();
        director()->setNotificationNode(nullptr);
        _window->onExit();
        _window->cleanup();
        _window->removeAllChildren();
        _window = nullptr;
        _pool.drain();
        SceneTest::TearDown();
    }

    // Moves the screens' slides and fades on by `seconds`, in frames.
    static void pass(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            director()->scheduler()->update(1.0f / 60);
    }

    void tap(CGPoint glPoint) {
        touch(VLTouchType::Began, glPoint);
        touch(VLTouchType::Ended, glPoint);
    }

    static SDL_Event textInput(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        return event;
    }

    static SDL_Event keyDown(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        return event;
    }

    RefPtr<RecordingScreenHost> host;
    RefPtr<VLNode> _window;

private:
    static void collect(const VLNode* node, std::vector<std::string>& out) {
        if (const auto* label = dynamic_cast<const VLLabelTTF*>(node))
            out.push_back(label->string());
        for (const auto& child : node->children())
            collect(child.get(), out);
    }
};
