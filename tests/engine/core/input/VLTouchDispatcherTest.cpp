/*
 * Drives a touch dispatcher with hand-made touches and checks who is called and in what order, by
 * comparing a journal of entries such as "first:began1". Targeted delegates are offered touches
 * one at a time and claim one by returning true from vlTouchBegan; standard delegates then get
 * what was not swallowed, as a set. Several tests use the onCall hook to change registrations in
 * the middle of a dispatch and then send another touch to see the change take effect. The fixture
 * owns the delegates and touches, so the tests can work with raw pointers.
 */
#include "engine/core/input/VLTouchDispatcher.h"

#include "engine/core/input/VLEvent.h"
#include "engine/core/input/VLTargetedTouchHandler.h"
#include "engine/core/input/VLTouchAllAtOnceDelegate.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "platform/core/AutoreleasePool.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A delegate of both kinds whose calls land in a journal; onCall runs inside each call.
class Delegate : public Ref, public VLTouchOneByOneDelegate, public VLTouchAllAtOnceDelegate {
public:
    // claims is the answer vlTouchBegan gives to each touch; with false the delegate declines them
    // all.
    Delegate(std::vector<std::string>* journal, std::string name, bool claims = true)
        : _journal(journal), _name(std::move(name)), _claims(claims) {}

    bool vlTouchBegan(VLTouch* touch, VLEvent*) override {
        note("began", touch);
        return _claims;
    }
    void vlTouchMoved(VLTouch* touch, VLEvent*) override { note("moved", touch); }
    void vlTouchEnded(VLTouch* touch, VLEvent*) override { note("ended", touch); }
    void vlTouchesBegan(const VLTouchSet& touches, VLEvent*) override { noteAll("all-began", touches); }
    void vlTouchesMoved(const VLTouchSet& touches, VLEvent*) override { noteAll("all-moved", touches); }

    // Runs after the journal entry is written and before the touch method returns, so in
    // vlTouchBegan it runs before the dispatcher learns whether the touch is claimed.
    std::function<void()> onCall;

private:
    void note(const char* what, VLTouch* touch) {
        _journal->push_back(_name + ":" + what + std::to_string(touch->identifier()));
        if (onCall)
            onCall();
    }
    // Joins the identifiers in set order without a separator: touches 1 and 2 give "all-began12",
    // which a single touch 12 would give too, so tests should keep to one-digit identifiers.
    void noteAll(const char* what, const VLTouchSet& touches) {
        std::string ids;
        for (VLTouch* touch : touches)
            ids += std::to_string(touch->identifier());
        _journal->push_back(_name + ":" + what + ids);
        if (onCall)
            onCall();
    }

    // Borrowed from the fixture, which declares the journal before its delegates and so destroys
    // it after them.
    std::vector<std::string>* _journal;
    std::string _name;
    bool _claims;
};

// An object is registered only for the way of taking touches that it implements; anything else is refused
// by the compiler.
class AllAtOnceOnly : public Ref, public VLTouchAllAtOnceDelegate {};
// Because Object is a template parameter, a call that does not compile makes the constant false
// instead of stopping the build, which lets the assertions below test for refusal.
template <class Object>
constexpr bool targetable = requires(VLTouchDispatcher& d, Object* o) {
    d.addTargetedDelegate(o, 0, false);
};
template <class Object>
constexpr bool standard = requires(VLTouchDispatcher& d, Object* o) {
    d.addStandardDelegate(o, 0);
};
static_assert(targetable<Delegate> && !targetable<AllAtOnceOnly> && !targetable<Ref>);
static_assert(standard<Delegate> && standard<AllAtOnceOnly> && !standard<Ref>);

class VLTouchDispatcherTest : public ::testing::Test {
protected:
    // The count is taken before the dispatcher is made, so the dispatcher itself is part of the
    // leak check.
    void SetUp() override {
        _liveAtStart = Ref::liveObjectCount();
        _dispatcher = RefPtr<VLTouchDispatcher>::make();
    }
    // The fixture's references go first and the pool is drained after them; an object still
    // waiting in the pool when the count is compared would look like a leak.
    void TearDown() override {
        // The hooks capture locals of the test body by reference, and those are gone by now.
        for (auto& d : _delegates)
            d->onCall = nullptr;
        _delegates.clear();
        _dispatcher.reset();
        _touches.clear();
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    // The fixture keeps a reference, so the returned pointer stays valid for the whole test, even
    // after the dispatcher has dropped the delegate.
    Delegate* delegate(const std::string& name, bool claims = true) {
        _delegates.push_back(RefPtr<Delegate>::make(&journal, name, claims));
        return _delegates.back().get();
    }
    // Touches are made on demand, with the identifier equal to the index: the first touches({1})
    // makes 0 and 1 and returns 1. Asking for the same identifier again gives the same object, so
    // a later move can be matched to the touch that was claimed. Identifiers must not be negative.
    VLTouchSet touches(std::initializer_list<long> ids) {
        VLTouchSet set;
        for (long id : ids) {
            while (_touches.size() <= static_cast<std::size_t>(id))
                _touches.push_back(RefPtr<VLTouch>::make(static_cast<long>(_touches.size()), CGPoint{}));
            set.push_back(_touches[id].get());
        }
        return set;
    }

    // Declared first so that it is destroyed last, after the references held by the other members.
    AutoreleasePool _pool;
    long _liveAtStart = 0;
    std::vector<std::string> journal;
    std::vector<RefPtr<Delegate>> _delegates;
    std::vector<RefPtr<VLTouch>> _touches;
    RefPtr<VLTouchDispatcher> _dispatcher;
};

TEST_F(VLTouchDispatcherTest, ASwallowingHandlerKeepsItsTouchesFromEveryoneAfterIt) {
    VLTouchDispatcher& d = *_dispatcher;
    // Registered against the calling order on purpose: priority -1 comes before 0, so "first"
    // claims and swallows touch 1 before "second" is asked.
    d.addTargetedDelegate(delegate("second"), 0, false);
    d.addTargetedDelegate(delegate("first"), -1, true);
    d.addStandardDelegate(delegate("standard"), 0);
    d.touchesBegan(touches({1}), nullptr);
    d.touchesMoved(touches({1}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:began1", "first:moved1"}));
}

TEST_F(VLTouchDispatcherTest, ADeclinedTouchNeverComesBackAndOthersPassThrough) {
    VLTouchDispatcher& d = *_dispatcher;
    d.addTargetedDelegate(delegate("picky", false), -1, true);
    d.addTargetedDelegate(delegate("keen"), 0, false);
    d.addStandardDelegate(delegate("standard"), 0);
    // Touch 1 passes through both targeted delegates before touch 2 starts, and the standard
    // delegate gets both in one call afterwards. Swallowing takes effect only with a claim, so
    // picky, which declines, holds nothing back.
    d.touchesBegan(touches({1, 2}), nullptr);
    d.touchesMoved(touches({1}), nullptr);
    d.touchesEnded(touches({1}), nullptr);
    d.touchesMoved(touches({1}), nullptr);
    // Delegate journals only began and moved of the all-at-once calls, so touchesEnded leaves no
    // entry for "standard".
    EXPECT_EQ(journal, (std::vector<std::string>{"picky:began1", "keen:began1", "picky:began2", "keen:began2",
                                                 "standard:all-began12", "keen:moved1", "standard:all-moved1",
                                                 "keen:ended1", "standard:all-moved1"}))
        << "a non-swallowing claim leaves the touch to the standard handlers; after ended it is no longer "
           "claimed";
}

TEST_F(VLTouchDispatcherTest, ChangesMadeDuringADispatchWaitUntilItEnds) {
    VLTouchDispatcher& d = *_dispatcher;
    Delegate* leaving = delegate("leaving");
    Delegate* remover = delegate("remover", false);
    Delegate* fleeting = delegate("fleeting");
    d.addTargetedDelegate(remover, -1, false);
    d.addTargetedDelegate(leaving, 0, false);
    // The remover has the lowest priority number and declines the touch, so its hook runs while
    // "leaving" is still waiting for its turn. Adding and removing "fleeting" within the same
    // dispatch must cancel out.
    remover->onCall = [&] {
        d.removeDelegate(leaving);
        d.addTargetedDelegate(fleeting, -5, true);
        d.removeDelegate(fleeting);
    };
    d.touchesBegan(touches({1}), nullptr);
    remover->onCall = nullptr;
    d.touchesBegan(touches({2}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"remover:began1", "leaving:began1", "remover:began2"}))
        << "the removed delegate saw the rest of its dispatch; the fleeting one was never registered";
    EXPECT_EQ(d.findHandler(fleeting), nullptr);
    // The one handler left is the remover's.
    EXPECT_EQ(d.targetedHandlers().size(), 1u);
}

// What a layer does when a touch opens a modal window over it (removes and re-adds itself in front,
// swallowing), and when one re-registers and then leaves the scene within the same touch.
TEST_F(VLTouchDispatcherTest, ReRegisteringDuringADispatchKeepsTheLastRegistration) {
    VLTouchDispatcher& d = *_dispatcher;
    Delegate* a = delegate("a");
    Delegate* b = delegate("b");
    Delegate* behind = delegate("behind", false);
    d.addTargetedDelegate(a, 0, false);
    d.addTargetedDelegate(b, 5, false);
    d.addTargetedDelegate(behind, 3, false);
    // The calling order is a (0), behind (3), b (5), so the hook runs before the other two have
    // been called. It adds b while b is still registered, and the later removal has to win over
    // that.
    a->onCall = [&] {
        // a comes back in front of everyone, now swallowing; b comes back and then leaves for good.
        d.removeDelegate(a);
        d.addTargetedDelegate(a, -10, true);
        d.addTargetedDelegate(b, 1, false);
        d.removeDelegate(b);
    };
    d.touchesBegan(touches({1}), nullptr);
    a->onCall = nullptr;
    ASSERT_NE(d.findHandler(a), nullptr);
    EXPECT_EQ(d.findHandler(a)->priority(), -10);
    // The cast holds because a was registered through addTargetedDelegate.
    EXPECT_TRUE(static_cast<VLTargetedTouchHandler*>(d.findHandler(a))->swallowsTouches());
    EXPECT_EQ(d.findHandler(b), nullptr);
    // Entries from the dispatch that made the changes are dropped; what counts here is who gets
    // the next touch.
    journal.clear();
    d.touchesBegan(touches({2}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:began2"}))
        << "a's touches no longer reach the delegate behind it, and b takes none";
}

// The touch that made a layer re-register is still its own: its moves and its end come to the delegate's
// new registration, whether it removed itself first or only registered again, and nothing after the end.
TEST_F(VLTouchDispatcherTest, ATouchClaimedWhileReRegisteringStaysClaimed) {
    for (const bool removesFirst : {true, false}) {
        VLTouchDispatcher& d = *_dispatcher;
        // Both passes share one fixture, so the registrations and journal of the first must not
        // reach the second.
        d.removeAllDelegates();
        journal.clear();
        Delegate* modal = delegate("modal");
        Delegate* other = delegate("other", false);
        d.addTargetedDelegate(modal, 0, false);
        d.addTargetedDelegate(other, 5, false);
        modal->onCall = [&, removesFirst] {
            if (removesFirst)
                d.removeDelegate(modal);
            d.addTargetedDelegate(modal, -10, true);
        };
        // The hook asks for the new registration before vlTouchBegan has returned its claim. The
        // claim therefore falls to the old registration and has to be carried over to the new one.
        // "other" still sees this touch, since the old registration does not swallow.
        d.touchesBegan(touches({1}), nullptr);
        modal->onCall = nullptr;
        d.touchesMoved(touches({1}), nullptr);
        d.touchesEnded(touches({1}), nullptr);
        // The touch has ended, so this move must reach nobody: modal's claim is gone and "other"
        // declined at the start.
        d.touchesMoved(touches({1}), nullptr);
        EXPECT_EQ(journal,
                  (std::vector<std::string>{"modal:began1", "other:began1", "modal:moved1", "modal:ended1"}))
            << (removesFirst ? "removed and added again" : "added again");
        auto* handler = static_cast<VLTargetedTouchHandler*>(d.findHandler(modal));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->priority(), -10);
        EXPECT_TRUE(handler->claimedTouches().empty());
    }
}

TEST_F(VLTouchDispatcherTest, PrioritiesOrderHandlersAndNewcomersGoFirstAmongEquals) {
    VLTouchDispatcher& d = *_dispatcher;
    Delegate* old = delegate("old", false);
    Delegate* young = delegate("young", false);
    Delegate* last = delegate("last", false);
    d.addTargetedDelegate(old, 0, false);
    d.addTargetedDelegate(last, 3, false);
    d.addTargetedDelegate(young, 0, false);
    d.touchesBegan(touches({1}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"young:began1", "old:began1", "last:began1"}));
    journal.clear();
    // Moving "last" from 3 to 0 leaves it behind the two already there, whereas a new registration
    // at 0 would go in front of them.
    d.setPriority(0, last);
    d.touchesBegan(touches({1}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"young:began1", "old:began1", "last:began1"}))
        << "a priority change keeps the order among equals";
}

TEST_F(VLTouchDispatcherTest, APriorityChangedDuringADispatchReordersAfterIt) {
    VLTouchDispatcher& d = *_dispatcher;
    Delegate* a = delegate("a", false);
    Delegate* b = delegate("b", false);
    Delegate* c = delegate("c", false);
    d.addTargetedDelegate(a, 0, false);
    d.addTargetedDelegate(b, 1, false);
    d.addTargetedDelegate(c, 2, false);
    // When this runs, c is still to be called. Moving it to the front at once could call it twice
    // or skip another delegate, so touch 1 keeps the order a, b, c and touch 2 gets c, a, b.
    a->onCall = [&] { d.setPriority(-1, c); };
    d.touchesBegan(touches({1}), nullptr);
    a->onCall = nullptr;
    d.touchesBegan(touches({2}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:began1", "b:began1", "c:began1", "c:began2", "a:began2",
                                                 "b:began2"}))
        << "each handler once in the dispatch that changed the priority, the new order from the next";
}

TEST_F(VLTouchDispatcherTest, TouchesAreIgnoredWhileDispatchIsOffAndRemoveAllEmptiesBothLists) {
    VLTouchDispatcher& d = *_dispatcher;
    Delegate* a = delegate("a");
    d.addTargetedDelegate(a, 0, false);
    d.addStandardDelegate(delegate("s"), 0);
    d.setDispatchEvents(false);
    d.touchesBegan(touches({1}), nullptr);
    EXPECT_TRUE(journal.empty());
    d.setDispatchEvents(true);
    // a claims the touch without swallowing it, so "s" is still due in this dispatch and must be
    // called although both lists have been told to empty.
    a->onCall = [&] { d.removeAllDelegates(); };
    d.touchesBegan(touches({1}), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:began1", "s:all-began1"}));
    EXPECT_TRUE(d.targetedHandlers().empty());
    EXPECT_TRUE(d.standardHandlers().empty());
}

} // namespace
