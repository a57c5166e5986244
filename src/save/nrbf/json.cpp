/*
 * Turns messages into a JSON tree and back, keeping capacity, version, hash size, float bits and
 * sharing. ToJson gives each message its own Out, which first counts how often each nested object
 * occurs and only then builds the tree, since a shared object must carry its id where it first
 * appears. FromJson gives each message its own In, so ids are local to a message, while the tally
 * of unused list room runs through all messages of a call. In reports a bad value by throwing a
 * JsonFail that starts with its path, and FromJson turns that into an Error.
 */
#include "save/nrbf/json.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "save/nrbf/records.h"

namespace nrbf {
namespace {

using nlohmann::json;

struct JsonFail {
  std::string What;
};

// ---- to JSON ------------------------------------------------------------------------------

class Out {
 public:
  // Counts how often each object appears, so that shared ones get an id.
  template <class T>
  void Count(const std::shared_ptr<T>& p) {
    // Null entries are not objects and get no count.
    if (!p) return;
    // Children are counted on the first visit only, because a shared object's body is written
    // once. If list A stands twice and holds X, X is counted once and needs no id.
    if (++uses_[p.get()] > 1) return;
    if constexpr (!std::is_same_v<T, Dict>)
      for (const auto& e : p->Items) CountItem(e);
  }
  // Plain elements (numbers, booleans, strings) cannot be shared; the more specialised overload
  // below takes the shared_ptr ones.
  template <class T>
  void CountItem(const T&) {}
  template <class T>
  void CountItem(const std::shared_ptr<T>& p) { Count(p); }

  json Value(int32_t v) { return v; }
  json Value(bool v) { return v; }
  json Value(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }
  json Value(float f) {
    // Widening a float to double is exact, so In::Item gets the same float back when it narrows
    // the number.
    if (std::isfinite(f)) return static_cast<double>(f);
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Writing the raw bits keeps a NaN's sign and payload, which a plain "nan" would lose.
    return fmt::format("nan:{:08x}", bits);
  }
  template <class T>
  json Value(const std::shared_ptr<T>& p) {
    if (!p) return nullptr;
    auto u = uses_.find(p.get());
    // A count above 1 means the object stands in several places: it is written in full with an id
    // the first time and as {"same_as": id} after that. Objects met once carry no id.
    if (u != uses_.end() && u->second > 1) {
      auto [it, first] = ids_.try_emplace(p.get(), static_cast<int>(ids_.size() + 1));
      if (!first) return json{{"same_as", it->second}};
      json j = Body(*p);
      j["id"] = it->second;
      return j;
    }
    return Body(*p);
  }
  template <class T>
  json Body(const List<T>& l) {
    json items = json::array();
    for (const auto& e : l.Items) items.push_back(Value(e));
    return json{{"capacity", l.Capacity}, {"version", l.Version}, {"items", std::move(items)}};
  }
  json Body(const Dict& d) {
    json pairs = json::array();
    // Pairs are two-element arrays rather than members of a JSON object, because nlohmann's
    // default object sorts its keys and the enumeration order would be lost.
    for (const auto& [k, v] : d.Pairs) pairs.push_back(json::array({k, v}));
    return json{{"version", d.Version},
                {"hash_size", d.HashSize},
                {"comparer", d.Comp == Comparer::Generic ? "generic" : "non-randomized"},
                {"pairs", std::move(pairs)}};
  }

 private:
  // Keyed by address, which works because the message stays alive and unchanged while Out is in
  // use.
  std::unordered_map<const void*, int> uses_;
  std::unordered_map<const void*, int> ids_;
};

// ---- from JSON ----------------------------------------------------------------------------

class In {
 public:
  const json& Field(const json& j, const char* name, const std::string& where) {
    // Tested before at(), whose own exception FromJson does not catch.
    if (!j.is_object() || !j.contains(name)) throw JsonFail{where + ": missing \"" + name + "\""};
    return j.at(name);
  }
  explicit In(uint64_t& slackBytes) : slackBytes_(slackBytes) {}

  int32_t Int(const json& j, const std::string& where) {
    // The library stores 3.0 as a floating-point number, so it is refused here although its value
    // is whole.
    if (!j.is_number_integer()) throw JsonFail{where + ": expected an integer"};
    // Numbers above INT64_MAX are kept unsigned; read as signed they would wrap.
    bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                          : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
    if (!inRange) throw JsonFail{where + ": integer out of 32-bit range"};
    return static_cast<int32_t>(j.get<int64_t>());
  }
  void Item(const json& j, int32_t& out, const std::string& where) { out = Int(j, where); }
  void Item(const json& j, bool& out, const std::string& where) {
    if (!j.is_boolean()) throw JsonFail{where + ": expected true or false"};
    out = j.get<bool>();
  }
  void Item(const json& j, std::optional<std::string>& out, const std::string& where) {
    if (j.is_null()) out.reset();
    else if (j.is_string()) out = j.get<std::string>();
    else throw JsonFail{where + ": expected a string or null"};
  }
  void Item(const json& j, float& out, const std::string& where) {
    if (j.is_number()) {
      // The test is a negated <= so that a NaN held in a JSON number is refused too; it would slip
      // through a plain > comparison.
      double d = j.get<double>();
      // Beyond the largest float it would become infinity (which is written "inf").
      if (!(std::fabs(d) <= static_cast<double>(FLT_MAX)))
        throw JsonFail{where + ": number beyond the range of a 32-bit float"};
      out = static_cast<float>(d);
      return;
    }
    if (j.is_string()) {
      const auto& s = j.get_ref<const std::string&>();
      if (s == "inf") { out = INFINITY; return; }
      if (s == "-inf") { out = -INFINITY; return; }
      // "nan:" and exactly 8 hex digits of a NaN's bits.
      if (s.size() == 12 && s.compare(0, 4, "nan:") == 0) {
        uint32_t bits = 0;
        bool hex = true;
        for (size_t i = 4; i < 12 && hex; ++i) {
          char c = s[i];
          // Digits may be in either case. A bad character gives -1, which ends the loop; the mask
          // below only keeps that last shift well defined.
          int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
          hex = v >= 0;
          bits = bits << 4 | static_cast<uint32_t>(v & 0xF);
        }
        if (hex) {
          std::memcpy(&out, &bits, 4);
          // Digits that spell another value, such as "nan:3f800000" (the bits of 1.0), fall
          // through to the error at the end.
          if (std::isnan(out)) return;
        }
      }
    }
    throw JsonFail{where + ": expected a number, \"inf\", \"-inf\" or \"nan:XXXXXXXX\" (8 hex digits of a NaN)"};
  }
  template <class T>
  void Item(const json& j, std::shared_ptr<T>& out, const std::string& where) {
    // The caller passes a fresh, empty pointer, so returning here leaves a null entry.
    if (j.is_null()) return;
    if (j.is_object() && j.contains("same_as")) {
      auto it = shared_.find(Int(j.at("same_as"), where));
      if (it == shared_.end()) throw JsonFail{where + ": \"same_as\" names no earlier object"};
      out = std::static_pointer_cast<T>(it->second);
      // shared_ holds void pointers, so the recorded type hash is what justifies the static cast
      // above; a FloatList id used where an IntList belongs stops here.
      if (!out || typeid(T).hash_code() != types_.at(it->first))
        throw JsonFail{where + ": \"same_as\" names an object of another type"};
      return;
    }
    auto p = std::make_shared<T>();
    Body(j, *p, where);
    if (j.is_object() && j.contains("id")) {
      int id = Int(j.at("id"), where + ".id");
      // The id is registered after the body has been read, so an object cannot name itself from
      // inside and no cycle can arise.
      if (!shared_.emplace(id, p).second) throw JsonFail{where + ": id " + std::to_string(id) + " used twice"};
      types_[id] = typeid(T).hash_code();
    }
    out = p;
  }
  template <class T>
  void Body(const json& j, List<T>& l, const std::string& where) {
    l.Capacity = Int(Field(j, "capacity", where), where + ".capacity");
    l.Version = Int(Field(j, "version", where), where + ".version");
    const json& items = Field(j, "items", where);
    // The items are checked to be an array first, because the capacity checks below use their
    // count.
    if (!items.is_array()) throw JsonFail{where + ".items: expected an array"};
    if (l.Capacity > detail::kMaxArrayLength)
      throw JsonFail{where + ".capacity: " + std::to_string(l.Capacity) + " out of range (0 to " +
                     std::to_string(detail::kMaxArrayLength) + ")"};
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number that
    // passes the comparison.
    if (l.Capacity < 0 || static_cast<size_t>(l.Capacity) < items.size())
      throw JsonFail{where + ".capacity: " + std::to_string(l.Capacity) + " is less than the " +
                     std::to_string(items.size()) + " items"};
    // Unused capacity of a list of numbers or booleans is written out as zeros: a few bytes of
    // JSON must not ask for a huge file. A save's lists hold a few thousand entries at most.
    if constexpr (std::is_arithmetic_v<T>) {
      // Capacity 1000 with 10 integers adds 990 * 4 = 3960 bytes; for booleans it would add 990.
      // slackBytes_ refers to FromJson's counter, so many small lists add up to the same limit as
      // one large list.
      slackBytes_ += (static_cast<uint64_t>(l.Capacity) - items.size()) * (std::is_same_v<T, bool> ? 1 : 4);
      if (slackBytes_ > kMaxSlackBytes)
        throw JsonFail{where + ".capacity: " + std::to_string(l.Capacity) + " asks for more unused room than a file may " +
                       "hold (" + std::to_string(kMaxSlackBytes >> 20) + " MiB of zeros in all)"};
    }
    l.Items.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      // Read into a local first, because vector<bool> has no real bool elements that Item could
      // take by reference.
      T v{};
      Item(items[i], v, where + ".items[" + std::to_string(i) + "]");
      l.Items[i] = std::move(v);
    }
  }
  void Body(const json& j, Dict& d, const std::string& where) {
    d.Version = Int(Field(j, "version", where), where + ".version");
    d.HashSize = Int(Field(j, "hash_size", where), where + ".hash_size");
    if (d.HashSize < 0 || d.HashSize > detail::kMaxArrayLength)
      throw JsonFail{where + ".hash_size: " + std::to_string(d.HashSize) + " out of range (0 to " +
                     std::to_string(detail::kMaxArrayLength) + ")"};
    // Optional: without it the Dict keeps its default, Comparer::Generic.
    if (j.contains("comparer")) {
      const json& c = j.at("comparer");
      if (c == "generic") d.Comp = Comparer::Generic;
      else if (c == "non-randomized") d.Comp = Comparer::NonRandomized;
      else throw JsonFail{where + ".comparer: expected \"generic\" or \"non-randomized\""};
    }
    const json& pairs = Field(j, "pairs", where);
    if (!pairs.is_array()) throw JsonFail{where + ".pairs: expected an array"};
    // HashSize is known not to be negative by now, so the cast keeps its value.
    if (pairs.size() > static_cast<size_t>(d.HashSize))
      throw JsonFail{where + ".hash_size: " + std::to_string(d.HashSize) + " is less than the " +
                     std::to_string(pairs.size()) + " pairs"};
    for (size_t i = 0; i < pairs.size(); ++i) {
      const json& p = pairs[i];
      std::string w = where + ".pairs[" + std::to_string(i) + "]";
      if (!p.is_array() || p.size() != 2 || !p[0].is_string())
        throw JsonFail{w + ": expected [\"key\", value]"};
      d.Pairs.emplace_back(p[0].get<std::string>(), Int(p[1], w));
    }
  }

 private:
  static constexpr uint64_t kMaxSlackBytes = 4u << 20;
  uint64_t& slackBytes_;
  std::map<int, std::shared_ptr<void>> shared_;
  std::map<int, size_t> types_;
};

// Turns the runtime shape into a static type by stepping through the variant's alternatives until
// the index matches. This relies on Shape listing the shapes in the same order as Message.
template <size_t I = 0>
Message Make(Shape s, const json& j, In& in, const std::string& where) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (static_cast<size_t>(s) == I) {
      std::variant_alternative_t<I, Message> v;
      in.Body(j, v, where);
      return Message(std::in_place_index<I>, std::move(v));
    }
    return Make<I + 1>(s, j, in, where);
  } else {
    throw JsonFail{where + ": unknown shape"};
  }
}

}  // namespace

json ToJson(const std::vector<Message>& messages) {
  json list = json::array();
  for (const Message& m : messages) {
    // A new Out for each message restarts both the counts and the ids.
    Out out;
    json j = std::visit([&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      // The root is a value, not a shared_ptr, so only its elements are counted.
      if constexpr (!std::is_same_v<T, Dict>)
        for (const auto& e : v.Items) out.CountItem(e);
      return out.Body(v);
    }, m);
    json withShape = json{{"shape", ShapeName(ShapeOf(m))}};
    withShape.update(j);
    list.push_back(std::move(withShape));
  }
  return json{{"messages", std::move(list)}};
}

Result<std::vector<Message>> FromJson(const json& j) {
  std::vector<Message> out;
  try {
    if (!j.is_object() || !j.contains("messages") || !j.at("messages").is_array())
      throw JsonFail{"expected an object with a \"messages\" array"};
    const json& ms = j.at("messages");
    // Declared outside the loop so that the limit on unused room covers the whole file.
    uint64_t slackBytes = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
      std::string where = "messages[" + std::to_string(i) + "]";
      In in(slackBytes);
      const json& shape = in.Field(ms[i], "shape", where);
      auto s = shape.is_string() ? ShapeFromName(shape.get<std::string>()) : std::nullopt;
      if (!s) throw JsonFail{where + ".shape: not one of the shapes"};
      out.push_back(Make(*s, ms[i], in, where));
    }
  } catch (const JsonFail& f) {
    // JSON input has no byte offset to report, so the path inside What says where the problem is.
    // Messages already read are dropped.
    return Error{0, 0, "", f.What};
  }
  return out;
}

}  // namespace nrbf
