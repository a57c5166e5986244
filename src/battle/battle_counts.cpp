/*
 * Keeps counts per unit type in a short list searched from the front, new types going to the end.
 */
#include "battle/battle_counts.h"

#include <algorithm>

namespace battle {

int& TypeCounts::operator[](int type) {
    for (auto& e : _entries)
        if (e.first == type) return e.second;
    _entries.emplace_back(type, 0);
    // The reference holds only until another new type is added, which may move the entries.
    return _entries.back().second;
}

int TypeCounts::Get(int type) const {
    for (const auto& e : _entries)
        if (e.first == type) return e.second;
    return 0;
}

bool TypeCounts::Contains(int type) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const auto& e) { return e.first == type; });
}

int TypeCounts::Sum() const {
    int s = 0;
    for (const auto& e : _entries) s += e.second;
    return s;
}

}  // namespace battle
