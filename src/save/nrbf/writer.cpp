// The writer follows .NET Framework's BinaryFormatter: objects are written breadth first from a
// queue, ids come from one counter that also advances on lookups of objects already seen (but not
// on a repeat of the object looked up last), value types (the key-value pairs) take negative ids
// and are written inline, and a class's metadata is written once per type name and referred to by
// later records of the same layout.
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "save/nrbf/nrbf.h"
#include "save/nrbf/records.h"

namespace nrbf {
namespace {

using namespace detail;

// Longest message the writer makes (a save takes a few kilobytes; the tools read no file larger).
constexpr size_t kMaxMessageBytes = 256u << 20;

// Thrown from any depth of the writer when a value cannot be written. EncodeWith catches it, cuts
// the output back to where the message began and returns What inside an Error.
struct EncodeFail {
  std::string What;
};

// Tells apart the objects that share one address: a list and its items array are both keyed by the
// list's address, a dictionary and its pairs array by the dictionary's.
enum Tag : int { kTagList, kTagItems, kTagEmpty, kTagDict, kTagPairs, kTagComparer };

struct Key {
  const void* P;
  int Tag;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<const void*>()(k.P) * 31 + static_cast<size_t>(k.Tag);
  }
};

template <class L>
struct Traits;

class Writer;
using WriteFn = void (*)(Writer&, const void*, int32_t);

// Appends one message to `out`. The queue and the id maps keep raw pointers and string views into
// the message, so it must stay alive and unchanged until Run returns.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out), start_(out.size()) {}

  // The root gets id 1, since its lookup is the first and the counter starts there. Each queued
  // function writes one record and queues the objects it refers to, so a reference can stand
  // before the record it points to.
  template <class Root>
  void Run(const Root& root, WriteFn fn, int tag) {
    bool isNew = false;
    int32_t rootId = Get(Key{&root, tag}, isNew);
    Byte(kHeader);
    I32(rootId);
    I32(-1);
    I32(1);
    I32(0);
    queue_.push_back({fn, &root, rootId});
    // By index, because the functions called here push to queue_ and a push may reallocate it; the
    // entry is copied out for the same reason.
    for (size_t head = 0; head < queue_.size(); ++head) {
      Pending p = queue_[head];
      p.Fn(*this, p.Obj, p.Id);
    }
    Byte(kMessageEnd);
  }

  // Object ids as ObjectWriter.InternalGetId hands them out.
  int32_t Get(Key k, bool& isNew) {
    if (havePrev_ && !prevIsString_ && prevKey_ == k) {
      isNew = false;
      return prevId_;
    }
    // Taken before the lookup, so finding a known object still uses up a number. Looking up A, B,
    // A, A gives 1, 2, 1, 1: the third call burns 3, the fourth returns early, and the next new
    // object gets 4.
    int32_t candidate = next_++;
    auto [it, inserted] = ids_.try_emplace(k, candidate);
    isNew = inserted;
    Remember(false, k, {}, it->second);
    return it->second;
  }
  // Strings are matched by content, not by address, and have a map of their own, but they share
  // the counter and the remembered last lookup with the objects. A string looked up between two
  // lookups of one object makes the second of them cost a number.
  int32_t GetString(std::string_view s, bool& isNew) {
    if (havePrev_ && prevIsString_ && prevString_ == s) {
      isNew = false;
      return prevId_;
    }
    int32_t candidate = next_++;
    auto [it, inserted] = stringIds_.try_emplace(s, candidate);
    isNew = inserted;
    Remember(true, {}, s, it->second);
    return it->second;
  }
  // Draws on the same counter, so -7 is followed by 8. The remembered last lookup stays as it was.
  int32_t ValueTypeId() { return -(next_++); }

  void Enqueue(WriteFn fn, const void* obj, int32_t id) { queue_.push_back({fn, obj, id}); }

  // Returns the id of the first record of this type name if its layout matches, else 0 (and
  // remembers this record when it is the first of its name).
  int32_t MetadataFor(std::string_view name, int members, int32_t id) {
    // Only the first layout of a name is remembered. If a dictionary with 3 members came first, a
    // later one with 4 finds the name, fails the count and gets 0, so it writes its metadata in
    // full; a later one with 3 refers to the first.
    for (const auto& m : metas_)
      if (m.Name == name) return m.Members == members ? m.Id : 0;
    metas_.push_back({name, members, id});
    return 0;
  }

  // Starts a class record: a ClassWithId referring to the first record of the same layout, or a
  // SystemClassWithMembersAndTypes whose member names and types the caller writes next (true).
  bool ClassHeader(std::string_view name, int members, int32_t id) {
    FlushNulls();
    // No id is 0 (the counter starts at 1 and value types get its negative), so 0 can mean that
    // there is no record to refer to.
    if (int32_t meta = MetadataFor(name, members, id)) {
      Byte(kClassWithId);
      I32(id);
      I32(meta);
      return false;
    }
    Byte(kSystemClassWithMembersAndTypes);
    I32(id);
    Str(name);
    I32(members);
    return true;
  }

  void Byte(uint8_t b) { out_.push_back(b); }
  // Copies the bytes in the host's order, which is the format's order only on a little-endian
  // machine.
  void I32(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out_.insert(out_.end(), b, b + 4);
  }
  void Raw(const void* p, size_t n) {
    Room(n);
    auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void Zeros(size_t n) {
    Room(n);
    out_.resize(out_.size() + n, 0);
  }
  // Refuses a message that would grow past kMaxMessageBytes before the memory is taken.
  void Room(size_t n) {
    // n is tested alone first, so that the sum on the right cannot wrap around. Subtracting start_
    // leaves out the messages already standing in the same buffer.
    if (n > kMaxMessageBytes || out_.size() - start_ + n > kMaxMessageBytes)
      throw EncodeFail{"the message would be larger than 256 MiB"};
  }
  // The length goes first, in groups of 7 bits, lowest group first, with the high bit set while
  // more follow: 300 becomes AC 02. It counts bytes, not characters.
  void Str(std::string_view s) {
    if (s.size() > static_cast<size_t>(INT32_MAX)) throw EncodeFail{"string too long"};
    uint32_t n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
      Byte(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    Byte(static_cast<uint8_t>(n));
    Raw(s.data(), s.size());
  }

  // Nulls in arrays are held back and written as one run.
  void Null(uint32_t n = 1) { nulls_ += n; }
  // A run of 1 takes one byte, 2 to 255 take two, longer runs five. Whatever writes the next array
  // entry has to call this first, or the nulls would land behind it.
  void FlushNulls() {
    if (nulls_ == 0) return;
    if (nulls_ == 1) {
      Byte(kObjectNull);
    } else if (nulls_ < 256) {
      Byte(kObjectNullMultiple256);
      Byte(static_cast<uint8_t>(nulls_));
    } else {
      Byte(kObjectNullMultiple);
      I32(static_cast<int32_t>(nulls_));
    }
    nulls_ = 0;
  }
  // Room covers the tag byte and the four bytes of the id. The id may belong to an object still
  // waiting in the queue.
  void Reference(int32_t id) {
    Room(5);
    FlushNulls();
    Byte(kMemberReference);
    I32(id);
  }
  // The first use of a text writes it in place with its id; later uses anywhere in the message
  // write only a reference. Room covers the tag and the id here, and the text is checked on its
  // own in Raw.
  void String(std::string_view s) {
    Room(5);
    FlushNulls();
    bool isNew = false;
    int32_t id = GetString(s, isNew);
    if (!isNew) {
      Byte(kMemberReference);
      I32(id);
      return;
    }
    Byte(kObjectString);
    I32(id);
    Str(s);
  }

 private:
  struct Pending {
    WriteFn Fn;
    const void* Obj;
    int32_t Id;
  };
  struct Meta {
    std::string_view Name;
    int Members;
    int32_t Id;
  };
  // One slot serves both kinds of lookup, and storing one kind blanks the other. "Looked up last"
  // therefore means last of all lookups, not last of its kind.
  void Remember(bool isString, Key k, std::string_view s, int32_t id) {
    havePrev_ = true;
    prevIsString_ = isString;
    prevKey_ = k;
    prevString_ = s;
    prevId_ = id;
  }

  std::vector<uint8_t>& out_;
  size_t start_;
  int32_t next_ = 1;
  std::unordered_map<Key, int32_t, KeyHash> ids_;
  // The keys view the message's own strings, so no text is copied.
  std::unordered_map<std::string_view, int32_t> stringIds_;
  bool havePrev_ = false, prevIsString_ = false;
  Key prevKey_{nullptr, -1};
  std::string_view prevString_;
  int32_t prevId_ = 0;
  std::vector<Pending> queue_;
  std::vector<Meta> metas_;
  // Nulls counted but not yet written. WriteItems flushes them at the end of an array, so none
  // carry over into the next record.
  uint32_t nulls_ = 0;
};

// ---- element kinds -------------------------------------------------------------------------

template <class L>
void WriteList(Writer& w, const void* obj, int32_t id);
template <class L>
void WriteItems(Writer& w, const void* obj, int32_t id);
void WriteDict(Writer& w, const void* obj, int32_t id);

// WriteItems relies on these limits: capacity minus size must not fall below zero, and the
// capacity goes out as the array's 32-bit length.
template <class L>
void CheckList(const L& l) {
  if (l.Capacity < 0 || l.Capacity > kMaxArrayLength)
    throw EncodeFail{"list capacity " + std::to_string(l.Capacity) + " out of range (.NET's longest array holds " +
                     std::to_string(kMaxArrayLength) + ")"};
  if (l.Items.size() > static_cast<size_t>(l.Capacity))
    throw EncodeFail{"list holds " + std::to_string(l.Items.size()) + " items but has capacity " +
                     std::to_string(l.Capacity)};
}

template <class T, uint8_t P>
struct PrimTraits {
  static constexpr bool kPrimitive = true;
  static constexpr uint8_t kPrim = P;
  static void WriteElements(Writer& w, const List<T>& l) {
    if constexpr (std::is_same_v<T, bool>) {
      // A vector<bool> is packed and offers no plain array to copy, so each entry is written as a
      // byte of its own.
      for (bool b : l.Items) w.Byte(b ? 1 : 0);
    } else {
      w.Raw(l.Items.data(), l.Items.size() * 4);
    }
    // The array is as long as the capacity, not the size: 5 ints with capacity 8 give 20 bytes of
    // values and 12 zero bytes.
    w.Zeros((static_cast<size_t>(l.Capacity) - l.Items.size()) * (std::is_same_v<T, bool> ? 1 : 4));
  }
};

template <>
struct Traits<IntList> : PrimTraits<int32_t, kPrimInt32> {
  static constexpr std::string_view kName = kNameListInt;
  // Differs between the list types, so that empty arrays of different element types get separate
  // ids.
  static constexpr int kEmptyTag = 0;
};
template <>
struct Traits<BoolList> : PrimTraits<bool, kPrimBoolean> {
  static constexpr std::string_view kName = kNameListBool;
  static constexpr int kEmptyTag = 1;
};
template <>
struct Traits<FloatList> : PrimTraits<float, kPrimSingle> {
  static constexpr std::string_view kName = kNameListFloat;
  static constexpr int kEmptyTag = 2;
};
template <>
struct Traits<StringList> {
  static constexpr bool kPrimitive = false;
  static constexpr bool kStrings = true;
  static constexpr std::string_view kName = kNameListString;
  static constexpr int kEmptyTag = 3;
  static void WriteElements(Writer& w, const StringList& l) {
    for (const auto& s : l.Items) {
      // An absent string only lengthens the run of nulls; the next present one flushes it.
      if (s) w.String(*s);
      else w.Null();
    }
  }
};

// Lists of objects: the items array is a BinaryArray of references.
template <class E, WriteFn F, int Tag>
struct ObjectTraits {
  static constexpr bool kPrimitive = false;
  static constexpr bool kStrings = false;
  static void WriteElements(Writer& w, const List<std::shared_ptr<E>>& l) {
    for (const auto& e : l.Items) {
      if (!e) {
        w.Null();
        continue;
      }
      bool isNew = false;
      // Identity is the address: two entries holding the same pointer share one id, and the object
      // is queued and written once. Equal lists at different addresses stay two objects.
      int32_t id = w.Get(Key{e.get(), Tag}, isNew);
      if (isNew) w.Enqueue(F, e.get(), id);
      w.Reference(id);
    }
  }
};
template <>
struct Traits<IntListList> : ObjectTraits<IntList, &WriteList<IntList>, kTagList> {
  static constexpr std::string_view kName = kNameListListInt;
  static constexpr std::string_view kElemName = kNameListInt;
  // Type of the `_items` member in the list's metadata; kElemName names the element type in the
  // array record itself.
  static constexpr std::string_view kArrayName = ML_NRBF_LIST(ML_NRBF_INT) "[]";
  static constexpr int kEmptyTag = 4;
};
template <>
struct Traits<FloatListList> : ObjectTraits<FloatList, &WriteList<FloatList>, kTagList> {
  static constexpr std::string_view kName = kNameListListFloat;
  static constexpr std::string_view kElemName = kNameListFloat;
  static constexpr std::string_view kArrayName = ML_NRBF_LIST(ML_NRBF_ARG("System.Single")) "[]";
  static constexpr int kEmptyTag = 5;
};
template <>
struct Traits<FloatListListList> : ObjectTraits<FloatListList, &WriteList<FloatListList>, kTagList> {
  static constexpr std::string_view kName = kNameListListListFloat;
  static constexpr std::string_view kElemName = kNameListListFloat;
  static constexpr std::string_view kArrayName =
      ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_ARG("System.Single")))) "[]";
  static constexpr int kEmptyTag = 6;
};
template <>
struct Traits<DictList> : ObjectTraits<Dict, &WriteDict, kTagDict> {
  static constexpr std::string_view kName = kNameListDict;
  static constexpr std::string_view kElemName = kNameDict;
  static constexpr std::string_view kArrayName = ML_NRBF_DICT "[]";
  static constexpr int kEmptyTag = 7;
};
template <>
struct Traits<DictListList> : ObjectTraits<DictList, &WriteList<DictList>, kTagList> {
  static constexpr std::string_view kName = kNameListListDict;
  static constexpr std::string_view kElemName = kNameListDict;
  static constexpr std::string_view kArrayName = ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_DICT)) "[]";
  static constexpr int kEmptyTag = 8;
};

// A list: its members _items, _size, _version. Lists of capacity 0 all hold the collection
// class's one static empty array, so that array is written once per element type.
template <class L>
void WriteList(Writer& w, const void* obj, int32_t id) {
  using Tr = Traits<L>;
  const L& l = *static_cast<const L*>(obj);
  CheckList(l);
  // Names come first, then one kind byte per member, then the details of the kinds that need them,
  // each group in member order. A string array needs no detail, so none is written for it.
  if (w.ClassHeader(Tr::kName, 3, id)) {
    w.Str("_items");
    w.Str("_size");
    w.Str("_version");
    if constexpr (Tr::kPrimitive) {
      w.Byte(kBtPrimitiveArray);
    } else if constexpr (Tr::kStrings) {
      w.Byte(kBtStringArray);
    } else {
      w.Byte(kBtSystemClass);
    }
    w.Byte(kBtPrimitive);
    w.Byte(kBtPrimitive);
    if constexpr (Tr::kPrimitive) {
      w.Byte(Tr::kPrim);
    } else if constexpr (!Tr::kStrings) {
      w.Str(Tr::kArrayName);
    }
    w.Byte(kPrimInt32);
    w.Byte(kPrimInt32);
  }
  bool isNew = false;
  // The shared empty array has no address, so its key is null with a tag built from the element
  // type: 2 * 16 + 2 = 34 for a list of floats. These tags start at 32, clear of the plain ones. A
  // list with capacity but no items still has an array of its own.
  Key items = l.Capacity == 0 ? Key{nullptr, kTagEmpty * 16 + Tr::kEmptyTag} : Key{&l, kTagItems};
  int32_t itemsId = w.Get(items, isNew);
  if (isNew) w.Enqueue(&WriteItems<L>, &l, itemsId);
  w.Reference(itemsId);
  w.I32(static_cast<int32_t>(l.Items.size()));
  w.I32(l.Version);
}

template <class L>
void WriteItems(Writer& w, const void* obj, int32_t id) {
  using Tr = Traits<L>;
  const L& l = *static_cast<const L*>(obj);
  w.FlushNulls();
  if constexpr (Tr::kPrimitive) {
    w.Byte(kArraySinglePrimitive);
    w.I32(id);
    w.I32(l.Capacity);
    w.Byte(Tr::kPrim);
    Tr::WriteElements(w, l);
  } else {
    if constexpr (Tr::kStrings) {
      w.Byte(kArraySingleString);
      w.I32(id);
      w.I32(l.Capacity);
    } else {
      w.Byte(kBinaryArray);
      w.I32(id);
      w.Byte(0);  // single-dimensional
      w.I32(1);
      w.I32(l.Capacity);
      w.Byte(kBtSystemClass);
      w.Str(Tr::kElemName);
    }
    Tr::WriteElements(w, l);
    // Unused capacity is filled with nulls, which join those at the end of the items: "a", null
    // with capacity 4 ends in one run of 3.
    w.Null(static_cast<uint32_t>(l.Capacity - static_cast<int32_t>(l.Items.size())));
    w.FlushNulls();
  }
}

constexpr std::string_view kPairArrayName =
    "System.Collections.Generic.KeyValuePair`2[" ML_NRBF_STR "," ML_NRBF_INT "][]";

std::string_view ComparerName(Comparer c) {
  return c == Comparer::NonRandomized ? kNameNonRandomizedComparer : kNameGenericComparer;
}

void WriteComparer(Writer& w, const void* obj, int32_t id) {
  // obj is no address but the comparer's number plus one, as WriteDict made it, and must not be
  // dereferenced.
  auto c = static_cast<Comparer>(reinterpret_cast<uintptr_t>(obj) - 1);
  w.FlushNulls();
  w.Byte(kSystemClassWithMembersAndTypes);
  w.I32(id);
  w.Str(ComparerName(c));
  w.I32(0);
}

void WritePairs(Writer& w, const void* obj, int32_t id) {
  const Dict& d = *static_cast<const Dict*>(obj);
  w.FlushNulls();
  w.Byte(kBinaryArray);
  w.I32(id);
  w.Byte(0);
  w.I32(1);
  // Exactly the number of pairs, without the unused slots a list's array has. It can be 0 while
  // the hash size is not.
  w.I32(static_cast<int32_t>(d.Pairs.size()));
  w.Byte(kBtSystemClass);
  w.Str(kNameKeyValuePair);
  for (const auto& [k, v] : d.Pairs) {
    // Pairs stand inside the array record and are not queued. The first one carries the metadata
    // and the later ones refer to its negative id. The id is drawn before the key is looked up, as
    // both take numbers from one counter.
    int32_t pairId = w.ValueTypeId();
    if (w.ClassHeader(kNameKeyValuePair, 2, pairId)) {
      w.Str("key");
      w.Str("value");
      w.Byte(kBtString);
      w.Byte(kBtPrimitive);
      w.Byte(kPrimInt32);
    }
    w.String(k);
    w.I32(v);
  }
}

void CheckDict(const Dict& d) {
  if (d.HashSize < 0 || d.HashSize > kMaxArrayLength)
    throw EncodeFail{"hash size " + std::to_string(d.HashSize) + " out of range (.NET's longest array holds " +
                     std::to_string(kMaxArrayLength) + ")"};
  // A dictionary grows its buckets before it holds more entries than them.
  if (d.Pairs.size() > static_cast<size_t>(d.HashSize))
    throw EncodeFail{std::to_string(d.Pairs.size()) + " entries with a hash size of " + std::to_string(d.HashSize)};
  // Up to 16 entries need at most 120 comparisons and no allocation; larger dictionaries go
  // through a hash map of views.
  if (d.Pairs.size() <= 16) {
    for (size_t i = 0; i < d.Pairs.size(); ++i)
      for (size_t j = i + 1; j < d.Pairs.size(); ++j)
        if (d.Pairs[i].first == d.Pairs[j].first)
          throw EncodeFail{"duplicate dictionary key " + Quote(d.Pairs[i].first)};
  } else {
    std::unordered_map<std::string_view, int> seen;
    for (const auto& p : d.Pairs)
      if (!seen.emplace(p.first, 0).second)
        throw EncodeFail{"duplicate dictionary key " + Quote(p.first)};
  }
}

// Dictionary<string,int> serializes itself (ISerializable): Version, Comparer, HashSize and,
// once it has buckets, KeyValuePairs.
void WriteDict(Writer& w, const void* obj, int32_t id) {
  const Dict& d = *static_cast<const Dict*>(obj);
  CheckDict(d);
  // With a hash size of 0 the fourth member is left out altogether, so one class name has two
  // layouts, which MetadataFor tells apart by the member count.
  bool pairs = d.HashSize != 0;
  int members = pairs ? 4 : 3;
  if (w.ClassHeader(kNameDict, members, id)) {
    w.Str("Version");
    w.Str("Comparer");
    w.Str("HashSize");
    if (pairs) w.Str("KeyValuePairs");
    w.Byte(kBtPrimitive);
    w.Byte(kBtSystemClass);
    w.Byte(kBtPrimitive);
    if (pairs) w.Byte(kBtSystemClass);
    w.Byte(kPrimInt32);
    w.Str(ComparerName(d.Comp));
    w.Byte(kPrimInt32);
    if (pairs) w.Str(kPairArrayName);
  }
  w.I32(d.Version);
  // The default comparer is one static object shared by every dictionary.
  bool isNew = false;
  // The comparer's number plus one serves in place of an address, so dictionaries with the same
  // comparer find the same id.
  const void* comparerKey = reinterpret_cast<const void*>(static_cast<uintptr_t>(d.Comp) + 1);
  int32_t cid = w.Get(Key{comparerKey, kTagComparer}, isNew);
  if (isNew) w.Enqueue(&WriteComparer, comparerKey, cid);
  w.Reference(cid);
  w.I32(d.HashSize);
  if (pairs) {
    // Looked up after the comparer: the order of lookups decides the ids, and the order of
    // queueing decides the order of the records.
    int32_t pid = w.Get(Key{&d, kTagPairs}, isNew);
    if (isNew) w.Enqueue(&WritePairs, &d, pid);
    w.Reference(pid);
  }
}

// Has to be the tag under which ObjectTraits looks up the same type, so that an object has one key
// wherever it is met.
template <class T>
struct RootTag {
  static constexpr int kTag = kTagList;
};
template <>
struct RootTag<Dict> {
  static constexpr int kTag = kTagDict;
};

template <class T>
WriteFn RootFn() {
  if constexpr (std::is_same_v<T, Dict>) return &WriteDict;
  else return &WriteList<T>;
}

// Writes m and checks that reading it back stays within the budget a reader gives it (its
// bytes plus what is left of the budget of the messages before it in the same file).
std::optional<Error> EncodeWith(const Message& m, std::vector<uint8_t>& out, Budget& budget) {
  size_t start = out.size();
  try {
    Writer w(out);
    std::visit([&](const auto& v) {
      using T = std::decay_t<decltype(v)>;
      w.Run(v, RootFn<T>(), RootTag<T>::kTag);
    }, m);
    // The bytes written are credited before the cost is charged, and what is left over passes to
    // the next message through the caller's budget.
    budget.Credit(out.size() - start);
    uint64_t cost = Cost(m);
    if (!budget.Spend(cost))
      throw EncodeFail{fmt::format("{}: reading its {} bytes back would take {} bytes of memory (long runs of "
                                   "nulls or a long string repeated many times)",
                                   kTooCostly, out.size() - start, cost)};
  } catch (const EncodeFail& f) {
    // Drops only this message's partial bytes; earlier messages in `out` stay.
    out.resize(start);
    return Error{0, 0, "", std::string(ShapeName(ShapeOf(m))) + ": " + f.What};
  }
  return std::nullopt;
}

}  // namespace

// Appends to `out`, with a budget that carries nothing over from earlier messages.
std::optional<Error> EncodeTo(const Message& m, std::vector<uint8_t>& out) {
  Budget budget;
  return EncodeWith(m, out, budget);
}

Result<std::vector<uint8_t>> Encode(const Message& m) {
  std::vector<uint8_t> out;
  if (auto e = EncodeTo(m, out)) return *e;
  return out;
}

// Each message gets a Writer of its own, so ids and metadata start afresh, while one budget runs
// through them all. The first message that fails ends the work, and no bytes are returned.
Result<std::vector<uint8_t>> EncodeAll(const std::vector<Message>& ms) {
  // An empty file is no file of messages: DecodeAll refuses it.
  if (ms.empty()) return Error{0, 0, "", "no messages: a file holds at least one"};
  std::vector<uint8_t> out;
  Budget budget;
  for (size_t i = 0; i < ms.size(); ++i) {
    if (auto e = EncodeWith(ms[i], out, budget)) {
      e->Message = i + 1;
      e->What = "message " + std::to_string(i + 1) + ": " + e->What;
      return *e;
    }
  }
  return out;
}

}  // namespace nrbf
