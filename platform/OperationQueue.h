#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A queue of operations run by at most `maxConcurrent` threads at a time, in the order added (with one
// thread, strictly one after the other). It can be suspended, and waited on. Each operation runs inside an
// AutoreleasePool of its own. Destroying the queue waits for the operations already added.
class OperationQueue {
public:
    using Operation = std::function<void()>;

    explicit OperationQueue(std::string name, int maxConcurrent = 1);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void add(Operation operation);
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Operations added and not finished (running ones included).
    std::size_t operationCount() const;
    void setSuspended(bool suspended);
    // Drops the operations that have not started.
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    const std::string& name() const { return _name; }

private:
    void work();
    bool canStart() const;

    const std::string _name;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Operation> _pending;
    std::vector<std::thread> _threads;
    int _max = 1;
    int _running = 0;
    bool _suspended = false;
    bool _stopping = false;
};

} // namespace platform
