/*
 * Tests reference counting by hand, through smart handles and through autorelease pools. A probe
 * object adds one to a counter in the test when it dies, so each test can tell exactly when an
 * object went, and the fixture compares the number of live objects before and after to catch
 * leaks. Pools nest within a thread and are separate between threads.
 */
#include "platform/core/Ref.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/RefPtr.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Counts its own destruction, and can autorelease another object while dying.
class Probe : public Ref {
public:
    explicit Probe(int* destroyed, bool autoreleaseOnDeath = false)
        : _destroyed(destroyed), _autoreleaseOnDeath(autoreleaseOnDeath) {}
    ~Probe() override {
        ++*_destroyed;
        // The new probe takes the default flag and so creates no successor, which ends the chain
        // after two deaths.
        if (_autoreleaseOnDeath)
            (void)newAutoreleased<Probe>(_destroyed);
    }

private:
    int* _destroyed;
    bool _autoreleaseOnDeath;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { _liveAtStart = Ref::liveObjectCount(); }
    // This runs after the test body has returned, so its local pools and handles have already let
    // go of their objects.
    void TearDown() override { EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked"; }
    long _liveAtStart = 0;
};

TEST_F(RefTest, RetainAndReleaseBalance) {
    int destroyed = 0;
    Probe* p = new Probe(&destroyed);
    EXPECT_EQ(p->retainCount(), 1u);
    p->retain();
    p->release();
    EXPECT_EQ(destroyed, 0);
    p->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, AutoreleasedObjectLivesUntilThePoolDrains) {
    int destroyed = 0;
    AutoreleasePool pool;
    Probe* p = newAutoreleased<Probe>(&destroyed);
    // The handle adds its own reference to the pool's, making two; the drain takes one back and
    // leaves the count of 1 checked below.
    RefPtr<Probe> kept(newAutoreleased<Probe>(&destroyed));
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(p->retainCount(), 1u);
    pool.drain();
    EXPECT_EQ(destroyed, 1) << "only the unretained object dies";
    EXPECT_EQ(kept->retainCount(), 1u);
    kept.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefTest, ObjectsAutoreleasedWhileDrainingAreReleasedInTheSameDrain) {
    int destroyed = 0;
    AutoreleasePool pool;
    (void)newAutoreleased<Probe>(&destroyed, true);
    // The first probe's death adds an entry to the pool being drained, so the drain must go on
    // until nothing is left rather than stop at the entries it started with.
    pool.drain();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(pool.size(), 0u);
}

TEST_F(RefTest, PoolsNestAndTheInnerOneDrainsFirst) {
    int destroyed = 0;
    AutoreleasePool outer;
    (void)newAutoreleased<Probe>(&destroyed);
    {
        AutoreleasePool inner;
        EXPECT_EQ(AutoreleasePool::current(), &inner);
        (void)newAutoreleased<Probe>(&destroyed);
    }
    // Leaving the block drained the inner pool through its destructor; the outer pool's object is
    // still alive.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(AutoreleasePool::current(), &outer);
    outer.drain();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefTest, WorkerThreadsUseTheirOwnPool) {
    int destroyed = 0;
    AutoreleasePool mainPool;
    std::thread worker([&] {
        EXPECT_EQ(AutoreleasePool::current(), nullptr);
        AutoreleasePool taskPool;
        (void)newAutoreleased<Probe>(&destroyed);
    });
    // Besides ending the task, the join orders the worker's write to the plain counter before the
    // read below.
    worker.join();
    EXPECT_EQ(destroyed, 1) << "the task's objects die with the task";
    EXPECT_EQ(mainPool.size(), 0u);
}

TEST_F(RefTest, RefPtrCopiesMovesAndAdopts) {
    int destroyed = 0;
    {
        RefPtr<Probe> a = RefPtr<Probe>::make(&destroyed);
        EXPECT_EQ(a->retainCount(), 1u) << "make adopts the creator's reference";
        RefPtr<Probe> b = a;
        EXPECT_EQ(a->retainCount(), 2u);
        // A move hands the reference over without touching the count, so it stays at 2 and b is
        // left empty.
        RefPtr<Probe> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->retainCount(), 2u);
        RefPtr<Ref> base = c;
        EXPECT_EQ(a->retainCount(), 3u);
        c = a; // self-assignment through another handle keeps the count
        EXPECT_EQ(a->retainCount(), 3u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefTest, WeakRefGoesNullWhenTheObjectDies) {
    int destroyed = 0;
    WeakRef<Probe> weak;
    EXPECT_EQ(weak.get(), nullptr);
    {
        RefPtr<Probe> strong = RefPtr<Probe>::make(&destroyed);
        weak = WeakRef<Probe>(strong.get());
        EXPECT_EQ(weak.get(), strong.get());
    }
    EXPECT_EQ(weak.get(), nullptr);
    // A dead target and a handle never set both give null from get(); wasSet still remembers that
    // there was a target.
    EXPECT_TRUE(weak.wasSet());
}

} // namespace
