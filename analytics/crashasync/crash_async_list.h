#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <sched.h>
#include <vector>

// A doubly linked list that a signal handler can walk while another thread changes it. Writers (append,
// prepend, remove) take a spin lock; readers take no lock: they announce themselves in the reader count,
// follow next links only, and never allocate. A removed node is never freed while the list lives: it goes
// on the free list and a later append reuses it, so a reader that still holds it reads valid memory.
// Nodes are owned by the list and freed with it.
//
// The constructor is constexpr so that a process-wide list needs no dynamic initialisation, which a signal
// handler could otherwise race.
template <typename T>
class crash_async_list {
public:
    struct node {
        T value{};
        std::atomic<node*> prev{nullptr};
        std::atomic<node*> next{nullptr};
    };

    constexpr crash_async_list() = default;
    crash_async_list(const crash_async_list&) = delete;
    crash_async_list& operator=(const crash_async_list&) = delete;

    void append(const T& value) {
        lock();
        node* fresh = takeNode(value);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        node* oldTail = _tail.load();
        if (oldTail) {
            node* expected = nullptr;
            oldTail->next.compare_exchange_strong(expected, fresh);
            fresh->prev.store(oldTail);
            _tail.store(fresh);
        } else {
            _tail.store(fresh);
            node* expected = nullptr;
            _head.compare_exchange_strong(expected, fresh);
        }
        unlock();
    }

    void prepend(const T& value) {
        lock();
        node* fresh = takeNode(value);
        node* oldHead = _head.load();
        fresh->next.store(oldHead);
        fresh->prev.store(nullptr);
        if (oldHead)
            oldHead->prev.store(fresh);
        else
            _tail.store(fresh);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        _head.compare_exchange_strong(oldHead, fresh);
        unlock();
    }

    // Unlinks the first node whose value satisfies `matches`; false when there is none.
    template <typename Predicate>
    bool remove(Predicate matches) {
        lock();
        node* item = _head.load();
        while (item && !matches(item->value))
            item = item->next.load();
        if (!item) {
            unlock();
            return false;
        }
        node* before = item->prev.load();
        node* after = item->next.load();
        if (before) {
            node* expected = item;
            before->next.compare_exchange_strong(expected, after);
        } else {
            node* expected = item;
            _head.compare_exchange_strong(expected, after);
        }
        if (after)
            after->prev.store(before);
        else
            _tail.store(before);
        // Its next link stays as it was, so that a reader standing on it walks on into the list.
        item->prev.store(_free);
        _free = item;
        unlock();
        return true;
    }

    // Unlinks every node (readers may still be walking them; they stay valid).
    void clear() {
        while (remove([](const T&) { return true; })) {
        }
    }

    // Reading, safe in a signal handler: announce the reader, walk from `first` along `next`, then end.
    void beginReading() const { _readers.fetch_add(1, std::memory_order_seq_cst); }
    void endReading() const { _readers.fetch_sub(1, std::memory_order_seq_cst); }
    const node* first() const { return _head.load(std::memory_order_acquire); }
    static const node* next(const node* item) { return item->next.load(std::memory_order_acquire); }

    // How many nodes are linked; for writers and tests, not for a signal handler in a hurry.
    std::size_t count() const {
        beginReading();
        std::size_t n = 0;
        for (const node* item = first(); item; item = next(item))
            ++n;
        endReading();
        return n;
    }

    std::int32_t readerCount() const { return _readers.load(); }

private:
    void lock() {
        std::int32_t expected = 0;
        while (!_spinLock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
            expected = 0;
            sched_yield();
        }
    }
    void unlock() { _spinLock.store(0, std::memory_order_release); }

    node* takeNode(const T& value) {
        node* fresh = _free;
        if (fresh) {
            _free = fresh->prev.load();
        } else {
            _storage.push_back(std::make_unique<node>());
            fresh = _storage.back().get();
        }
        fresh->value = value;
        fresh->prev.store(nullptr);
        fresh->next.store(nullptr);
        return fresh;
    }

    std::atomic<std::int32_t> _spinLock{0};
    std::atomic<node*> _head{nullptr};
    std::atomic<node*> _tail{nullptr};
    mutable std::atomic<std::int32_t> _readers{0};
    // Unlinked nodes, chained through their previous links.
    node* _free = nullptr;
    std::vector<std::unique_ptr<node>> _storage;
};
