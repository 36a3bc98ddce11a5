#pragma once

#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

// A table of per-key entries that iterates in insertion order, whatever the keys' addresses, so that
// timers and actions of different targets run in the same order on every run. Entries keep their place
// while others are added or erased, so a walk can go on while the visited entries change the table; the
// index only finds entries and is never walked.
template <class Key, class Entry>
class VLOrderedTable {
public:
    using Iterator = typename std::list<Entry>::iterator;

    Entry* find(const Key& key) {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &*found->second;
    }

    const Entry* find(const Key& key) const {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &*found->second;
    }

    // Appends a new entry for a key that has none. The places of erased entries are taken again, so that a
    // table whose keys come and go every frame (a pooled sprite's actions) settles and allocates nothing.
    Entry& insert(const Key& key, Entry entry) {
        if (_spareEntries.empty()) {
            _entries.push_back(std::move(entry));
        } else {
            _spareEntries.front() = std::move(entry);
            _entries.splice(_entries.end(), _spareEntries, _spareEntries.begin());
        }
        auto last = std::prev(_entries.end());
        if (_spareIndex.empty()) {
            _index.emplace(key, last);
        } else {
            auto node = std::move(_spareIndex.back());
            _spareIndex.pop_back();
            node.key() = key;
            node.mapped() = last;
            _index.insert(std::move(node));
        }
        return *last;
    }

    void erase(const Key& key) {
        auto found = _index.find(key);
        if (found == _index.end())
            return;
        // Out of the table first: the entry's destruction may release objects that call back into it.
        Entry removed = std::move(*found->second);
        _spareEntries.splice(_spareEntries.end(), _entries, found->second);
        _spareIndex.push_back(_index.extract(found));
    }

    // Room for `count` entries in all, kept and spare, made now: the table then takes in keys without
    // allocating until it holds more than that.
    void reserve(std::size_t count) {
        _index.reserve(count);
        _spareIndex.reserve(count);
        while (_entries.size() + _spareEntries.size() < count)
            _spareEntries.emplace_back();
        // An index node is only made by a key's way in; the default key is never a live one here.
        while (_index.size() + _spareIndex.size() < count && _index.find(Key{}) == _index.end()) {
            _index.emplace(Key{}, _entries.end());
            _spareIndex.push_back(_index.extract(Key{}));
        }
    }
    // Entries the table holds room for without allocating.
    std::size_t capacity() const { return _entries.size() + _spareEntries.size(); }

    Iterator begin() { return _entries.begin(); }
    Iterator end() { return _entries.end(); }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

private:
    std::list<Entry> _entries;
    std::unordered_map<Key, Iterator> _index;
    std::list<Entry> _spareEntries;
    std::vector<typename std::unordered_map<Key, Iterator>::node_type> _spareIndex;
};
