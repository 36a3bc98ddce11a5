/*
 * Wraps each task with a weak reference to `_alive`, checked just before the task would run.
 */
#include "platform/core/MainQueueTasks.h"

#include "platform/core/DispatchQueue.h"

namespace platform {

void MainQueueTasks::async(std::function<void()> task) const {
    DispatchQueue::main().async([alive = std::weak_ptr<int>(_alive), task = std::move(task)] {
        if (!alive.expired())
            task();
    });
}

} // namespace platform
