// Type names of the shapes, as .NET writes them (generic arguments assembly-qualified).
#include "save/nrbf/records.h"

namespace nrbf::detail {

// Maps record codes to readable names and parses .NET type names into a TypeRef. ParseTypeName
// starts a recursive descent: Type reads a name and, for a generic one, calls Arg, which calls
// Type for the bracketed argument and then checks the assembly with IsCorLibName. All levels share
// one cursor, so each step must consume exactly its own text. A mismatch at any level returns
// nullopt, which passes straight up and fails the whole name.
const char* RecordName(uint8_t rec) {
  switch (rec) {
    case kHeader: return "SerializationHeader";
    case kClassWithId: return "ClassWithId";
    case kSystemClassWithMembers: return "SystemClassWithMembers";
    case kClassWithMembers: return "ClassWithMembers";
    case kSystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case kClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case kObjectString: return "BinaryObjectString";
    case kBinaryArray: return "BinaryArray";
    case kMemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case kMemberReference: return "MemberReference";
    case kObjectNull: return "ObjectNull";
    case kMessageEnd: return "MessageEnd";
    case kBinaryLibrary: return "BinaryLibrary";
    case kObjectNullMultiple256: return "ObjectNullMultiple256";
    case kObjectNullMultiple: return "ObjectNullMultiple";
    case kArraySinglePrimitive: return "ArraySinglePrimitive";
    case kArraySingleObject: return "ArraySingleObject";
    case kArraySingleString: return "ArraySingleString";
    case kMethodCall: return "BinaryMethodCall";
    case kMethodReturn: return "BinaryMethodReturn";
    // Codes without an enumerator, such as 18 to 20, end here, so the result is never null.
    default: return "unknown record";
  }
}

bool IsCorLibName(std::string_view a) {
  return a == "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089" ||
         a == "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
}

namespace {

// Serves one parse: i is the next unread character, and a failure leaves i and depth wherever they
// stood.
struct Parser {
  std::string_view s;
  size_t i = 0;
  int depth = 0;

  bool Eat(char c) {
    if (i < s.size() && s[i] == c) { ++i; return true; }
    return false;
  }
  void SkipSpaces() { while (i < s.size() && s[i] == ' ') ++i; }

  // "[Type, mscorlib, Version=..., Culture=..., PublicKeyToken=...]"
  std::optional<TypeId> Arg() {
    if (!Eat('[')) return std::nullopt;
    auto t = Type();
    // An array cannot be a generic argument, so a list of System.Int32[] is refused.
    if (!t || t->Array || !Eat(',')) return std::nullopt;
    SkipSpaces();
    // The assembly name contains commas itself, so it runs to the next bracket.
    size_t start = i;
    while (i < s.size() && s[i] != ']' && s[i] != '[') ++i;
    if (!IsCorLibName(s.substr(start, i - start)) || !Eat(']')) return std::nullopt;
    return t->Id;
  }

  std::optional<TypeRef> Type() {
    // Bounds the recursion on deeply nested input. The deepest accepted name needs 4 levels: list,
    // list, dictionary, key.
    if (++depth > 6) return std::nullopt;
    size_t start = i;
    while (i < s.size() && s[i] != '[' && s[i] != ',' && s[i] != ']') ++i;
    std::string_view name = s.substr(start, i - start);
    std::optional<TypeId> id;
    if (name == "System.Int32") id = TypeId::Int;
    else if (name == "System.Boolean") id = TypeId::Bool;
    else if (name == "System.String") id = TypeId::String;
    else if (name == "System.Single") id = TypeId::Float;
    else if (name == "System.Collections.Generic.NonRandomizedStringEqualityComparer")
      id = TypeId::NonRandomizedComparer;
    else if (name == "System.Collections.Generic.List`1" ||
             name == "System.Collections.Generic.GenericEqualityComparer`1") {
      // Tells the two names apart by length: the List`1 name has 33 characters.
      bool list = name.size() == 33;
      if (!Eat('[')) return std::nullopt;
      auto a = Arg();
      if (!a || !Eat(']')) return std::nullopt;
      if (!list) {
        if (*a != TypeId::String) return std::nullopt;
        id = TypeId::GenericComparer;
      } else {
        // Wraps the argument in one more list, innermost first: Int gives ListInt, and the level
        // above turns that into ListListInt.
        switch (*a) {
          case TypeId::Int: id = TypeId::ListInt; break;
          case TypeId::Bool: id = TypeId::ListBool; break;
          case TypeId::String: id = TypeId::ListString; break;
          case TypeId::Float: id = TypeId::ListFloat; break;
          case TypeId::ListInt: id = TypeId::ListListInt; break;
          case TypeId::ListFloat: id = TypeId::ListListFloat; break;
          case TypeId::ListListFloat: id = TypeId::ListListListFloat; break;
          case TypeId::Dict: id = TypeId::ListDict; break;
          case TypeId::ListDict: id = TypeId::ListListDict; break;
          default: return std::nullopt;
        }
      }
    } else if (name == "System.Collections.Generic.Dictionary`2" ||
               name == "System.Collections.Generic.KeyValuePair`2") {
      // The Dictionary`2 name has 39 characters, the KeyValuePair`2 name 41.
      bool dict = name.size() == 39;
      if (!Eat('[')) return std::nullopt;
      auto k = Arg();
      if (!k || !Eat(',')) return std::nullopt;
      auto v = Arg();
      if (!v || !Eat(']') || *k != TypeId::String || *v != TypeId::Int) return std::nullopt;
      id = dict ? TypeId::Dict : TypeId::KeyValuePair;
    }
    if (!id) return std::nullopt;
    TypeRef r{*id, false};
    // Takes one "[]" at most; a second pair stays unread and fails the caller.
    if (i + 1 < s.size() && s[i] == '[' && s[i + 1] == ']') {
      i += 2;
      r.Array = true;
    }
    // Gives the level back, so a dictionary's key and value both count at the same depth.
    --depth;
    return r;
  }
};

}  // namespace

std::optional<TypeRef> ParseTypeName(std::string_view name) {
  Parser p{name};
  auto t = p.Type();
  // Text left over after a complete type makes the name invalid.
  if (!t || p.i != name.size()) return std::nullopt;
  return t;
}

}  // namespace nrbf::detail
