#pragma once

#include "engine/core/TextureTestSupport.h"
#include "engine/core/input/VLEvent.h"
#include "engine/core/input/VLTargetedTouchHandler.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLAccelerometer.h"
#include "engine/nodes/VLScene.h"

#include <string>
#include <vector>

// A headless director on a 480 x 320 point window whose view points have their origin at the top left, as
// the GL view's have, so that touches can be given where they would be on screen.
class SceneTestDirector : public VLDirector {
public:
    SceneTestDirector() { reshapeProjection({480, 320}); }
    static RefPtr<VLDirector> create() { return RefPtr<SceneTestDirector>::make(); }

    CGPoint convertToGL(CGPoint viewPoint) const override {
        return {viewPoint.x, winSize().height - viewPoint.y};
    }
    CGPoint convertToUI(CGPoint glPoint) const override { return {glPoint.x, winSize().height - glPoint.y}; }
};

// A scene that writes its life cycle into a shared journal.
class JournalScene : public VLScene {
public:
    JournalScene(std::vector<std::string>* journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}

    void onEnter() override {
        VLScene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        VLScene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        VLScene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        VLScene::onExit();
        note("exit");
    }
    void cleanup() override {
        VLScene::cleanup();
        note("cleanup");
    }

private:
    void note(const char* what) { _journal->push_back(_name + ":" + what); }

    std::vector<std::string>* _journal;
    std::string _name;
};

// A GL test (colour layers draw) with the scene test director, touches to hand to the dispatcher, and the
// shared accelerometer gone again before the leak count.
class SceneTest : public TextureTest {
protected:
    void SetUp() override {
        VLDirector::setDefaultDirector(_makeDirector);
        // An earlier test of the process may have left the shared accelerometer, which the end takes away.
        VLAccelerometer::purgeSharedAccelerometer();
        TextureTest::SetUp();
    }
    void TearDown() override {
        // The scenes go first, while the caches their nodes used are still there.
        VLDirector::purgeSharedDirector();
        _touches.clear();
        VLAccelerometer::purgeSharedAccelerometer();
        _pool.drain();
        TextureTest::TearDown();
        VLDirector::setDefaultDirector(nullptr);
    }

    JournalScene* scene(const std::string& name) {
        auto* s = newAutoreleased<JournalScene>(&journal, name);
        EXPECT_TRUE(s->init());
        return s;
    }

    std::vector<std::string> take() { return std::exchange(journal, {}); }

    // One finger at a point of the screen in GL points (origin bottom left), as the view hands it over.
    void touch(VLTouchType phase, CGPoint glPoint, long id = 0) {
        const CGPoint view{glPoint.x, 320 - glPoint.y};
        RefPtr<VLTouch>* found = nullptr;
        for (auto& t : _touches)
            if (t->identifier() == id)
                found = &t;
        if (!found) {
            _touches.push_back(RefPtr<VLTouch>::make(id, view));
            found = &_touches.back();
        } else {
            (*found)->moveTo(view, 0);
        }
        const VLTouchSet set{found->get()};
        VLTouchDispatcher* dispatcher = director()->touchDispatcher();
        switch (phase) {
        case VLTouchType::Began:
            dispatcher->touchesBegan(set, nullptr);
            break;
        case VLTouchType::Moved:
            dispatcher->touchesMoved(set, nullptr);
            break;
        case VLTouchType::Ended:
            dispatcher->touchesEnded(set, nullptr);
            break;
        case VLTouchType::Cancelled:
            dispatcher->touchesCancelled(set, nullptr);
            break;
        }
    }

    static VLDirector* director() { return VLDirector::sharedDirector(); }

    std::vector<std::string> journal;
    std::vector<RefPtr<VLTouch>> _touches;
    // The director the test runs on; a fixture that needs another (one with GL projections, say) sets it
    // before SetUp. Its window must be 480 x 320 points with view points from the top left, as touch()
    // assumes.
    VLDirector::Factory _makeDirector = &SceneTestDirector::create;
};
