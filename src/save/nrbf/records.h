// Record kinds, type codes and the type names of the shapes (internal to the codec).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "save/nrbf/nrbf.h"

namespace nrbf::detail {

enum Rec : uint8_t {
  kHeader = 0, kClassWithId = 1, kSystemClassWithMembers = 2, kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4, kClassWithMembersAndTypes = 5, kObjectString = 6,
  kBinaryArray = 7, kMemberPrimitiveTyped = 8, kMemberReference = 9, kObjectNull = 10,
  kMessageEnd = 11, kBinaryLibrary = 12, kObjectNullMultiple256 = 13, kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15, kArraySingleObject = 16, kArraySingleString = 17,
  kMethodCall = 21, kMethodReturn = 22
};
const char* RecordName(uint8_t rec);

enum BinType : uint8_t {
  kBtPrimitive = 0, kBtString = 1, kBtObject = 2, kBtSystemClass = 3, kBtClass = 4,
  kBtObjectArray = 5, kBtStringArray = 6, kBtPrimitiveArray = 7
};

// The only primitive types the shapes hold.
enum Prim : uint8_t { kPrimBoolean = 1, kPrimInt32 = 8, kPrimSingle = 11 };

// Types a message of the shapes may name.
enum class TypeId : uint8_t {
  Int, Bool, String, Float,
  ListInt, ListBool, ListString, ListFloat, ListListInt, ListListFloat, ListListListFloat,
  ListDict, ListListDict, Dict, KeyValuePair, GenericComparer, NonRandomizedComparer
};
struct TypeRef {
  TypeId Id;
  bool Array = false;
  bool operator==(const TypeRef&) const = default;
};

// Parses an assembly-qualified-argument type name of mscorlib 2.0.0.0 or 4.0.0.0.
std::optional<TypeRef> ParseTypeName(std::string_view name);
bool IsCorLibName(std::string_view assembly);

// Names as .NET Framework 4 writes them.
#define ML_NRBF_ASM "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"
#define ML_NRBF_ARG(t) "[" t ", " ML_NRBF_ASM "]"
#define ML_NRBF_LIST(t) "System.Collections.Generic.List`1[" t "]"
#define ML_NRBF_INT ML_NRBF_ARG("System.Int32")
#define ML_NRBF_STR ML_NRBF_ARG("System.String")
#define ML_NRBF_DICT "System.Collections.Generic.Dictionary`2[" ML_NRBF_STR "," ML_NRBF_INT "]"
inline constexpr std::string_view kNameListInt = ML_NRBF_LIST(ML_NRBF_INT);
inline constexpr std::string_view kNameListBool = ML_NRBF_LIST(ML_NRBF_ARG("System.Boolean"));
inline constexpr std::string_view kNameListString = ML_NRBF_LIST(ML_NRBF_STR);
inline constexpr std::string_view kNameListFloat = ML_NRBF_LIST(ML_NRBF_ARG("System.Single"));
inline constexpr std::string_view kNameListListInt =
    ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_INT)));
inline constexpr std::string_view kNameListListFloat =
    ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_ARG("System.Single"))));
inline constexpr std::string_view kNameListListListFloat =
    ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_ARG("System.Single"))))));
inline constexpr std::string_view kNameDict = ML_NRBF_DICT;
inline constexpr std::string_view kNameListDict = ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_DICT));
inline constexpr std::string_view kNameListListDict =
    ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_LIST(ML_NRBF_ARG(ML_NRBF_DICT))));
inline constexpr std::string_view kNameKeyValuePair =
    "System.Collections.Generic.KeyValuePair`2[" ML_NRBF_STR "," ML_NRBF_INT "]";
inline constexpr std::string_view kNameGenericComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[" ML_NRBF_STR "]";
inline constexpr std::string_view kNameNonRandomizedComparer =
    "System.Collections.Generic.NonRandomizedStringEqualityComparer";

// Most records a shape nests inside one another on the wire.
inline constexpr int kMaxNesting = 12;
// Most members a class of the shapes has (a dictionary's four).
inline constexpr int32_t kMaxMembers = 4;

// The longest array .NET Framework allocates (Array.MaxArrayLength): no list's capacity, array's
// length or dictionary's hash size can be larger.
inline constexpr int32_t kMaxArrayLength = 0x7FEFFFFF;

// What reading costs, in bytes of memory the values take. A file may cost 16 bytes per byte of
// its messages that the values really use (records nothing refers to do not count) plus 1 MiB,
// so no small file can make the reader use more than a small multiple of its size, however
// it packs nulls or shares objects. The writer checks its own output against the same budget,
// so everything it writes reads back.
inline constexpr uint64_t kCostPerByte = 16;
inline constexpr uint64_t kCostAllowance = 1 << 20;
inline constexpr uint64_t kCostObject = 64;  // one list or dictionary
struct Budget {
  uint64_t Left = kCostAllowance;
  void Credit(uint64_t usedBytes) { Left += kCostPerByte * usedBytes; }
  bool Spend(uint64_t cost) {
    if (cost > Left) return false;
    Left -= cost;
    return true;
  }
};
// Bytes of memory the reader spends building m: per list or dictionary kCostObject and its
// entries (each as large as its slot in Items or Pairs), per string entry or key its length + 1.
// An object that stands in several places is counted once.
uint64_t Cost(const Message& m);
inline constexpr const char* kTooCostly = "the message expands to more data than its size justifies";

// Raw input for an error message: quoted, bytes outside printable ASCII escaped as \xNN, cut
// after `max` bytes (with the full length said).
std::string Quote(std::string_view s, size_t max = 64);

}  // namespace nrbf::detail
