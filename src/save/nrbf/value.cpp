// Shape names, the growth rules of the .NET collections, value equality.
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "save/nrbf/nrbf.h"
#include "save/nrbf/records.h"

namespace nrbf {

namespace {
// Holds the value-level rules of the codec: shape names, capacities and hash sizes of collections,
// equality, cost and error text. FreshDict and CopiedDict derive a dictionary's hash size from its
// pair count, both drawing on GetPrime but by different routes. Equal and Cost each visit the
// message with a short-lived helper, Comparison or Costing, that walks nested lists and remembers
// the shared objects it has met. ShapeName and ShapeFromName use a shape's numeric value as its
// index here, so the order must follow the Shape enum.
constexpr const char* kShapeNames[] = {
    "List<int>", "List<bool>", "List<string>", "List<float>", "List<List<int>>",
    "List<List<float>>", "List<List<List<float>>>", "List<List<Dictionary<string,int>>>",
    "Dictionary<string,int>"};

bool IsPrime(int64_t n) {
  if (n < 2) return false;
  for (int64_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// The primes of the .NET hash helper's table, then its odd-number search beyond it.
constexpr int32_t kPrimes[] = {
    3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631,
    761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103,
    12143, 14591, 17519, 21023, 25229, 30293, 36353, 43627, 52361, 62851, 75431, 90523, 108631,
    130363, 156437, 187751, 225307, 270371, 324449, 389357, 467237, 560689, 672827, 807403,
    968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559,
    5999471, 7199369};

// Returns the first table entry not below min, so 14 gives 17. Past the table it tries odd
// numbers, passing over primes where i - 1 is a multiple of 101.
int64_t GetPrime(int64_t min) {
  for (int32_t p : kPrimes)
    if (p >= min) return p;
  for (int64_t i = min | 1; i < INT32_MAX; i += 2)
    if (IsPrime(i) && (i - 1) % 101 != 0) return i;
  return min;
}

// Equality that also compares sharing: an object that stands in several places in one value
// must stand in the same places in the other. Each pair of objects is compared once.
class Comparison {
 public:
  // Compares bits, not values: a NaN equals an identical NaN, while 0.0 and -0.0 differ.
  bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  bool Same(int32_t a, int32_t b) { return a == b; }
  bool Same(bool a, bool b) { return a == b; }
  bool Same(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }
  bool Same(const Dict& a, const Dict& b) {
    return a.Pairs == b.Pairs && a.Version == b.Version && a.HashSize == b.HashSize && a.Comp == b.Comp;
  }
  template <class T>
  bool Same(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if (!a || !b) return !a && !b;
    auto ab = ab_.find(a.get());
    // An object met before must pair with the same partner again. If a holds X twice and b holds
    // equal but separate Y and Z, X is paired with Y, so the second slot fails.
    if (ab != ab_.end()) return ab->second == b.get();
    // Catches the opposite case, where two objects in a face a single shared one in b.
    if (ba_.count(b.get())) return false;  // b already stands for another object
    ab_.emplace(a.get(), b.get());
    ba_.emplace(b.get(), a.get());
    return Same(*a, *b);
  }
  template <class T>
  bool Same(const List<T>& a, const List<T>& b) {
    if (a.Capacity != b.Capacity || a.Version != b.Version || a.Items.size() != b.Items.size())
      return false;
    for (size_t i = 0; i < a.Items.size(); ++i)
      if (!Same(a.Items[i], b.Items[i])) return false;
    return true;
  }

 private:
  std::unordered_map<const void*, const void*> ab_, ba_;
};

// What the reader spends; see detail::Cost.
class Costing {
 public:
  uint64_t Total = 0;
  template <class T>
  void Add(const List<T>& l) {
    // Counts the slots only: ten ints cost 64 + 40 = 104. What strings and nested objects add
    // comes from Entry.
    Total += detail::kCostObject + l.Items.size() * sizeof(T);
    for (const auto& e : l.Items) Entry(e);
  }
  void Add(const Dict& d) {
    Total += detail::kCostObject + d.Pairs.size() * sizeof(d.Pairs[0]);
    for (const auto& p : d.Pairs) Total += p.first.size() + 1;
  }

 private:
  // Plain numbers and bools add nothing, as their slot already holds them.
  template <class T>
  void Entry(const T&) {}
  void Entry(const std::optional<std::string>& s) {
    if (s) Total += s->size() + 1;
  }
  template <class T>
  void Entry(const std::shared_ptr<T>& p) {
    // The insert succeeds only on the first visit, so a shared object is charged once, though each
    // slot pointing to it still counts.
    if (p && seen_.insert(p.get()).second) Add(*p);
  }
  std::unordered_set<const void*> seen_;
};
}  // namespace

const char* ShapeName(Shape s) { return kShapeNames[static_cast<size_t>(s)]; }

std::optional<Shape> ShapeFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kShapeNames); ++i)
    if (name == kShapeNames[i]) return static_cast<Shape>(i);
  return std::nullopt;
}

// Doubles from 4 until n fits, so 5 items give 8. The 64-bit counter keeps the doubling from
// overflowing before the clamp.
int32_t FreshCapacity(size_t n) {
  if (n == 0) return 0;
  int64_t c = 4;
  while (c < static_cast<int64_t>(n)) c *= 2;
  return static_cast<int32_t>(c > INT32_MAX ? INT32_MAX : c);
}

// Replays growth by repeated adds: 3, 7, 17, 37. Ten pairs therefore end at 17.
int32_t FreshHashSize(size_t n) {
  if (n == 0) return 0;
  int64_t size = 3;  // the first Add initialises the buckets with GetPrime(0)
  while (size < static_cast<int64_t>(n)) size = GetPrime(2 * size);
  return static_cast<int32_t>(size);
}

Dict FreshDict(std::vector<std::pair<std::string, int32_t>> pairs) {
  Dict d;
  d.HashSize = FreshHashSize(pairs.size());
  // One version step per pair, as if each had been added singly.
  d.Version = static_cast<int32_t>(pairs.size());
  d.Pairs = std::move(pairs);
  return d;
}

// Sizes the table in one step from the count, so ten pairs give 11 where FreshDict gives 17.
Dict CopiedDict(std::vector<std::pair<std::string, int32_t>> pairs) {
  Dict d;
  d.HashSize = pairs.empty() ? 0 : static_cast<int32_t>(GetPrime(static_cast<int64_t>(pairs.size())));
  d.Version = static_cast<int32_t>(pairs.size());
  d.Pairs = std::move(pairs);
  return d;
}

std::string Error::Text() const {
  // A Message of 0 means no message number applies, and only the byte offset is printed.
  std::string where = Message ? fmt::format("message {}, byte {}", Message, Offset)
                              : fmt::format("byte {}", Offset);
  if (!Record.empty()) where += " (" + Record + ")";
  return where + ": " + What;
}

bool Equal(const Message& a, const Message& b) {
  // The std::get below needs both variants to hold the same alternative; it would throw otherwise.
  if (a.index() != b.index()) return false;
  Comparison c;
  return std::visit(
      [&](const auto& x) { return c.Same(x, std::get<std::decay_t<decltype(x)>>(b)); }, a);
}

namespace detail {

uint64_t Cost(const Message& m) {
  Costing c;
  std::visit([&](const auto& v) { c.Add(v); }, m);
  return c.Total;
}

// The limit counts input bytes, so escapes can make the result longer than max.
std::string Quote(std::string_view s, size_t max) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < max; ++i) {
    // Unsigned, so bytes from 0x80 up compare as large values and print as two hex digits.
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("\\x{:02x}", c);
    }
  }
  out += '"';
  if (s.size() > max) out += fmt::format("... ({} bytes)", s.size());
  return out;
}

}  // namespace detail

}  // namespace nrbf
