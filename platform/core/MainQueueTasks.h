#pragma once

#include <functional>
#include <memory>

namespace platform {

// Tasks for the main queue on behalf of an owner that is not reference-counted: a task still queued when
// its owner (and with it this member) is gone does not run, so it never reaches a destroyed owner.
class MainQueueTasks {
public:
    void async(std::function<void()> task) const;

private:
    const std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

} // namespace platform
