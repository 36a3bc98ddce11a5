#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A queue of operations run by at most `maxConcurrent` threads at a time (with one thread, strictly one after
// the other): the pending operation of the highest priority starts first, and operations of one priority in
// the order added. It can be suspended, and waited on; an observer hears every change of the operation
// count. Each operation runs inside an AutoreleasePool of its own. Destroying the queue waits for the
// operations already added.
class OperationQueue {
public:
    using Operation = std::function<void()>;
    // The priorities of the original platform's queues; any other value works as well.
    enum Priority : int { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };
    // Called with the new count after each change (an operation added, finished or dropped), on the thread
    // that changed it, with no lock of the queue held.
    using CountObserver = std::function<void(std::size_t count)>;

    explicit OperationQueue(std::string name, int maxConcurrent = 1);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void add(Operation operation, int priority = Normal);
    void setOperationCountObserver(CountObserver observer);
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    // Operations added and not finished (running ones included).
    std::size_t operationCount() const;
    void setSuspended(bool suspended);
    // Drops the operations that have not started.
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    // Waits as waitUntilAllOperationsAreFinished does, then ends the queue's threads (a program's end, so
    // that none runs on into static destruction); what stays pending while suspended is kept, and an
    // operation that can start later starts a thread again.
    void stop();
    const std::string& name() const { return _name; }

private:
    struct Pending {
        int priority;
        std::uint64_t order;
        Operation operation;
    };
    void work();
    bool canStart() const;
    // Starts the threads the pending operations can use now. Caller holds the mutex.
    void startThreadsAsNeeded();
    void notifyCount(std::size_t count);

    const std::string _name;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Pending> _pending;
    std::uint64_t _nextOrder = 0;
    std::shared_ptr<const CountObserver> _observer;
    std::vector<std::thread> _threads;
    int _max = 1;
    int _running = 0;
    bool _suspended = false;
    bool _stopping = false;
};

} // namespace platform
