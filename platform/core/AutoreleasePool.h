#pragma once

#include <cstddef>
#include <vector>

class Ref;

// A pool of pending releases. Pools nest per thread: constructing one makes it the thread's innermost pool,
// and its destructor drains it and restores the outer one. The frame loop keeps one on the main thread and
// drains it once per frame; worker queues wrap each task in one, so objects autoreleased by background work
// neither leak nor outlive their task.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object);
    // Releases every object added so far. Objects autoreleased while draining land in this same pool and
    // are released in the same call.
    void drain();
    std::size_t size() const { return _objects.size(); }

    // The innermost pool of the calling thread, or null when the thread has none.
    static AutoreleasePool* current();

private:
    std::vector<Ref*> _objects;
    AutoreleasePool* _outer;
};
