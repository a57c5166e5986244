#pragma once
// A set of pointers kept in creation order (by a 64-bit key: an object id or component serial),
// made for registries that change every frame: adding a newer item is a push, removing one is a
// binary search that leaves a hole, and holes and out-of-order additions are tidied up only when
// someone reads the set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

template <class P>
class OrderedSet {
public:
    struct Entry {
        uint64_t key;
        P* item;  // nullptr: removed
    };

    void Insert(uint64_t key, P* item) {
        if (sorted_ == entries_.size() && (entries_.empty() || key >= entries_.back().key)) ++sorted_;
        entries_.push_back({key, item});
        ++version_;
    }
    // Removes the item with that key (no-op when absent).
    void Erase(uint64_t key) {
        auto sortedEnd = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
        auto it = std::lower_bound(entries_.begin(), sortedEnd, key,
                                   [](const Entry& e, uint64_t k) { return e.key < k; });
        while (it != sortedEnd && it->key == key && !it->item) ++it;  // a hole left by an earlier removal
        if (it == sortedEnd || it->key != key) {
            // Added out of order since the last tidy-up: the short unsorted tail.
            it = std::find_if(sortedEnd, entries_.end(), [&](const Entry& e) { return e.key == key && e.item; });
            if (it == entries_.end()) return;
        }
        it->item = nullptr;
        ++holes_;
        ++version_;
        if (holes_ > 32 && holes_ * 2 > entries_.size()) Tidy();
    }
    void Clear() {
        entries_.clear();
        holes_ = 0;
        sorted_ = 0;
        ++version_;
    }
    // Sorted, without holes: the out-of-order tail is sorted and merged in (linear, not a sort
    // of the whole set, so showing an old object again stays cheap).
    void Tidy() {
        auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
        if (sorted_ < entries_.size()) {
            auto mid = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
            std::stable_sort(mid, entries_.end(), byKey);
            std::inplace_merge(entries_.begin(), mid, entries_.end(), byKey);
        }
        if (holes_) {
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.item; }),
                           entries_.end());
            holes_ = 0;
        }
        sorted_ = entries_.size();
    }
    // Visits the items in key order. `fn` must not change the set; returning true stops.
    template <class Fn>
    void ForEach(Fn&& fn) {
        if (sorted_ < entries_.size()) Tidy();
        for (const Entry& e : entries_)
            if (e.item && fn(e.item)) return;
    }
    P* First() {
        P* found = nullptr;
        ForEach([&](P* p) { found = p; return true; });
        return found;
    }
    bool Empty() const { return entries_.size() == holes_; }
    size_t Size() const { return entries_.size() - holes_; }
    // Bumped on every change (views built from the set compare it).
    uint64_t Version() const { return version_; }

private:
    std::vector<Entry> entries_;
    size_t holes_ = 0;
    size_t sorted_ = 0;  // entries_[0, sorted_) are in key order
    uint64_t version_ = 0;
};

}  // namespace platform
