// The reader works in two passes over one message. The first reads every record into a table of
// objects by id (checking bounds, record kinds, type names and ids) without knowing the shape;
// the second walks from the root object, checks each object against the shape its place needs,
// and builds the value. Nothing a message names is ever looked up or run: only the shapes' type
// names are recognised, everything else is refused.
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "save/nrbf/nrbf.h"
#include "save/nrbf/records.h"

namespace nrbf {
namespace {

using namespace detail;

// Carries an Error out of either pass; DecodeWith catches it.
struct DecodeFail {
  Error E;
};

// A rec of 0xFF means no record kind is known, which leaves Error::Record empty. The message index
// stays 0 until DecodeAll fills it in.
[[noreturn]] void Fail(size_t offset, uint8_t rec, std::string what) {
  throw DecodeFail{Error{0, offset, rec == 0xFF ? "" : RecordName(rec), std::move(what)}};
}

// A member value or array element as read in the first pass.
struct Val {
  enum Tag : uint8_t { kNull, kRef, kNode, kPrim } T;
  uint8_t PrimType = 0;
  // Nodes are named by index, not by pointer, because the Nodes vector reallocates as it grows.
  int32_t A = 0;     // kRef: object id; kNode: node index
  uint32_t N = 1;    // kNull: how many nulls in a row
  uint32_t Bits = 0; // kPrim: raw value
  size_t Offset = 0;
};

struct Member {
  std::string_view Name;
  uint8_t Bt = kBtObject;  // untyped members are read as records
  uint8_t PrimType = 0;
};

// One class layout, kept apart from its instances so that later kClassWithId records can reuse it
// by index.
struct Meta {
  TypeRef Type;
  std::vector<Member> Members;
};

// One object record from the first pass. Text is a view and RawOffset a position in the input, so
// the input must outlive the nodes.
struct Node {
  enum Kind : uint8_t { kClass, kArray, kString } K;
  uint8_t Rec;
  int32_t Id;
  size_t Offset;
  uint32_t MetaIndex = 0;           // kClass
  uint8_t ElemBt = 0, ElemPrim = 0; // kArray
  TypeRef ElemType{TypeId::Int};    // kArray of classes
  int32_t Length = 0;               // kArray
  size_t RawOffset = 0;             // kArray of primitives: where the values start
  size_t Bytes = 0;                 // bytes of its own record (nested records not included)
  std::string_view Text;            // kString
  std::vector<Val> Vals;            // kClass members, kArray elements (consecutive nulls as one run)
};

// PrimCode lets through only booleans (1 byte) and 32-bit integers and singles (4 bytes each).
size_t PrimSize(uint8_t p) { return p == kPrimBoolean ? 1 : 4; }

// The first pass. Read loops over the top-level records and hands objects to Object, which calls
// ClassBody or Array; these call RecordValue for their values, and it calls Object again for
// nested records. pos_ only moves forward, and every read checks the remaining length first.
class RecordReader {
 public:
  // offset must not exceed the size of d, because Need and Array subtract pos_ from it; DecodeWith
  // checks this.
  RecordReader(std::span<const uint8_t> d, size_t offset) : d_(d), start_(offset), pos_(offset) {}

  std::vector<Node> Nodes;
  std::vector<Meta> Metas;

  // Object ids: .NET hands them out densely from 1 (negative for value types), so small ones go
  // in tables and only odd ones in a map. "Small" grows with the bytes of the message read so
  // far (every object takes several), so the tables never outgrow the message.
  class IdTable {
   public:
    // Returns false if the id is taken. bound is the table size the message has earned so far: id
    // 100 defined 50 bytes in has a bound of 66 and goes to the map, while 200 bytes in it goes to
    // the table.
    bool Insert(int32_t id, uint32_t node, size_t bound) {
      auto& t = Table(id);
      uint64_t i = Index(id);
      if (i < bound) {
        // An id put in the map while the bound was still small may be within the bound by now, so
        // the map must be asked too or a duplicate would pass.
        if (!other_.empty() && other_.count(id)) return false;
        // Roughly doubles the table to keep growth cheap, but never past bound; since i < bound,
        // slot i exists afterwards.
        if (i >= t.size()) t.resize(std::min<uint64_t>(bound, std::max<uint64_t>(i + 1, t.size() * 2 + 16)), 0);
        if (t[i]) return false;
        // Stored plus one, so that 0 can mean an empty slot; At takes the one off again.
        t[i] = node + 1;
        return true;
      }
      if (i < t.size() && t[i]) return false;
      return other_.emplace(id, node).second;
    }
    bool Has(int32_t id) const {
      const auto& t = Table(id);
      uint64_t i = Index(id);
      return (i < t.size() && t[i]) || other_.count(id);
    }
    // Node index of a defined id.
    uint32_t At(int32_t id) const {
      const auto& t = Table(id);
      uint64_t i = Index(id);
      if (i < t.size() && t[i]) return t[i] - 1;
      // Throws std::out_of_range for an unknown id, which DecodeWith does not catch.
      // CheckReferences and the root check in Read make sure that the second pass asks only for
      // defined ids.
      return other_.at(id);
    }

   private:
    static uint64_t Index(int32_t id) {
      // Widened first, because the smallest int32_t has no positive counterpart in 32 bits.
      int64_t k = id;
      return static_cast<uint64_t>(k > 0 ? k : -k);
    }
    std::vector<uint32_t>& Table(int32_t id) { return id > 0 ? pos_ : neg_; }
    const std::vector<uint32_t>& Table(int32_t id) const { return id > 0 ? pos_ : neg_; }
    std::vector<uint32_t> pos_, neg_;
    std::unordered_map<int32_t, uint32_t> other_;
  };
  IdTable ById;
  int32_t RootId = 0;
  size_t HeaderOffset = 0;
  size_t End() const { return pos_; }

  // Reads one whole message, from its header through its MessageEnd record, and leaves pos_ just
  // past it.
  void Read() {
    HeaderOffset = pos_;
    uint8_t rec = U8(0xFF);
    if (rec != kHeader)
      Fail(HeaderOffset, 0xFF, fmt::format("expected a serialization header, found record kind {}", rec));
    RootId = I32(kHeader);
    I32(kHeader);  // header id: unused by the shapes
    int32_t major = I32(kHeader), minor = I32(kHeader);
    if (major != 1 || minor != 0)
      Fail(HeaderOffset, kHeader, fmt::format("format version {}.{} (expected 1.0)", major, minor));
    for (;;) {
      size_t at = pos_;
      if (pos_ >= d_.size()) Fail(at, 0xFF, "message ends without a MessageEnd record");
      uint8_t r = U8(0xFF);
      if (r == kMessageEnd) break;
      if (r == kBinaryLibrary) {
        Library(at);
        continue;
      }
      if (!IsObjectRecord(r))
        Fail(at, r, fmt::format("record kind {} does not belong here", r));
      Object(r, at, 0);
    }
    // References may point forward to objects defined later, so they can be checked only after the
    // last record.
    CheckReferences();
    if (!ById.Has(RootId)) Fail(HeaderOffset, kHeader, fmt::format("root object id {} is never defined", RootId));
  }

 private:
  static bool IsObjectRecord(uint8_t r) {
    return (r >= kClassWithId && r <= kBinaryArray) || r == kArraySinglePrimitive ||
           r == kArraySingleObject || r == kArraySingleString;
  }

  void Need(size_t n, uint8_t rec) {
    // Compared by subtraction: pos_ + n could wrap for a large n, whereas pos_ never exceeds the
    // size.
    if (n > d_.size() - pos_)
      Fail(pos_, rec, fmt::format("needs {} more bytes, only {} left", n, d_.size() - pos_));
  }
  uint8_t U8(uint8_t rec) {
    Need(1, rec);
    return d_[pos_++];
  }
  int32_t I32(uint8_t rec) {
    Need(4, rec);
    int32_t v;
    // Copied rather than read through a pointer, because values in the stream are not aligned.
    std::memcpy(&v, d_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  // Reads a string whose length comes first in 7-bit groups, lowest group first, with the high bit
  // set on all bytes but the last. The bytes AC 02 give 0x2C + (2 << 7) = 300. The result is a
  // view into the input, not a copy.
  std::string_view Str(uint8_t rec) {
    size_t at = pos_;
    uint32_t len = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = U8(rec);
      // The fifth byte holds the top 3 bits of a 31-bit length; the rest of it is reserved.
      if (shift == 28 && b > 0x07)
        Fail(at, rec, fmt::format("string length prefix uses the reserved bits of its fifth byte ({:#04x})", b));
      len |= static_cast<uint32_t>(b & 0x7F) << shift;
      // The limit on the fifth byte above also rules out its continuation bit, so this loop ends
      // after five bytes at the latest.
      if (!(b & 0x80)) break;
    }
    if (len > static_cast<uint32_t>(INT32_MAX)) Fail(at, rec, "string length out of range");
    Need(len, rec);
    std::string_view s(reinterpret_cast<const char*>(d_.data() + pos_), len);
    pos_ += len;
    return s;
  }

  // Id 0 is refused, and an id may be defined once per message. The 16 added to the bytes read
  // gives the first few ids room in the table.
  void Define(int32_t id, size_t at, uint8_t rec, uint32_t node) {
    if (id == 0) Fail(at, rec, "object id 0");
    if (!ById.Insert(id, node, pos_ - start_ + 16)) Fail(at, rec, fmt::format("object id {} defined twice", id));
  }

  void Library(size_t at) {
    int32_t id = I32(kBinaryLibrary);
    std::string_view name = Str(kBinaryLibrary);
    if (!IsCorLibName(name))
      Fail(at, kBinaryLibrary, fmt::format("library {} does not belong to the shapes", Quote(name)));
    // The map serves as a set; the stored 0 has no meaning.
    if (!libraries_.emplace(id, 0).second)
      Fail(at, kBinaryLibrary, fmt::format("library id {} defined twice", id));
  }
  void UseLibrary(int32_t id, size_t at, uint8_t rec) {
    // A library has to come before the first record that names it, unlike object references, which
    // may point forward.
    if (!libraries_.count(id)) Fail(at, rec, fmt::format("library id {} is not defined before use", id));
  }

  TypeRef TypeName(std::string_view name, size_t at, uint8_t rec) {
    auto t = ParseTypeName(name);
    if (!t) Fail(at, rec, fmt::format("type {} does not belong to the shapes", Quote(name)));
    return *t;
  }

  uint8_t PrimCode(uint8_t rec, size_t at) {
    uint8_t p = U8(rec);
    // These three are the primitive types the shapes use. Refusing others here is what lets
    // PrimSize treat everything but boolean as 4 bytes.
    if (p != kPrimBoolean && p != kPrimInt32 && p != kPrimSingle)
      Fail(at, rec, fmt::format("primitive type {} does not belong to the shapes", p));
    return p;
  }

  // Reads the additional info of one binary type; returns the class type for class kinds.
  void TypeInfo(uint8_t bt, uint8_t& prim, TypeRef* cls, uint8_t rec, size_t at) {
    // How many bytes follow depends on the kind: a primitive code, a type name, a type name with a
    // library id, or nothing. Reading the wrong amount would misplace every record after it.
    switch (bt) {
      case kBtPrimitive:
      case kBtPrimitiveArray:
        prim = PrimCode(rec, at);
        break;
      case kBtSystemClass: {
        TypeRef t = TypeName(Str(rec), at, rec);
        // Class members pass a null cls: the declared type name is checked but not kept, because
        // the second pass checks the object actually found there.
        if (cls) *cls = t;
        break;
      }
      case kBtClass: {
        TypeRef t = TypeName(Str(rec), at, rec);
        UseLibrary(I32(rec), at, rec);
        if (cls) *cls = t;
        break;
      }
      case kBtString:
      case kBtObject:
      case kBtObjectArray:
      case kBtStringArray:
        break;
      default:
        Fail(at, rec, fmt::format("binary type {} is not a valid type kind", bt));
    }
  }

  uint32_t NewNode(Node::Kind k, uint8_t rec, size_t at) {
    // Callers keep the returned index and write through Nodes[n], since reading a nested record
    // can reallocate the vector and leave a reference dangling.
    Node n{};
    n.K = k;
    n.Rec = rec;
    n.Offset = at;
    Nodes.push_back(std::move(n));
    return static_cast<uint32_t>(Nodes.size() - 1);
  }

  // One object record (its kind byte already read); returns its node.
  uint32_t Object(uint8_t rec, size_t at, int depth) {
    // Object calls itself through ClassBody, Array and RecordValue, so this limit is also what
    // bounds the use of the call stack.
    if (depth > kMaxNesting) Fail(at, rec, "records nested deeper than the shapes need");
    switch (rec) {
      case kObjectString: {
        int32_t id = I32(rec);
        std::string_view s = Str(rec);
        if (!ValidUtf8(s)) Fail(at, rec, "string is not valid UTF-8");
        uint32_t n = NewNode(Node::kString, rec, at);
        Nodes[n].Id = id;
        Nodes[n].Text = s;
        Nodes[n].Bytes = pos_ - at;
        Define(id, at, rec, n);
        return n;
      }
      case kClassWithId: {
        int32_t id = I32(rec);
        int32_t metaId = I32(rec);
        // Only records that brought their own member list are entered here; an id that belongs to
        // a string or an array is not a valid metadata id.
        auto it = metaById_.find(metaId);
        if (it == metaById_.end())
          Fail(at, rec, fmt::format("metadata id {} is not defined before use", metaId));
        return ClassBody(rec, at, id, it->second, depth);
      }
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes: {
        int32_t id = I32(rec);
        TypeRef type = TypeName(Str(rec), at, rec);
        if (type.Array) Fail(at, rec, "a class record cannot name an array type");
        int32_t count = I32(rec);
        // Checked before the resize, so a few bytes cannot ask for a huge member table.
        if (count < 0 || count > kMaxMembers)
          Fail(at, rec, fmt::format("member count {} (the shapes' classes have at most {})", count, kMaxMembers));
        Meta m{type, {}};
        m.Members.resize(static_cast<size_t>(count));
        for (auto& mem : m.Members) mem.Name = Str(rec);
        bool typed = rec == kSystemClassWithMembersAndTypes || rec == kClassWithMembersAndTypes;
        if (typed) {
          // The record lists the kinds of all members first and the additional info of all members
          // after that, hence two loops.
          for (auto& mem : m.Members) mem.Bt = U8(rec);
          for (auto& mem : m.Members) TypeInfo(mem.Bt, mem.PrimType, nullptr, rec, at);
        }
        if (rec == kClassWithMembers || rec == kClassWithMembersAndTypes) UseLibrary(I32(rec), at, rec);
        Metas.push_back(std::move(m));
        uint32_t mi = static_cast<uint32_t>(Metas.size() - 1);
        // Entered before the body is read, so that records nested in this object can already refer
        // to its layout.
        if (!metaById_.emplace(id, mi).second)
          Fail(at, rec, fmt::format("object id {} defined twice", id));
        return ClassBody(rec, at, id, mi, depth);
      }
      case kBinaryArray: {
        int32_t id = I32(rec);
        uint8_t kind = U8(rec);
        if (kind != 0) Fail(at, rec, fmt::format("array kind {} (only single-dimensional arrays belong to the shapes)", kind));
        int32_t rank = I32(rec);
        if (rank != 1) Fail(at, rec, fmt::format("array rank {}", rank));
        int32_t length = I32(rec);
        uint8_t bt = U8(rec);
        uint8_t prim = 0;
        // A placeholder for arrays of primitives and strings, which name no class; TypeInfo
        // overwrites it for the two class kinds.
        TypeRef cls{TypeId::Int};
        TypeInfo(bt, prim, &cls, rec, at);
        if (bt != kBtPrimitive && bt != kBtString && bt != kBtSystemClass && bt != kBtClass)
          Fail(at, rec, fmt::format("array of binary type {} does not belong to the shapes", bt));
        if (cls.Array) Fail(at, rec, "arrays of arrays do not belong to the shapes");
        return Array(rec, at, id, length, bt, prim, cls, depth);
      }
      case kArraySinglePrimitive: {
        int32_t id = I32(rec);
        int32_t length = I32(rec);
        uint8_t prim = PrimCode(rec, at);
        return Array(rec, at, id, length, kBtPrimitive, prim, {TypeId::Int}, depth);
      }
      case kArraySingleString: {
        int32_t id = I32(rec);
        int32_t length = I32(rec);
        return Array(rec, at, id, length, kBtString, 0, {TypeId::Int}, depth);
      }
      default:
        Fail(at, rec, "record kind does not belong to the shapes");
    }
  }

  uint32_t ClassBody(uint8_t rec, size_t at, int32_t id, uint32_t mi, int depth) {
    uint32_t n = NewNode(Node::kClass, rec, at);
    Nodes[n].Id = id;
    Nodes[n].MetaIndex = mi;
    // Defined before the members are read, so a nested record that claims the same id is caught as
    // a duplicate.
    Define(id, at, rec, n);
    size_t count = Metas[mi].Members.size();
    std::vector<Val> vals;
    vals.reserve(count);
    size_t nested = 0;
    for (size_t i = 0; i < count; ++i) {
      const Member& mem = Metas[mi].Members[i];  // Metas may grow below: copy what we need
      uint8_t bt = mem.Bt, prim = mem.PrimType;
      if (bt == kBtPrimitive) {
        // A member declared as primitive is stored as bare bytes, with no record kind in front.
        vals.push_back(RawPrim(prim, rec));
      } else {
        // A member declared as object may hold a primitive wrapped in a record of its own. Members
        // of untyped class records count as objects too, which is how their integers arrive.
        vals.push_back(RecordValue(bt == kBtObject, false, depth, nested));
      }
    }
    Nodes[n].Vals = std::move(vals);
    // Nested records and libraries are taken off, so that UsedBytes can add up the nodes without
    // counting any byte twice.
    Nodes[n].Bytes = pos_ - at - nested;
    return n;
  }

  Val RawPrim(uint8_t prim, uint8_t rec) {
    Val v{Val::kPrim};
    v.Offset = pos_;
    v.PrimType = prim;
    Need(PrimSize(prim), rec);
    if (prim == kPrimBoolean) {
      v.Bits = d_[pos_];
      if (v.Bits > 1) Fail(pos_, rec, fmt::format("boolean value {}", v.Bits));
    } else {
      std::memcpy(&v.Bits, d_.data() + pos_, 4);
    }
    pos_ += PrimSize(prim);
    return v;
  }

  // A value written as a record: a reference, a null (or a run of them in arrays), a string or
  // a nested object. Adds the bytes of nested records (and of libraries) to `nested`.
  Val RecordValue(bool allowPrimitive, bool inArray, int depth, size_t& nested) {
    // A library record may stand in front of the value; it is taken in and the loop goes on to the
    // value itself.
    for (;;) {
      size_t at = pos_;
      uint8_t r = U8(0xFF);
      Val v{Val::kNull};
      v.Offset = at;
      switch (r) {
        case kBinaryLibrary:
          Library(at);
          nested += pos_ - at;
          continue;
        case kMemberReference:
          v.T = Val::kRef;
          v.A = I32(r);
          return v;
        case kObjectNull:
          return v;
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
          // Members are matched to values by position, one value each, so a run is accepted in
          // arrays only.
          if (!inArray) Fail(at, r, "a run of nulls outside an array");
          int32_t n = r == kObjectNullMultiple256 ? U8(r) : I32(r);
          // A run of 0 would let an array loop read records without getting any further, and a
          // negative one would become a huge count.
          if (n <= 0) Fail(at, r, fmt::format("null run of {}", n));
          v.N = static_cast<uint32_t>(n);
          return v;
        }
        case kMemberPrimitiveTyped: {
          if (!allowPrimitive) Fail(at, r, "a primitive where an object belongs");
          uint8_t prim = PrimCode(r, at);
          v = RawPrim(prim, r);
          // RawPrim sets the offset of the bare value; errors should point at the record's kind
          // byte instead.
          v.Offset = at;
          return v;
        }
        default:
          if (!IsObjectRecord(r)) Fail(at, r, fmt::format("record kind {} does not belong here", r));
          v.T = Val::kNode;
          // Stored as a node index rather than an object id, so the second pass needs no id lookup
          // for it.
          v.A = static_cast<int32_t>(Object(r, at, depth + 1));
          nested += pos_ - at;
          return v;
      }
    }
  }

  uint32_t Array(uint8_t rec, size_t at, int32_t id, int32_t length, uint8_t bt, uint8_t prim,
                 TypeRef cls, int depth) {
    if (length < 0 || length > kMaxArrayLength)
      Fail(at, rec, fmt::format("array length {} (.NET's longest array holds {})", length, kMaxArrayLength));
    uint32_t n = NewNode(Node::kArray, rec, at);
    Nodes[n].Id = id;
    Nodes[n].ElemBt = bt;
    Nodes[n].ElemPrim = prim;
    Nodes[n].ElemType = cls;
    Nodes[n].Length = length;
    // The node is filled in and defined before the elements are read, since they may add nodes and
    // must not reuse its id.
    Define(id, at, rec, n);
    if (bt == kBtPrimitive) {
      // Widened before multiplying: 2,000,000,000 integers take 8,000,000,000 bytes, which does
      // not fit in 32 bits.
      size_t bytes = static_cast<size_t>(length) * PrimSize(prim);
      if (bytes > d_.size() - pos_)
        Fail(at, rec, fmt::format("array of {} elements needs {} bytes, only {} left", length, bytes, d_.size() - pos_));
      Nodes[n].RawOffset = pos_;
      // Bytes other than 0 and 1 are refused because a bool could not keep them: a 2 would be
      // written back as 1.
      if (prim == kPrimBoolean)
        for (size_t i = 0; i < bytes; ++i)
          if (d_[pos_ + i] > 1) Fail(pos_ + i, rec, fmt::format("boolean value {}", d_[pos_ + i]));
      // The values stay where they are in the input; FillPrim copies them later from RawOffset.
      pos_ += bytes;
      Nodes[n].Bytes = pos_ - at;
      return n;
    }
    // Nothing is reserved from the length, which only the records that follow can bear out:
    // the elements grow as they are read, and consecutive nulls take one entry.
    std::vector<Val> vals;
    // Counts elements, not entries of vals: a run of 1000 nulls adds 1000 here but at most one
    // entry there. Being 64 bits wide, it cannot overflow when a run is added.
    uint64_t filled = 0;
    size_t nested = 0;
    while (filled < static_cast<uint64_t>(length)) {
      Val v = RecordValue(false, true, depth, nested);
      if (v.T == Val::kNull && filled + v.N > static_cast<uint64_t>(length))
        Fail(v.Offset, v.N == 1 ? kObjectNull : kObjectNullMultiple, "null run goes past the end of the array");
      filled += v.T == Val::kNull ? v.N : 1;
      if (v.T == Val::kNull && !vals.empty() && vals.back().T == Val::kNull)
        vals.back().N += v.N;  // within the length, so no overflow
      else
        vals.push_back(v);
    }
    Nodes[n].Vals = std::move(vals);
    Nodes[n].Bytes = pos_ - at - nested;
    return n;
  }

  // Covers all nodes, including those the root never reaches, so a dangling reference in padding
  // is refused as well.
  void CheckReferences() {
    for (const Node& n : Nodes)
      for (const Val& v : n.Vals)
        if (v.T == Val::kRef && !ById.Has(v.A))
          Fail(v.Offset, kMemberReference, fmt::format("object id {} is referred to but never defined", v.A));
  }

  // Checks the form of each sequence and then the code point it gives.
  static bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      auto c = static_cast<uint8_t>(s[i]);
      if (c < 0x80) { ++i; continue; }
      size_t len;
      uint32_t cp;
      if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
      else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
      else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
      else return false;
      // Tests that the whole sequence is there before its continuation bytes are read.
      if (i + len > s.size()) return false;
      for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<uint8_t>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      // Refuses overlong forms, values above 0x10FFFF and surrogates. C0 80 gives 0, which fits in
      // one byte, and ED A0 80 gives 0xD800, a surrogate.
      if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
          cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
      i += len;
    }
    return true;
  }

  std::span<const uint8_t> d_;
  size_t start_, pos_;
  // From the id of the object that introduced a layout to its index in Metas.
  std::unordered_map<int32_t, uint32_t> metaById_;
  std::unordered_map<int32_t, int> libraries_;
};

// ---- second pass: the shapes --------------------------------------------------------------

// Bytes of the message the root can reach: the header, the message end and every record that
// is referred to from the root on (records nothing refers to, such as padding, do not count).
size_t UsedBytes(const RecordReader& r) {
  // Walks the graph with an explicit stack. It must run after Read, which has made sure that the
  // root and all references resolve.
  std::vector<uint8_t> seen(r.Nodes.size(), 0);
  std::vector<uint32_t> stack{r.ById.At(r.RootId)};
  seen[stack.back()] = 1;
  // The header is a kind byte and four 32-bit integers, 17 bytes in all; the MessageEnd record is
  // 1 byte.
  size_t used = 17 + 1;
  while (!stack.empty()) {
    const Node& n = r.Nodes[stack.back()];
    stack.pop_back();
    used += n.Bytes;
    for (const Val& v : n.Vals) {
      if (v.T != Val::kRef && v.T != Val::kNode) continue;
      uint32_t i = v.T == Val::kRef ? r.ById.At(v.A) : static_cast<uint32_t>(v.A);
      if (!seen[i]) {
        // Marked when pushed, not when popped, so that a shared object is counted once and a cycle
        // ends.
        seen[i] = 1;
        stack.push_back(i);
      }
    }
  }
  return used;
}

// The second pass. Root picks the shape from the root's type, and ReadList and ReadDict then
// follow the values downwards, with Class or ItemsArray checking each object against its place.
// Spend is called before memory is filled, busy_ marks the objects on the current path, and cache_
// keeps the nested ones already built. The reader and the input must outlive it.
class Builder {
 public:
  Builder(const RecordReader& r, std::span<const uint8_t> d, Budget& budget)
      : r_(r), d_(d), budget_(budget), busy_(r.Nodes.size(), 0), cache_(r.Nodes.size()) {}

  Message Root() {
    const Node& root = r_.Nodes[r_.ById.At(r_.RootId)];
    if (root.K != Node::kClass)
      Fail(root.Offset, root.Rec, "the root object is not one of the shapes");
    switch (TypeOf(root).Id) {
      case TypeId::ListInt: return ReadList<IntList>(root);
      case TypeId::ListBool: return ReadList<BoolList>(root);
      case TypeId::ListString: return ReadList<StringList>(root);
      case TypeId::ListFloat: return ReadList<FloatList>(root);
      case TypeId::ListListInt: return ReadList<IntListList>(root);
      case TypeId::ListListFloat: return ReadList<FloatListList>(root);
      case TypeId::ListListListFloat: return ReadList<FloatListListList>(root);
      case TypeId::ListListDict: return ReadList<DictListList>(root);
      case TypeId::Dict: return ReadDict(root);
      default:
        Fail(root.Offset, root.Rec, "the root object is not one of the shapes");
    }
  }

 private:
  TypeRef TypeOf(const Node& n) const { return r_.Metas[n.MetaIndex].Type; }

  // Charged before the memory is taken; the same costs as detail::Cost.
  void Spend(uint64_t cost, const Node& n) {
    if (!budget_.Spend(cost)) Fail(n.Offset, n.Rec, kTooCostly);
  }

  // The node a value stands for, or null for a null value.
  const Node* Deref(const Val& v, const Node& owner, const char* what) {
    // A primitive can reach this point where a member was declared as object, so it is refused
    // here and not in the first pass.
    switch (v.T) {
      case Val::kNull: return nullptr;
      case Val::kNode: return &r_.Nodes[static_cast<size_t>(v.A)];
      case Val::kRef: return &r_.Nodes[r_.ById.At(v.A)];
      default: Fail(v.Offset, owner.Rec, fmt::format("{} is a primitive value, expected an object", what));
    }
  }
  // n must be an element of r_.Nodes itself, not a copy; the reader adds no nodes once this pass
  // has begun.
  size_t IndexOf(const Node& n) const { return static_cast<size_t>(&n - r_.Nodes.data()); }

  // Marks a node as being built for as long as the guard lives. If the constructor fails, its
  // destructor does not run, so the mark stays with the outer guard that set it.
  struct Busy {
    Builder& B;
    size_t I;
    Busy(Builder& b, const Node& n) : B(b), I(b.IndexOf(n)) {
      if (B.busy_[I]) Fail(n.Offset, n.Rec, fmt::format("reference cycle through object {}", n.Id));
      B.busy_[I] = 1;
    }
    ~Busy() { B.busy_[I] = 0; }
  };

  const Node& Class(const Node* n, TypeId want, const Val& v, const Node& owner, const char* what) {
    if (!n) Fail(v.Offset, owner.Rec, fmt::format("{} is null", what));
    // Tested before the type, so that a loop back to an enclosing object is reported as a cycle
    // and not as a wrong type.
    if (busy_[IndexOf(*n)]) Fail(v.Offset, owner.Rec, fmt::format("reference cycle through object {}", n->Id));
    if (n->K != Node::kClass || TypeOf(*n) != TypeRef{want})
      Fail(n->Offset, n->Rec, fmt::format("{} has the wrong type for its place", what));
    return *n;
  }

  // Finds the named members of a class; every member must be one of them, each once.
  template <size_t N>
  std::array<const Val*, N> Members(const Node& n, const std::array<std::string_view, N>& names,
                                    size_t optional = N) {
    // Results follow the order of names, whatever order the record uses. Names at index optional
    // and beyond may be absent and leave a null pointer, which the caller must test.
    std::array<const Val*, N> out{};
    const Meta& m = r_.Metas[n.MetaIndex];
    for (size_t i = 0; i < m.Members.size(); ++i) {
      size_t k = 0;
      while (k < N && names[k] != m.Members[i].Name) ++k;
      // k == N is tested first, because out[N] does not exist. A filled slot means the member name
      // came twice.
      if (k == N || out[k])
        Fail(n.Offset, n.Rec, fmt::format("unexpected member {}", Quote(m.Members[i].Name)));
      // Vals runs parallel to Members, since ClassBody stores exactly one value per member.
      out[k] = &n.Vals[i];
    }
    for (size_t k = 0; k < N && k < optional; ++k)
      if (!out[k]) Fail(n.Offset, n.Rec, fmt::format("member \"{}\" missing", names[k]));
    return out;
  }

  int32_t Int(const Val& v, const Node& owner, std::string_view what) {
    if (v.T != Val::kPrim || v.PrimType != kPrimInt32)
      Fail(v.Offset, owner.Rec, fmt::format("{} is not a 32-bit integer", what));
    return static_cast<int32_t>(v.Bits);
  }

  const Node& ItemsArray(const Val& v, const Node& owner) {
    const Node* a = Deref(v, owner, "_items");
    if (!a) Fail(v.Offset, owner.Rec, "_items is null");
    // Catches an items array that is already being read further up the path. Two separate lists
    // may still name the same array; each then gets its own copy.
    if (busy_[IndexOf(*a)]) Fail(v.Offset, owner.Rec, fmt::format("reference cycle through object {}", a->Id));
    if (a->K != Node::kArray) Fail(a->Offset, a->Rec, "_items is not an array");
    return *a;
  }

  // Calls f(index, value) for the first `count` elements of a record array.
  template <class F>
  void Elements(const Node& a, size_t count, F&& f) {
    size_t i = 0;
    for (const Val& v : a.Vals) {
      if (i >= count) break;
      // A run is unrolled here and cut off at count: a run of 5 with a count of 3 calls f for
      // indexes 0, 1 and 2.
      size_t run = v.T == Val::kNull ? v.N : 1;
      for (size_t k = 0; k < run && i < count; ++k, ++i) f(i, v);
    }
  }

  // Builds one list from its three members. The length of the items array becomes the capacity,
  // and only the first _size elements become items.
  template <class L>
  L ReadList(const Node& n) {
    Busy guard(*this, n);
    auto [items, size, version] = Members<3>(n, {"_items", "_size", "_version"});
    L l;
    int32_t sz = Int(*size, n, "_size");
    l.Version = Int(*version, n, "_version");
    const Node& a = ItemsArray(*items, n);
    Busy arrayGuard(*this, a);
    l.Capacity = a.Length;
    if (sz < 0 || sz > a.Length)
      Fail(n.Offset, n.Rec, fmt::format("_size {} outside the items array of {}", sz, a.Length));
    // Charged for sz and not for the capacity, since only sz items are stored. It must come before
    // Fill, which resizes to that size.
    Spend(kCostObject + static_cast<uint64_t>(sz) * sizeof(typename decltype(l.Items)::value_type), n);
    Fill(l, a, static_cast<size_t>(sz));
    return l;
  }

  template <class T>
  void FillPrim(List<T>& l, const Node& a, size_t size, uint8_t prim) {
    if (a.ElemBt != kBtPrimitive || a.ElemPrim != prim)
      Fail(a.Offset, a.Rec, "items array has the wrong element type");
    l.Items.resize(size);
    // ReadList has made sure that size is within the array's length, and the first pass that all
    // of the array's bytes are present.
    const uint8_t* p = d_.data() + a.RawOffset;
    if constexpr (std::is_same_v<T, bool>) {
      // vector<bool> packs its elements and offers no data(), so they are copied one at a time.
      for (size_t i = 0; i < size; ++i) l.Items[i] = p[i] != 0;
    } else {
      // The guard is for empty lists, whose data() may be null, which memcpy must not be given
      // even for 0 bytes.
      if (size) std::memcpy(l.Items.data(), p, size * 4);
    }
  }
  void Fill(IntList& l, const Node& a, size_t size) { FillPrim(l, a, size, kPrimInt32); }
  void Fill(BoolList& l, const Node& a, size_t size) { FillPrim(l, a, size, kPrimBoolean); }
  void Fill(FloatList& l, const Node& a, size_t size) { FillPrim(l, a, size, kPrimSingle); }
  void Fill(StringList& l, const Node& a, size_t size) {
    if (a.ElemBt != kBtString) Fail(a.Offset, a.Rec, "items array has the wrong element type");
    l.Items.resize(size);
    Elements(a, size, [&](size_t i, const Val& v) {
      // Resizing left each entry as nullopt, so null values need no action.
      if (const Node* s = Deref(v, a, "list entry")) l.Items[i] = Text(*s, v, a);
    });
  }
  template <class E>
  void Fill(List<std::shared_ptr<E>>& l, const Node& a, size_t size) {
    TypeId want = ElemTypeOf<E>();
    // The array's declared element type is checked here, and Class checks each entry again, as a
    // record may hold something other than what its array declares.
    if ((a.ElemBt != kBtSystemClass && a.ElemBt != kBtClass) || a.ElemType != TypeRef{want})
      Fail(a.Offset, a.Rec, "items array has the wrong element type");
    l.Items.resize(size);
    Elements(a, size, [&](size_t i, const Val& v) {
      if (const Node* e = Deref(v, a, "list entry")) l.Items[i] = Shared<E>(Class(e, want, v, a, "list entry"));
    });
  }

  template <class E>
  static TypeId ElemTypeOf() {
    if constexpr (std::is_same_v<E, IntList>) return TypeId::ListInt;
    else if constexpr (std::is_same_v<E, FloatList>) return TypeId::ListFloat;
    else if constexpr (std::is_same_v<E, FloatListList>) return TypeId::ListListFloat;
    else if constexpr (std::is_same_v<E, DictList>) return TypeId::ListDict;
    else return TypeId::Dict;
  }

  // An object met twice is built once and shared, as it was in the writer's memory.
  template <class E>
  std::shared_ptr<E> Shared(const Node& n) {
    // Class has checked the node's type before every call, and a node has one type, so the pointer
    // stored in a slot is always of type E and the cast is valid.
    auto& slot = cache_[IndexOf(n)];
    if (slot) return std::static_pointer_cast<E>(slot);
    std::shared_ptr<E> p;
    if constexpr (std::is_same_v<E, Dict>) p = std::make_shared<Dict>(ReadDict(n));
    else p = std::make_shared<E>(ReadList<E>(n));
    slot = p;
    return p;
  }

  std::string Text(const Node& s, const Val& v, const Node& owner) {
    if (s.K != Node::kString) Fail(v.Offset, owner.Rec, "expected a string");
    // Each place that refers to a string gets its own copy, so the text is charged each time.
    // Objects from Shared are charged once, when they are built.
    Spend(s.Text.size() + 1, s);  // the entry's own slot is paid for with its list
    return std::string(s.Text);
  }

  Dict ReadDict(const Node& n) {
    Busy guard(*this, n);
    // The 3 makes the fourth name, KeyValuePairs, optional, so pairs may be null below.
    auto [version, comparer, hashSize, pairs] =
        Members<4>(n, {"Version", "Comparer", "HashSize", "KeyValuePairs"}, 3);
    Dict d;
    d.Version = Int(*version, n, "Version");
    d.HashSize = Int(*hashSize, n, "HashSize");
    if (d.HashSize < 0 || d.HashSize > kMaxArrayLength)
      Fail(n.Offset, n.Rec, fmt::format("hash size {} (.NET's longest array holds {})", d.HashSize, kMaxArrayLength));
    const Node* c = Deref(*comparer, n, "Comparer");
    if (!c) Fail(comparer->Offset, n.Rec, "Comparer is null");
    if (c->K != Node::kClass) Fail(c->Offset, c->Rec, "Comparer is not an object");
    TypeRef ct = TypeOf(*c);
    if (ct == TypeRef{TypeId::GenericComparer}) d.Comp = Comparer::Generic;
    else if (ct == TypeRef{TypeId::NonRandomizedComparer}) d.Comp = Comparer::NonRandomized;
    else Fail(c->Offset, c->Rec, "Comparer is not a comparer of string keys");
    // The comparer is kept as an enum value, so data in its members would be lost without notice.
    if (!r_.Metas[c->MetaIndex].Members.empty()) Fail(c->Offset, c->Rec, "comparer with members");
    if (!pairs) {
      // The member may be absent, or null as further down, only if the hash size is 0; the result
      // is then an empty dictionary.
      if (d.HashSize != 0) Fail(n.Offset, n.Rec, "member \"KeyValuePairs\" missing");
      Spend(kCostObject, n);
      return d;
    }
    const Node* a = Deref(*pairs, n, "KeyValuePairs");
    if (!a) {
      if (d.HashSize != 0) Fail(pairs->Offset, n.Rec, "KeyValuePairs is null");
      Spend(kCostObject, n);
      return d;
    }
    if (a->K != Node::kArray || (a->ElemBt != kBtSystemClass && a->ElemBt != kBtClass) ||
        a->ElemType != TypeRef{TypeId::KeyValuePair})
      Fail(a->Offset, a->Rec, "KeyValuePairs is not an array of key-value pairs");
    Busy arrayGuard(*this, *a);
    // A dictionary holds no more entries than buckets: it grows them before it is full.
    if (a->Length > d.HashSize)
      Fail(n.Offset, n.Rec, fmt::format("{} entries with a hash size of {}", a->Length, d.HashSize));
    // Covers the pairs themselves; Text charges for each key as it is copied.
    Spend(kCostObject + static_cast<uint64_t>(a->Length) * sizeof(d.Pairs[0]), *a);
    d.Pairs.reserve(static_cast<size_t>(a->Length));
    Elements(*a, static_cast<size_t>(a->Length), [&](size_t, const Val& v) {
      // Deref gives null for a null element and Class refuses that, so every array element yields
      // one pair.
      const Node& p = Class(Deref(v, *a, "key-value pair"), TypeId::KeyValuePair, v, *a, "key-value pair");
      auto [key, value] = Members<2>(p, {"key", "value"});
      const Node* k = Deref(*key, p, "key");
      if (!k) Fail(key->Offset, p.Rec, "null key");
      d.Pairs.emplace_back(Text(*k, *key, p), Int(*value, p, "value"));
    });
    CheckKeys(d, *a);
    return d;
  }

  void CheckKeys(const Dict& d, const Node& a) {
    // The views point into the keys held by d, which does not change while this set exists.
    std::unordered_map<std::string_view, int> seen;
    seen.reserve(d.Pairs.size());
    for (const auto& p : d.Pairs)
      if (!seen.emplace(p.first, 0).second)
        Fail(a.Offset, a.Rec, fmt::format("duplicate key {}", Quote(p.first)));
  }

  const RecordReader& r_;
  std::span<const uint8_t> d_;
  Budget& budget_;
  // Both this and cache_ have one entry per node, at the index that IndexOf gives.
  std::vector<uint8_t> busy_;
  std::vector<std::shared_ptr<void>> cache_;
};

Result<Message> DecodeWith(std::span<const uint8_t> data, size_t& offset, Budget& budget) {
  // Protects the subtractions in RecordReader, which need a start position within the data.
  if (offset > data.size()) return Error{0, offset, "", "offset beyond the data"};
  try {
    RecordReader r(data, offset);
    r.Read();
    // Credited after the first pass and before any value is built. Only bytes the root can reach
    // count, so padding a message does not buy it a larger budget.
    budget.Credit(UsedBytes(r));
    Builder b(r, data, budget);
    Message m = b.Root();
    // Moved only once the value is complete, so a failed call leaves the caller's offset as it
    // was.
    offset = r.End();
    return m;
  } catch (const DecodeFail& f) {
    return f.E;
  }
}

}  // namespace

Result<Message> Decode(std::span<const uint8_t> data, size_t& offset) {
  Budget budget;
  return DecodeWith(data, offset, budget);
}

Result<std::vector<Message>> DecodeAll(std::span<const uint8_t> data) {
  if (data.empty()) return Error{1, 0, "", "empty: a file holds at least one message"};
  std::vector<Message> out;
  // Declared outside the loop: what one message leaves unspent stays available to the next.
  Budget budget;
  size_t offset = 0;
  while (offset < data.size()) {
    // The whole input is passed each time, so error offsets count from the start of the file. Each
    // success consumes at least a header and a MessageEnd record, so the loop always gets further.
    auto m = DecodeWith(data, offset, budget);
    if (!m) {
      Error e = m.Err();
      // Messages are numbered from 1: with two decoded, the failing one is number 3. The decoded
      // ones are not returned.
      e.Message = out.size() + 1;
      return e;
    }
    out.push_back(std::move(m.Value()));
  }
  return out;
}

}  // namespace nrbf
