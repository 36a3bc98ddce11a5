#pragma once

#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Ref.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every engine test runs inside an autorelease pool with a fresh headless director, and proves at the end
// that every object it made is gone again.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test of another fixture may leave its director behind when the whole binary runs in one process.
        VLDirector::purgeSharedDirector();
        _pool.drain();
        _liveAtStart = Ref::liveObjectCount();
    }
    void TearDown() override {
        _pool.drain();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    static VLDirector* director() { return VLDirector::sharedDirector(); }

    AutoreleasePool _pool;
    long _liveAtStart = 0;
};

// An engine test with a node for the actions under test to run on, made once the count of live objects has
// started and gone before it ends.
class EngineNodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = RefPtr<VLNode>::make();
    }
    void TearDown() override {
        node.reset();
        EngineTest::TearDown();
    }

    RefPtr<VLNode> node;
};

// A node that writes what happens to it into a shared journal.
class JournalNode : public VLNode {
public:
    JournalNode(std::vector<std::string>* journal, std::string name)
        : _journal(journal), _name(std::move(name)) {}

    void draw() override { note("draw"); }
    void onEnter() override {
        VLNode::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        VLNode::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        VLNode::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        VLNode::onExit();
        note("exit");
    }
    void cleanup() override {
        VLNode::cleanup();
        note("cleanup");
    }
    void update(float dt) override {
        note("update");
        lastDt = dt;
    }

    float lastDt = -1;

private:
    void note(const char* what) { _journal->push_back(_name + ":" + what); }

    std::vector<std::string>* _journal;
    std::string _name;
};
