#include "platform/core/AutoreleasePool.h"

#include "platform/core/Ref.h"

#include <cassert>

namespace {
thread_local AutoreleasePool* innermostPool = nullptr;
}

AutoreleasePool::AutoreleasePool() : _outer(innermostPool) {
    innermostPool = this;
}

AutoreleasePool::~AutoreleasePool() {
    drain();
    assert(innermostPool == this && "autorelease pools must be destroyed in reverse order of creation");
    innermostPool = _outer;
}

void AutoreleasePool::add(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing can run destructors that autorelease again; those land at the back and are taken too.
    while (!_objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(_objects);
        for (Ref* object : batch)
            object->release();
    }
}

AutoreleasePool* AutoreleasePool::current() {
    return innermostPool;
}
