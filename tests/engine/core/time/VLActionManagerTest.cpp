/*
 * Steps the director's action manager by hand and checks which actions run, in what order, and
 * what is left when actions or targets are removed in the middle of a step. Probes started through
 * runAction record their updates and stops, and their onUpdate and onStop hooks change the
 * manager's state from inside its own loop. An action's first update only sets progress to 0, so
 * time counts from the second. Tests that leave actions behind end with cleanup(), because the
 * manager holds a node as long as it has actions.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/core/time/VLActionManager.h"

namespace {

class VLActionManagerTest : public EngineTest {
protected:
    // A running node with fresh probes of 1 s each.
    RefPtr<VLNode> runningNode() {
        auto node = RefPtr<VLNode>::make();
        node->onEnter();
        return node;
    }
    // The returned pointer owns nothing: a test that reads the probe after its removal should hold
    // a RefPtr of its own.
    ActionProbe* probe(VLNode* node, float duration = 1.0f, int tag = VLAction::InvalidTag) {
        auto* action = newAutoreleased<ActionProbe>(duration);
        action->setTag(tag);
        node->runAction(action);
        return action;
    }
    VLActionManager& manager() { return *director()->actionManager(); }
};

TEST_F(VLActionManagerTest, AFinishedActionIsStoppedAndRemovedInTheSameFrame) {
    auto node = runningNode();
    ActionProbe* action = probe(node.get(), 0.2f);
    // The checks below read the action after the manager has dropped it, so the test keeps its own
    // reference.
    RefPtr<ActionProbe> keep(action);
    // Progress over the three updates is 0, then 0.1 / 0.2 = 0.5, then 1; the stop and the removal
    // belong to the third.
    manager().update(0.1f);
    manager().update(0.1f);
    EXPECT_EQ(action->stops, 0);
    manager().update(0.1f);
    EXPECT_EQ(action->updates.back(), 1.0f);
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(action->target(), nullptr);
    EXPECT_EQ(action->originalTarget(), node.get());
}

TEST_F(VLActionManagerTest, ActionsOfANodeThatIsNotRunningWaitUntilItEnters) {
    auto node = RefPtr<VLNode>::make();
    ActionProbe* action = probe(node.get());
    manager().update(0.1f);
    EXPECT_TRUE(action->updates.empty());
    node->onEnter();
    manager().update(0.1f);
    EXPECT_EQ(action->updates.size(), 1u);
    // Leaving pauses the action but does not remove it, so the count stays at 1 and cleanup() is
    // still needed at the end.
    node->onExit();
    manager().update(0.1f);
    EXPECT_EQ(action->updates.size(), 1u);
    node->cleanup();
}

TEST_F(VLActionManagerTest, RemovingAllActionsFromInsideAStepLeavesTheLoopAtOnce) {
    auto node = runningNode();
    ActionProbe* first = probe(node.get());
    ActionProbe* second = probe(node.get());
    auto other = runningNode();
    ActionProbe* otherAction = probe(other.get());
    // The hook runs while the manager is walking this node's actions, and empties the very list
    // being walked.
    first->onUpdate = [&] { node->stopAllActions(); };
    manager().update(0.1f);
    EXPECT_EQ(first->updates.size(), 1u);
    EXPECT_TRUE(second->updates.empty()) << "the loop over the node's actions ended";
    EXPECT_EQ(otherAction->updates.size(), 1u) << "the next target still had its turn";
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    manager().update(0.1f);
    EXPECT_EQ(otherAction->updates.size(), 2u);
    other->cleanup();
}

TEST_F(VLActionManagerTest, AnActionCanRemoveItselfOrItsSiblingsDuringItsStep) {
    auto node = runningNode();
    ActionProbe* a = probe(node.get());
    ActionProbe* b = probe(node.get());
    ActionProbe* c = probe(node.get());
    // With b and a gone, c moves from third place to first, so a walk that simply went on to the
    // next position would miss it. The hook belongs to b and still reads its captures after
    // removing b, so b must stay alive until its step returns.
    b->onUpdate = [&] {
        node->stopAction(b);
        node->stopAction(a);
    };
    manager().update(0.1f);
    EXPECT_EQ(c->updates.size(), 1u) << "the walk went on with the action after the removed ones";
    manager().update(0.1f);
    EXPECT_EQ(c->updates.size(), 2u);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->cleanup();
}

TEST_F(VLActionManagerTest, AStopThatClearsItsNodesActionsDoesNotLeakTheAction) {
    auto node = runningNode();
    ActionProbe* finishing = probe(node.get(), 0.1f);
    probe(node.get());
    // The hook fires on the second update, when the manager is itself about to remove the finished
    // action. The action is then already out of the list, and it must be neither stopped nor
    // released again.
    finishing->onStop = [&] { node->stopAllActions(); };
    manager().update(0.1f);
    manager().update(0.1f);
    EXPECT_EQ(finishing->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The fixture's balance check proves the finishing action was released exactly once.
}

TEST_F(VLActionManagerTest, ATargetPausedAndClearedDuringItsTurnIsLetGo) {
    auto node = runningNode();
    ActionProbe* action = probe(node.get());
    // Taken after the action is added, so the count includes the manager's own hold on the node.
    const unsigned retainsWithActions = node->retainCount();
    // When its turn ends the node is both paused and without actions; being paused must not keep
    // it in the manager.
    action->onUpdate = [&] {
        node->pauseSchedulerAndActions();
        node->stopAllActions();
    };
    manager().update(0.1f);
    EXPECT_EQ(node->retainCount(), retainsWithActions - 1) << "the manager no longer holds the node";
}

TEST_F(VLActionManagerTest, TagsFindAndRemoveTheFirstMatchOnly) {
    auto node = runningNode();
    // The 1 is the duration and the 3 the tag; both probes share the tag, so the order of adding
    // decides which is found.
    ActionProbe* first = probe(node.get(), 1, 3);
    ActionProbe* second = probe(node.get(), 1, 3);
    EXPECT_EQ(node->getActionByTag(3), first);
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), second);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    node->cleanup();
}

TEST_F(VLActionManagerTest, ActionsStepBeforeEveryOtherUpdate) {
    std::vector<std::string> journal;
    auto node = RefPtr<JournalNode>::make(&journal, "node");
    node->onEnter();
    // Even an update scheduled at priority -1000 must not get ahead of the actions. stepFrame is
    // used here because the order across a whole frame is what counts.
    node->scheduleUpdateWithPriority(-1000);
    ActionProbe* action = probe(node.get());
    action->onUpdate = [&] { journal.push_back("action"); };
    director()->stepFrame(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"node:enter", "action", "node:update"}));
    node->cleanup();
}

TEST_F(VLActionManagerTest, PausingAllRunningActionsReturnsWhatToResume) {
    auto a = runningNode();
    auto b = runningNode();
    ActionProbe* actionA = probe(a.get());
    probe(b.get());
    // b is paused beforehand, so it is not in the returned set, and resuming that set leaves it
    // paused as it was.
    manager().pauseTarget(b.get());
    const VLActionManager::TargetSet paused = manager().pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0].get(), a.get());
    manager().update(0.1f);
    EXPECT_TRUE(actionA->updates.empty());
    manager().resumeTargets(paused);
    manager().update(0.1f);
    EXPECT_EQ(actionA->updates.size(), 1u);
    a->cleanup();
    b->cleanup();
}

} // namespace
