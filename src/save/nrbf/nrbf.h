// MS-NRBF codec for the collection shapes of the save file.
// Values keep what the .NET collection classes keep (capacity, version, hash size), so a
// decoded message encodes back to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nrbf {

// A generic List<T>: Items are the first _size entries of the items array, whose length is Capacity.
template <class T>
struct List {
  std::vector<T> Items;
  int32_t Capacity = 0;
  int32_t Version = 0;
};

// Comparer object a dictionary of string keys was written with.
enum class Comparer : uint8_t {
  Generic,        // GenericEqualityComparer`1[[System.String]] (.NET Framework, Mono, .NET Core)
  NonRandomized,  // NonRandomizedStringEqualityComparer (early .NET Core)
};

struct Dict {
  std::vector<std::pair<std::string, int32_t>> Pairs;  // in enumeration order
  int32_t Version = 0;
  int32_t HashSize = 0;  // 0: never added to, written without the key-value pairs member
  Comparer Comp = Comparer::Generic;
};

using IntList = List<int32_t>;
using BoolList = List<bool>;
using StringList = List<std::optional<std::string>>;  // nullopt: a null entry
using FloatList = List<float>;
// Nested entries are shared_ptr: one object may stand in several places; nullptr is a null entry.
using IntListList = List<std::shared_ptr<IntList>>;
using FloatListList = List<std::shared_ptr<FloatList>>;
using FloatListListList = List<std::shared_ptr<FloatListList>>;
using DictList = List<std::shared_ptr<Dict>>;
using DictListList = List<std::shared_ptr<DictList>>;

// One message: exactly one of the shapes (the order here is Shape's order).
using Message = std::variant<IntList, BoolList, StringList, FloatList, IntListList, FloatListList,
                             FloatListListList, DictListList, Dict>;

enum class Shape : uint8_t {
  ListInt, ListBool, ListString, ListFloat, ListListInt, ListListFloat, ListListListFloat,
  ListListDict, Dict
};
inline Shape ShapeOf(const Message& m) { return static_cast<Shape>(m.index()); }
// "List<int>", "List<List<Dictionary<string,int>>>", ...
const char* ShapeName(Shape s);
std::optional<Shape> ShapeFromName(std::string_view name);

// What a fresh .NET collection holds after n calls of Add.
int32_t FreshCapacity(size_t n);  // 0, 4, 8, 16, ...
int32_t FreshHashSize(size_t n);  // 0, 3, 7, 17, 37, 89, 197, 431, ...

// A list built by n calls of Add on a new List<T>().
template <class T>
List<T> Fresh(std::vector<T> items) {
  List<T> l;
  l.Capacity = FreshCapacity(items.size());
  l.Version = static_cast<int32_t>(items.size());
  l.Items = std::move(items);
  return l;
}
// A list built by new List<T>(collection): capacity is the count, version 0.
template <class T>
List<T> Copied(std::vector<T> items) {
  List<T> l;
  l.Capacity = static_cast<int32_t>(items.size());
  l.Items = std::move(items);
  return l;
}
// A dictionary built by adding the pairs one by one to a new Dictionary<string,int>().
Dict FreshDict(std::vector<std::pair<std::string, int32_t>> pairs);
// A dictionary built by new Dictionary<string,int>(dictionary) from a source of these pairs: its
// hash size is the hash helper's prime for the count (none for an empty source).
Dict CopiedDict(std::vector<std::pair<std::string, int32_t>> pairs);

struct Error {
  size_t Message = 0;  // 1-based index of the message in a file, 0 when not known
  size_t Offset = 0;   // byte offset in the input where the problem was found
  std::string Record;  // record kind being read ("BinaryArray", ...), empty if none
  std::string What;
  std::string Text() const;  // "message 2, byte 123 (BinaryArray): ..."
};

template <class T>
class Result {
 public:
  Result(T v) : v_(std::move(v)) {}
  Result(Error e) : v_(std::move(e)) {}
  bool Ok() const { return v_.index() == 0; }
  explicit operator bool() const { return Ok(); }
  T& Value() { return std::get<0>(v_); }
  const T& Value() const { return std::get<0>(v_); }
  const Error& Err() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Reads one message starting at offset; on success offset is just past its message end record.
// What the values may cost is bounded by the bytes the message uses (see records.h).
Result<Message> Decode(std::span<const uint8_t> data, size_t& offset);
// Reads consecutive messages until the data ends; empty data is an error. The messages share
// one cost budget, so a file of many small messages costs no more than one of their total size.
Result<std::vector<Message>> DecodeAll(std::span<const uint8_t> data);

// Writes one message as .NET Framework's BinaryFormatter lays it out. Fails on values .NET could
// not hold (size beyond capacity, duplicate keys, more pairs than the hash size, a capacity or
// hash size beyond .NET's longest array), on a message of more than 256 MiB, and on values whose
// message Decode would refuse as costing more than its size justifies (long runs of nulls, a
// long string repeated many times): what Encode writes, Decode reads, and what EncodeAll writes,
// DecodeAll reads.
Result<std::vector<uint8_t>> Encode(const Message& m);
Result<std::vector<uint8_t>> EncodeAll(const std::vector<Message>& ms);
// Appends to out (checked as a message on its own); returns an error and leaves out as it was.
std::optional<Error> EncodeTo(const Message& m, std::vector<uint8_t>& out);

// Deep value equality: floats by bits, and sharing too (an object that stands in several places
// in one must stand in the same places in the other). Linear in the size of the values.
bool Equal(const Message& a, const Message& b);

}  // namespace nrbf
