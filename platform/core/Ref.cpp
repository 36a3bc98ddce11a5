/*
 * Counts the references to an object, deletes it when the last one goes, and keeps a process-wide
 * tally of live objects. The count is atomic, so threads can share ownership. A liveness flag,
 * made on demand and shared with weak handles, can outlast the object and is cleared in the
 * destructor.
 */
#include "platform/core/Ref.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {
std::atomic<long> liveObjects{0};
}

Ref::Ref() {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    // The flag is missing if no one asked for it. This store pairs with the acquire load in
    // WeakRef::get.
    if (_alive)
        _alive->store(false, std::memory_order_release);
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

std::string Ref::description() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence `free` as the deleter; if it fails, the mangled
    // name is printed.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<") + (status == 0 ? demangled.get() : mangled) + " = " + address + ">";
}

void Ref::retain() {
    const unsigned before = _referenceCount.fetch_add(1, std::memory_order_relaxed);
    if (before == 0) {
        platform::Log::error("retain of an object that was already freed (%p)", static_cast<void*>(this));
        std::abort();
    }
}

void Ref::release() {
    // The ordering makes what other owners wrote before their release visible to the thread that
    // deletes. `before` is the old count: 2 leaves one owner, 1 deletes.
    const unsigned before = _referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) {
        // Over-release is a programming error that would otherwise free memory twice.
        platform::Log::error("release of an object that was already freed (%p)", static_cast<void*>(this));
        std::abort();
    }
    if (before == 1)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool* pool = AutoreleasePool::current();
    if (!pool) {
        // Without a pool the reference could never be dropped: a leak in release builds, a stop in debug.
        platform::Log::error("autorelease with no pool in place on this thread (%p)",
                             static_cast<void*>(this));
#ifndef NDEBUG
        std::abort();
#endif
        return this;
    }
    // The count stays as it is, because the pool takes over the caller's reference.
    pool->add(this);
    return this;
}

std::shared_ptr<const std::atomic<bool>> Ref::aliveFlag() const {
    // A spin lock, so that two threads asking first at the same moment get the same flag.
    while (_aliveLock.test_and_set(std::memory_order_acquire)) {
    }
    if (!_alive)
        _alive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<const std::atomic<bool>> flag = _alive;
    _aliveLock.clear(std::memory_order_release);
    return flag;
}

long Ref::liveObjectCount() {
    return liveObjects.load(std::memory_order_relaxed);
}
