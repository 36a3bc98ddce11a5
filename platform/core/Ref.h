#pragma once

#include <atomic>
#include <memory>
#include <string>

// The object model every engine and game class stands on: an intrusive reference count.
//
// An object starts with one reference, owned by whoever created it. `retain` adds an owner, `release` drops
// one and deletes the object with the last. `autorelease` hands the creator's reference to the innermost
// autorelease pool of the calling thread, which releases it when drained: the main thread's pool is drained
// once per frame by the frame loop, and every task on a worker queue runs inside a pool of its own. Class
// operations that act as factories return autoreleased objects, so the caller owns nothing unless it retains.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned retainCount() const { return _referenceCount.load(std::memory_order_relaxed); }

    // What the object is, for logs and debuggers; "<ClassName = 0x...>" unless a class says more. Containers
    // describe their elements through it.
    virtual std::string description() const;

    // The shared liveness flag behind weak handles; created on first use.
    std::shared_ptr<const std::atomic<bool>> aliveFlag() const;

    // Objects alive in this process; tests use it to prove balance.
    static long liveObjectCount();

protected:
    Ref();
    virtual ~Ref();

private:
    std::atomic<unsigned> _referenceCount{1};
    mutable std::shared_ptr<std::atomic<bool>> _alive;
    mutable std::atomic_flag _aliveLock = ATOMIC_FLAG_INIT;
};

// Creates an object whose creator's reference already sits in the current autorelease pool: the factory
// form. The object lives until the pool drains unless somebody retains it.
template <class T, class... Args>
[[nodiscard]] T* newAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}
