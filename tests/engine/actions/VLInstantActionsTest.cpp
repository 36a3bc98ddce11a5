/*
 * Checks actions that finish in a single step: changes of visibility and place, call-backs in
 * their plain, block and QV forms, and repeats of such actions. The call-backs append to a journal
 * held by the fixture, and the tests compare it with the calls they expect, in order. Some tests
 * go through runAction and the action manager to see on which update something happens, while
 * others call startWithTarget and step by hand to look at an action alone. Under the manager, the
 * first update of a timed action counts as time zero.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLCallFunc.h"
#include "engine/actions/VLCallFuncQV.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/time/VLActionManager.h"

#include <string>
#include <vector>

namespace {

// A call-back target that writes what it is told into a journal the test owns, so that the journal stays
// readable after the target is gone.
class Listener : public VLNode {
public:
    // The pointer is borrowed, so the journal must outlive the listener; the tests pass the
    // fixture's own member.
    explicit Listener(std::vector<std::string>* journal) : _journal(journal) {}
    void ping() { _journal->push_back("ping"); }
    void pingNode(VLNode* node) {
        _journal->push_back(node ? "node:" + std::to_string(node->tag()) : "node:null");
    }
    void pingData(VLNode* node, void* data) {
        _journal->push_back(std::string(node ? "node" : "null") + "+" + static_cast<const char*>(data));
    }
    void pingObject(VLNode* object) { _journal->push_back("object:" + std::to_string(object->tag())); }

private:
    std::vector<std::string>* _journal;
};

class VLInstantActionsTest : public EngineTest {
protected:
    // The node has already been entered when it is returned, so actions given to it through
    // runAction advance with the manager's updates.
    RefPtr<VLNode> runningNode(int tag = 7) {
        auto node = RefPtr<VLNode>::make();
        node->setTag(tag);
        node->onEnter();
        return node;
    }
    VLActionManager& manager() { return *director()->actionManager(); }
    std::vector<std::string> journal;
};

TEST_F(VLInstantActionsTest, VisibilityAndPlaceActionsAndTheirReverses) {
    auto node = runningNode();
    node->runAction(VLSequence::actions({VLShow::action(), VLHide::action()}));
    // The first update sets the sequence's clock at zero; the 0.1 s of the second carries it past
    // its end, so both halves have run by then.
    manager().update(0);
    manager().update(0.1f);
    EXPECT_FALSE(node->visible()) << "show then hide leaves the node hidden";

    EXPECT_NE(dynamic_cast<VLHide*>(VLShow::action()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<VLShow*>(VLHide::action()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<VLToggleVisibility*>(VLToggleVisibility::action()->reverse()), nullptr);

    // The sequence above left the node hidden, so one toggle has to show it. A step of 0 is enough
    // to finish it, as an instant action needs no time to pass.
    auto toggle = RefPtr<VLToggleVisibility>::make();
    toggle->startWithTarget(node.get());
    toggle->step(0);
    EXPECT_TRUE(node->visible());
    EXPECT_TRUE(toggle->isDone());

    auto* place = dynamic_cast<VLPlace*>(VLPlace::actionWithPosition({3, 4})->reverse());
    ASSERT_NE(place, nullptr) << "a place reverses as a copy";
    place->startWithTarget(node.get());
    place->step(0.5f);
    EXPECT_EQ(node->position(), (CGPoint{3, 4}));
}

TEST_F(VLInstantActionsTest, EachCallBackKindFiresAtItsOwnTime) {
    // QV call-backs run when started (inside runAction), the others at their first step.
    auto node = runningNode();
    auto listener = RefPtr<Listener>::make(&journal);
    node->runAction(VLCallFunc::actionWithTarget(listener.get(), &Listener::ping));
    node->runAction(VLCallBlock::actionWithBlock([this] { journal.push_back("block"); }));
    node->runAction(VLCallFuncQV::actionWithTarget(listener.get(), &Listener::ping));
    EXPECT_EQ(journal, (std::vector<std::string>{"ping"})) << "only the QV call-back ran inside runAction";
    manager().update(1.0f / 60);
    // The first "ping" is the one from runAction. The update then adds the plain call-back and the
    // block in the order they were given to the node, and does not fire the QV call-back again.
    EXPECT_EQ(journal, (std::vector<std::string>{"ping", "ping", "block"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(VLInstantActionsTest, AQVCallBackInASequenceFiresOnTheFrameTheMoveCompletes) {
    auto node = runningNode();
    auto listener = RefPtr<Listener>::make(&journal);
    node->runAction(VLSequence::actions({VLMoveBy::actionWithDuration(1, {100, 0}),
                                         VLCallFuncQV::actionWithTarget(listener.get(), &Listener::ping)}));
    std::vector<int> callBackFrames;
    // This update counts as time zero, so the move has covered nothing yet and the loop below
    // starts counting from there.
    manager().update(0.25f); // first tick
    // Frames 1 to 4 bring the clock to 0.25, 0.5, 0.75 and 1 s. On the fourth the move ends and
    // the sequence starts the QV call-back in the same update, which is when it fires. The loop
    // stops there, so the position read afterwards is that of the call-back's frame; the fifth
    // pass leaves room to notice a call that comes one frame late.
    for (int frame = 1; frame <= 5 && journal.empty(); ++frame) {
        manager().update(0.25f);
        if (!journal.empty())
            callBackFrames.push_back(frame);
    }
    EXPECT_EQ(callBackFrames, (std::vector<int>{4})) << "1 s of 0.25 s frames";
    EXPECT_EQ(node->position().x, 100);
}

TEST_F(VLInstantActionsTest, ArgumentsOfTheCallBackVariants) {
    auto node = runningNode(7);
    auto listener = RefPtr<Listener>::make(&journal);
    auto object = RefPtr<VLNode>::make();
    object->setTag(9);
    // The actions carry this address as a plain void pointer, and pingData reads it as a C string.
    // The array therefore has to stay alive, and end in a zero, for as long as the actions and
    // their copies may fire.
    char data[] = "data";
    const std::vector<VLFiniteTimeAction*> actions = {
        VLCallFuncN::actionWithTarget(listener.get(), &Listener::pingNode),
        VLCallFuncND::actionWithTarget(listener.get(), &Listener::pingData, data),
        VLCallFuncO::actionWithTarget(listener.get(), &Listener::pingObject, object.get()),
        VLCallBlockN::actionWithBlock(
            [this](VLNode* n) { journal.push_back("blockN:" + std::to_string(n->tag())); }),
        VLCallBlockO::actionWithBlock(
            [this](Ref* o) { journal.push_back("blockO:" + std::to_string(static_cast<VLNode*>(o)->tag())); },
            object.get()),
        VLCallFuncQVN::actionWithTarget(listener.get(), &Listener::pingNode),
        VLCallFuncQVND::actionWithTarget(listener.get(), &Listener::pingData, data),
    };
    // QV variants fire in startWithTarget and the others in step, so making both calls gives one
    // journal entry for each action, in list order. A QV action that fired again in step would
    // show up as an extra entry.
    for (VLFiniteTimeAction* action : actions) {
        action->startWithTarget(node.get());
        action->step(0);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"node:7", "node+data", "object:9", "blockN:7", "blockO:9",
                                                 "node:7", "node+data"}));

    // Copies call the same thing with the same arguments.
    journal.clear();
    // The originals have already run by now, so this also checks that a finished action can be
    // copied and that the copy fires afresh.
    for (VLFiniteTimeAction* action : actions) {
        RefPtr<VLAction> copy = action->copy();
        copy->startWithTarget(node.get());
        copy->step(0);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"node:7", "node+data", "object:9", "blockN:7", "blockO:9",
                                                 "node:7", "node+data"}));
}

TEST_F(VLInstantActionsTest, AQVNDSentExecuteWithoutRunningPassesANullNode) {
    auto listener = RefPtr<Listener>::make(&journal);
    char data[] = "data";
    // Without startWithTarget the action has no node to pass on. The data pointer was set at
    // creation, so it still arrives.
    VLCallFuncQVND::actionWithTarget(listener.get(), &Listener::pingData, data)->execute();
    EXPECT_EQ(journal, (std::vector<std::string>{"null+data"}));
}

TEST_F(VLInstantActionsTest, QVTargetsAreNotKeptAliveAndAGoneTargetIsNotCalled) {
    auto node = runningNode();
    auto listener = RefPtr<Listener>::make(&journal);
    auto qv = RefPtr<VLCallFuncQVN>(VLCallFuncQVN::actionWithTarget(listener.get(), &Listener::pingNode));
    auto retained = RefPtr<VLCallFunc>(VLCallFunc::actionWithTarget(listener.get(), &Listener::ping));
    EXPECT_EQ(listener->retainCount(), 2u) << "the plain call-func retains, the QV one does not";
    // The order matters: the plain call-func holds the listener, and the pool may still hold that
    // call-func. Dropping our reference, then draining the pool, frees it, so that the reset of
    // the listener below removes the last reference. The QV action survives the drain because qv
    // owns it.
    retained.reset();
    _pool.drain();
    listener.reset();
    EXPECT_EQ(qv->targetCallback(), nullptr);
    // Start, direct execute and update are three chances to call the vanished target. None may
    // write to the journal, and the action must still finish and leave the node.
    node->runAction(qv.get());
    qv->execute();
    manager().update(0);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(VLInstantActionsTest, ARepeatOfAnInstantActionRunsItOncePerStartOrCycle) {
    struct Case {
        std::uint32_t times;
        bool startCallBack;
        std::size_t calls;
    };
    // An instant action's repeat runs one cycle fewer than asked, stopping at zero, and a QV
    // call-back fires once more because it runs on start. Asked for 3, the plain call-back is
    // called 2 times and the QV one 1 + 2 = 3 times; asked for 0, the counts are 0 and 1.
    for (const Case& c : {Case{3, false, 2}, Case{3, true, 3}, Case{1, false, 0}, Case{1, true, 1},
                          Case{0, false, 0}, Case{0, true, 1}}) {
        journal.clear();
        auto node = runningNode();
        auto listener = RefPtr<Listener>::make(&journal);
        VLFiniteTimeAction* callBack =
            c.startCallBack ? static_cast<VLFiniteTimeAction*>(
                                  VLCallFuncQV::actionWithTarget(listener.get(), &Listener::ping))
                            : VLCallFunc::actionWithTarget(listener.get(), &Listener::ping);
        auto repeat = RefPtr<VLRepeat>::make(callBack, c.times);
        // The count does not enter into it: the repeat gets the shortest duration an interval
        // action may have.
        EXPECT_EQ(repeat->duration(), VLActionInterval::MinimumDuration);
        node->runAction(repeat.get());
        for (int frame = 0; frame < 5; ++frame)
            manager().update(0.1f);
        EXPECT_EQ(journal.size(), c.calls) << c.times << (c.startCallBack ? " QV" : " plain");
        EXPECT_TRUE(repeat->isDone());
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(VLInstantActionsTest, CopiesAndReversesOfAnInstantRepeatKeepTheAskedCount) {
    auto listener = RefPtr<Listener>::make(&journal);
    auto repeat = RefPtr<VLRepeat>::make(VLCallFunc::actionWithTarget(listener.get(), &Listener::ping), 3);
    // The constructor has already taken one off the 3 asked for. A copy or reverse that passed
    // this 2 through the same subtraction would end up with 1.
    EXPECT_EQ(repeat->times(), 2u);
    RefPtr<VLAction> copy = repeat->copy();
    EXPECT_EQ(static_cast<VLRepeat*>(copy.get())->times(), 2u);
    EXPECT_EQ(repeat->reverse()->times(), 2u);
    auto once = RefPtr<VLRepeat>::make(VLCallFunc::actionWithTarget(listener.get(), &Listener::ping), 1);
    // The stored count is already 0 here, and taking one off an unsigned 0 would give a huge
    // number of repeats.
    EXPECT_EQ(static_cast<VLRepeat*>(once->copy().get())->times(), 0u) << "no wrap below zero";
}

} // namespace
