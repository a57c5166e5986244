#pragma once
// One canonical line per decoded value, the same as the Mono peers print: integers in decimal,
// booleans 0/1, floats as their bits in hex, strings as hex UTF-8, lists and dictionaries with
// their capacity, version and hash size.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "save/nrbf/nrbf.h"

namespace nrbf::lines {

inline std::string Hex(const std::string& s) {
  std::string out = "\"";
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out + "\"";
}


inline std::string Line(int32_t v) { return std::to_string(v); }
inline std::string Line(bool v) { return v ? "1" : "0"; }
inline std::string Line(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  char s[9];
  std::snprintf(s, sizeof s, "%08x", b);
  return s;
}
inline std::string Line(const std::optional<std::string>& s) { return s ? Hex(*s) : "~"; }
inline std::string Line(const Dict& d) {
  std::string out = "D(" + std::to_string(d.Version) + "," + std::to_string(d.HashSize) + ")[";
  for (size_t i = 0; i < d.Pairs.size(); ++i)
    out += (i ? "," : "") + Hex(d.Pairs[i].first) + "=" + std::to_string(d.Pairs[i].second);
  return out + "]";
}
template <class T>
inline std::string Line(const List<T>& l);
template <class T>
inline std::string Line(const std::shared_ptr<T>& p) { return p ? Line(*p) : "~"; }
template <class T>
inline std::string Line(const List<T>& l) {
  std::string out = "L(" + std::to_string(l.Capacity) + "," + std::to_string(l.Version) + ")[";
  for (size_t i = 0; i < l.Items.size(); ++i) out += (i ? "," : "") + Line(l.Items[i]);
  return out + "]";
}

}  // namespace nrbf::lines
