// Small helpers shared by the codec's tests.
#pragma once

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "save/nrbf/nrbf.h"

namespace nrbf_test {

// Copies the bit pattern unchanged, which gives values a literal cannot spell, such as a NaN with
// chosen low bits (0x7fc00123).
inline float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Hand-built messages for the reader's tests.
struct Bytes {
  // Every method appends here and returns the object for chaining. Nothing checks ids or order, so
  // malformed messages can be built too.
  std::vector<uint8_t> B;
  Bytes& U8(uint8_t v) { B.push_back(v); return *this; }
  // Bytes go out in host order, so the little-endian format needs a little-endian host.
  Bytes& I32(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    B.insert(B.end(), b, b + 4);
    return *this;
  }
  // The length counts bytes, seven bits at a time, low part first, with the high bit set while
  // more follow: 200 becomes 0xC8, 0x01.
  Bytes& Str(std::string_view s) {
    size_t n = s.size();
    while (n >= 0x80) { U8(static_cast<uint8_t>(n | 0x80)); n >>= 7; }
    U8(static_cast<uint8_t>(n));
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
  // root must be the id of the object the message stands for.
  Bytes& Header(int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  // List<int> class record with full metadata, _items a reference.
  Bytes& ListIntRecord(int32_t id, int32_t itemsId, int32_t size, int32_t version,
                       std::string_view version4 = "4.0.0.0") {
    std::string name = "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=" +
                       std::string(version4) + ", Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
    U8(4).I32(id).Str(name).I32(3).Str("_items").Str("_size").Str("_version");
    // The three 8s give the element type of _items and the types of _size and _version. A string
    // array needs no such entry, so ListStringRecord writes two.
    U8(7).U8(0).U8(0).U8(8).U8(8).U8(8);
    return U8(9).I32(itemsId).I32(size).I32(version);
  }
  // List<string> class record with full metadata, _items a reference.
  Bytes& ListStringRecord(int32_t id, int32_t itemsId, int32_t size, std::string_view name = {}) {
    std::string n = name.empty() ? kListString() : std::string(name);
    U8(4).I32(id).Str(n).I32(3).Str("_items").Str("_size").Str("_version");
    U8(6).U8(0).U8(0).U8(8).U8(8);
    return U8(9).I32(itemsId).I32(size).I32(0);
  }
  // A run of n nulls in the record kind the writer uses for it.
  Bytes& Nulls(int32_t n) {
    if (n == 1) return U8(10);
    if (n < 256) return U8(13).U8(static_cast<uint8_t>(n));
    return U8(14).I32(n);
  }
  // kAsm is declared after the struct, so this body cannot use it.
  static std::string kListString() {
    return "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
           "PublicKeyToken=b77a5c561934e089]]";
  }
  Bytes& IntArray(int32_t id, std::vector<int32_t> v) {
    U8(15).I32(id).I32(static_cast<int32_t>(v.size())).U8(8);
    for (int32_t x : v) I32(x);
    return *this;
  }
  Bytes& End() { return U8(11); }
};

// Starts with a comma so it can follow a type name directly. It must stay above the two names
// built from it.
inline const std::string kAsm = ", mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline const std::string kListInt = "System.Collections.Generic.List`1[[System.Int32" + kAsm + "]]";
inline const std::string kListListInt = "System.Collections.Generic.List`1[[" + kListInt + kAsm + "]]";

}  // namespace nrbf_test
