// The reader against real .NET messages, other valid layouts and broken input.
#include <gtest/gtest.h>

#include <algorithm>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using nrbf_test::Bytes;
namespace fs = std::filesystem;

// The build supplies the path as a macro; tests that read from it skip themselves if the folder is
// absent.
const fs::path kShared = ML_SHARED_NRBF_DIR;

// Decode stops after one message and moves offset past it, as more messages may follow in a file.
// Here the input must be exactly one message, so leftover bytes become an error.
Result<Message> DecodeOne(const std::vector<uint8_t>& b) {
  size_t offset = 0;
  auto r = Decode(b, offset);
  if (r && offset != b.size()) return Error{0, offset, "", "trailing bytes"};
  return r;
}

TEST(NrbfVectors, DotNetMessagesDecodeToTheirValuesAndEncodeBackToTheSameBytes) {
  if (!fs::is_directory(kShared)) GTEST_SKIP() << "no shared .NET vectors at " << kShared;
  IntList range = Copied<int32_t>({});
  for (int i = 0; i < 123; ++i) range.Items.push_back(i);
  // Pushing onto Items does not touch Capacity, so it is set by hand to the 123 items added.
  range.Capacity = 123;
  struct Vec {
    const char* File;
    Message Want;
  } vecs[] = {
      {"List_int__netfx461_empty.bin", IntList{}},
      {"List_int__netfx461_5_7_9.bin", Copied<int32_t>({5, 7, 9})},
      {"List_int__netfx461_range0_122.bin", range},
      {"Dictionary_string_int__netfx4_sharplearning_Test1-5.bin",
       FreshDict({{"Test1", 0}, {"Test2", 1}, {"Test3", 2}, {"Test4", 3}, {"Test5", 4}})},
  };
  for (const Vec& v : vecs) {
    SCOPED_TRACE(v.File);
    auto bytes = nrbf_test::ReadBytes(kShared / v.File);
    ASSERT_FALSE(bytes.empty());
    auto m = DecodeOne(bytes);
    ASSERT_TRUE(m) << m.Err().Text();
    EXPECT_TRUE(Equal(m.Value(), v.Want));
    // The value as built (fresh, or copied from an array) is written byte for byte as .NET did.
    auto ours = Encode(v.Want);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours.Value(), bytes);
  }
}

TEST(NrbfVectors, OtherDictionaryTypesAreRefusedClearly) {
  if (!fs::is_directory(kShared)) GTEST_SKIP() << "no shared .NET vectors at " << kShared;
  for (const char* f : {"Dictionary_string_string__netfx461_a1_b2.bin", "Dictionary_int_int__netfx461_empty.bin",
                        "Dictionary_int_int__netfx461_capacity4_empty.bin"}) {
    auto m = DecodeOne(nrbf_test::ReadBytes(kShared / f));
    ASSERT_FALSE(m) << f;
    // The stream header takes 17 bytes, one for the kind and four integers, so this is the start
    // of the first record after it: the type is refused before its values are read.
    EXPECT_EQ(m.Err().Offset, 17u) << f;
    EXPECT_EQ(m.Err().Record, "SystemClassWithMembersAndTypes");
    EXPECT_NE(m.Err().What.find("does not belong to the shapes"), std::string::npos) << m.Err().Text();
  }
}

// Layouts other writers use: metadata repeated, references before their objects, objects at the
// top level after the root, single null records, 2.0.0.0 names, libraries, untyped members.
TEST(NrbfReader, AcceptsOtherValidLayouts) {
  using nrbf_test::kAsm;
  using nrbf_test::kListInt;
  using nrbf_test::kListListInt;
  IntListList want;
  want.Capacity = 4;
  want.Version = 9;
  want.Items = {std::make_shared<IntList>(Copied<int32_t>({7})), nullptr, nullptr};
  // The same shared pointer again, because the stream below refers to object -5 twice.
  want.Items.push_back(want.Items[0]);

  Bytes b;
  b.Header(1000000);
  // Inner list first, negative and large ids, repeated metadata, 2.0.0.0 name.
  b.ListIntRecord(-5, 30, 1, 0, "2.0.0.0");
  // Array 30 is defined only after the list that refers to it.
  b.IntArray(30, {7});
  std::string outer = kListListInt;
  // Kind 4 is a class with its member types. Its id 1000000 is the root named in the header.
  b.U8(4).I32(1000000).Str(outer).I32(3).Str("_version").Str("_size").Str("_items");  // members reordered
  b.U8(0).U8(0).U8(3).U8(8).U8(8).Str(kListInt + "[]");
  // The values follow the reordered member names: version 9, size 4, then a reference to array 20.
  b.I32(9).I32(4).U8(9).I32(20);
  b.U8(7).I32(20).U8(0).I32(1).I32(4).U8(3).Str(kListInt);
  // Kind 9 is a reference and kind 10 a single null, giving the four entries: list, null, null,
  // same list.
  b.U8(9).I32(-5).U8(10).U8(10).U8(9).I32(-5);
  b.End();
  auto m = DecodeOne(b.B);
  ASSERT_TRUE(m) << m.Err().Text();
  EXPECT_TRUE(Equal(m.Value(), want));

  // A list as an untyped class of a library named by BinaryLibrary, primitives as records.
  Bytes u;
  u.Header(1);
  u.U8(12).I32(2).Str(kAsm.substr(2));
  // Kind 3 names the members but not their types, so each value has to come as a record that
  // states its own: kind 15 for the Int32 array, kind 8 for a single primitive.
  u.U8(3).I32(1).Str(kListInt).I32(3).Str("_items").Str("_size").Str("_version").I32(2);
  u.U8(15).I32(3).I32(2).U8(8).I32(-4).I32(6);  // _items inline
  u.U8(8).U8(8).I32(2).U8(8).U8(8).I32(5);
  u.End();
  auto m2 = DecodeOne(u.B);
  ASSERT_TRUE(m2) << m2.Err().Text();
  IntList w2;
  w2.Items = {-4, 6};
  w2.Capacity = 2;
  w2.Version = 5;
  EXPECT_TRUE(Equal(m2.Value(), w2));
}

// Takes the value without checking, so pass only messages the writer accepts.
std::vector<uint8_t> Valid(const Message& m) { return Encode(m).Value(); }

struct Bad {
  const char* Name;
  std::vector<uint8_t> Input;
  const char* Want;  // part of the error text
};

// Most cases patch a message from our own writer or build one by hand with a single fault. The
// patched offsets rely on the writer's record order and ids, so a change of layout there means
// revising them here.
std::vector<Bad> BadInputs() {
  std::vector<Bad> out;
  auto list = Valid(Copied<int32_t>({5, 7, 9}));
  auto nested = Valid(Fresh<std::shared_ptr<IntList>>({std::make_shared<IntList>(Copied<int32_t>({1})),
                                                       std::make_shared<IntList>(Copied<int32_t>({2}))}));
  auto dict = Valid(FreshDict({{"Test1", 0}, {"Test2", 1}}));
  // Replaces the first match only, and throws if there is none. Keep both strings the same length,
  // or the length prefixes in the message no longer fit.
  auto replace = [](std::vector<uint8_t> b, std::string_view from, std::string_view to) {
    std::string s(b.begin(), b.end());
    s.replace(s.find(from), from.size(), to);
    return std::vector<uint8_t>(s.begin(), s.end());
  };
  // Works on a copy, so one valid message serves many cases.
  auto set32 = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  // Counted from the end: 4 bytes of id, 4 of _size, 4 of _version, 22 for the array record (kind,
  // id, length, type and three integers) and 1 for the message end make 35. So _size is at +4 and
  // the array's length at +17.
  size_t itemsRef = list.size() - 35;  // the root's MemberReference id
  {
    auto b = list;
    b.pop_back();
    out.push_back({"no message end", b, "without a MessageEnd"});
  }
  {
    auto b = list;
    b.back() = 21;
    out.push_back({"method call record", b, "record kind 21"});
  }
  out.push_back({"reference never defined", set32(list, itemsRef, 99), "object id 99 is referred to but never defined"});
  // The length claims 1 GiB of integers, which has to be refused by comparing it with the bytes
  // left.
  out.push_back({"array longer than the bytes left", set32(list, itemsRef + 17, 0x10000000), "bytes"});
  out.push_back({"size beyond capacity", set32(list, itemsRef + 4, 4), "_size 4 outside"});
  // The three 8s are the Int32 types of _items, _size and _version, and the 9 starts the reference
  // after them. The change makes _version an Int64, whose type number is 9.
  out.push_back({"other primitive type", replace(list, std::string("\x08\x08\x08\x09", 4), std::string("\x08\x08\x09\x09", 4)), "primitive type 9"});
  out.push_back({"unknown type", replace(list, "System.Int32", "System.Int64"), "does not belong to the shapes"});
  out.push_back({"other assembly", replace(list, "b77a5c561934e089", "0000000000000000"), "does not belong"});
  out.push_back({"duplicate key", replace(dict, "Test2", "Test1"), "duplicate key \"Test1\""});
  out.push_back({"invalid UTF-8", replace(dict, "Test2", "Tes\xff\x32"), "UTF-8"});
  {
    // The second inner list takes the first one's id.
    std::string s(nested.begin(), nested.end());
    // Kind 1 reuses earlier metadata: this is object 4, described like object 3. Changing its id
    // to 3 makes the duplicate.
    size_t second = s.find(std::string("\x01\x04\x00\x00\x00\x03\x00\x00\x00", 9));
    auto b = nested;
    // Without a match the message stays valid, and the case then fails in the test because it
    // decodes.
    if (second != std::string::npos) b = set32(nested, second + 1, 3);
    out.push_back({"id defined twice", b, "object id 3 defined twice"});
  }
  {
    // The outer array's first entry refers to the root.
    std::string s(nested.begin(), nested.end());
    // A reference to object 3, the first inner list. Pointing it at 1 makes the root contain
    // itself.
    size_t ref = s.find(std::string("\x09\x03\x00\x00\x00", 5));
    out.push_back({"reference cycle", set32(nested, ref + 1, 1), "reference cycle through object 1"});
  }
  {
    Bytes b;
    b.Header().U8(4).I32(1).Str(nrbf_test::kListListInt).I32(3).Str("_items").Str("_size").Str("_version");
    b.U8(3).U8(0).U8(0).Str(nrbf_test::kListInt + "[]").U8(8).U8(8);
    // Each array's first entry is the next array, 40 deep, and none is finished. The depth limit
    // has to stop the reader before the input runs out.
    for (int i = 0; i < 40; ++i) b.U8(7).I32(100 + i).U8(0).I32(1).I32(1).U8(3).Str(nrbf_test::kListInt);
    out.push_back({"nesting too deep", b.B, "nested deeper"});
  }
  {
    Bytes b;
    // No names follow the huge count, so it must be checked before space is set aside for them.
    b.Header().U8(4).I32(1).Str(nrbf_test::kListInt).I32(0x40000000);
    out.push_back({"member count beyond the bytes", b.B, "member count"});
  }
  {
    Bytes b;
    b.Header().U8(12).I32(2).Str("Evil, Version=1.0.0.0").End();
    out.push_back({"foreign library", b.B, "library \"Evil"});
  }
  {
    Bytes b;
    // Primitive type 1 is Boolean, for which only the bytes 0 and 1 are valid.
    b.Header().ListIntRecord(1, 2, 0, 0).U8(15).I32(2).I32(1).U8(1).U8(2).End();
    out.push_back({"boolean of 2", b.B, "boolean value 2"});
  }
  {
    Bytes b;
    b.Header().U8(4).I32(1).Str(nrbf_test::kListListInt).I32(3).Str("_items").Str("_size").Str("_version");
    b.U8(3).U8(0).U8(0).Str(nrbf_test::kListInt + "[]").U8(8).U8(8).U8(9).I32(2).I32(0).I32(0);
    // Kind 13 is a run of nulls with a one-byte count: four nulls for an array of three.
    b.U8(7).I32(2).U8(0).I32(1).I32(3).U8(3).Str(nrbf_test::kListInt).U8(13).U8(4).End();
    out.push_back({"null run past the array end", b.B, "past the end"});
  }
  {
    // A thousand lists all holding one large array: more data than the bytes justify.
    Bytes b;
    b.Header().U8(4).I32(1).Str(nrbf_test::kListListInt).I32(3).Str("_items").Str("_size").Str("_version");
    b.U8(3).U8(0).U8(0).Str(nrbf_test::kListInt + "[]").U8(8).U8(8).U8(9).I32(2).I32(2000).I32(0);
    b.U8(7).I32(2).U8(0).I32(1).I32(2000).U8(3).Str(nrbf_test::kListInt);
    for (int i = 0; i < 2000; ++i) b.U8(9).I32(10 + i);
    b.ListIntRecord(10, 5, 4000, 0);
    // With the one before the loop this makes 2000 lists, each holding array 5 of 4000 integers.
    // Expanded, that is 8 million integers or 32 MB, from a message of about 70 KB.
    for (int i = 1; i < 2000; ++i) b.U8(1).I32(10 + i).I32(10).U8(9).I32(5).I32(4000).I32(0);
    b.IntArray(5, std::vector<int32_t>(4000, 1));
    b.End();
    out.push_back({"amplification through a shared array", b.B, "more data than its size justifies"});
  }
  {
    // 16 M nulls as one run, the message padded with a 1 MB string nothing refers to.
    const int32_t n = 16 << 20;
    Bytes b;
    b.Header().ListStringRecord(1, 2, n).U8(17).I32(2).I32(n).Nulls(n);
    // The padding raises the message's size without adding any needed data, and even so the size
    // must not pay for 16 nulls per padding byte.
    b.U8(6).I32(99).Str(std::string(1 << 20, 'p')).End();
    out.push_back({"null run padded with an unused string", b.B, "more data than its size justifies"});
  }
  {
    Bytes b;
    b.Header().ListStringRecord(1, 2, 1).U8(17).I32(2).I32(1);
    // The first four bytes give the length 5; the bit set in the fifth lies beyond 32 bits and
    // would vanish in a plain shift. Str("abcd") writes five bytes, its length and four letters,
    // so a reader that ignored the bit would find a well-formed string.
    b.U8(6).I32(3).U8(0x85).U8(0x80).U8(0x80).U8(0x80).U8(0x10).Str("abcd").End();
    out.push_back({"reserved bits in a length's fifth byte", b.B, "reserved bits"});
  }
  {
    Bytes b;
    b.Header().ListStringRecord(1, 2, 0).U8(17).I32(2).I32(0x7fffffff).Nulls(0x7fffffff).End();
    out.push_back({"capacity beyond .NET's longest array", b.B, "array length 2147483647"});
  }
  {
    // The dictionary's hash size follows its comparer's reference (id 2).
    auto hashSizeAt = [&] {
      std::string s(dict.begin(), dict.end());
      // The match is the reference to object 2 followed by a hash size of 3; adding 5 steps over
      // the reference.
      return s.find(std::string("\x09\x02\x00\x00\x00\x03\x00\x00\x00", 9)) + 5;
    }();
    out.push_back({"hash size beyond .NET's longest array", set32(dict, hashSizeAt, 0x7fffffff), "hash size 2147483647"});
    out.push_back({"more entries than the hash size", set32(dict, hashSizeAt, 1), "2 entries with a hash size of 1"});
  }
  // Both keys become the same five bytes, so the duplicate key error has to quote them, with the
  // escape character written out.
  out.push_back({"key with terminal escapes", replace(replace(dict, "Test1", "\x1b[2J1"), "Test2", "\x1b[2J1"),
                 "duplicate key \"\\x1b[2J1\""});
  {
    Bytes b;
    b.Header().ListStringRecord(1, 2, 0, "\x1b]0;owned\x07List").End();
    out.push_back({"type name with terminal escapes", b.B, "type \"\\x1b]0;owned\\x07List\""});
  }
  {
    Bytes b;
    b.Header().ListStringRecord(1, 2, 0, std::string(1 << 20, 'A')).End();
    out.push_back({"type name of 1 MB", b.B, "AAAA\"... (1048576 bytes)"});
  }
  {
    Bytes b;
    // Unlike the huge count above, 5 could be read without trouble; it is refused because no
    // accepted shape has that many members.
    b.Header().U8(4).I32(1).Str(nrbf_test::kListInt).I32(5);
    out.push_back({"more members than any shape", b.B, "member count 5"});
  }
  {
    // Id 500 first comes while the id table is still small, then again once it is larger.
    Bytes c;
    c.Header().ListStringRecord(1, 2, 2).U8(17).I32(2).I32(2);
    c.U8(6).I32(500).Str("early").U8(6).I32(8).Str(std::string(600, 's'));
    c.U8(6).I32(500).Str("late").End();
    out.push_back({"id defined twice, far apart", c.B, "object id 500 defined twice"});
  }
  return out;
}

TEST(NrbfReader, RefusesBrokenInputSayingWhatAndWhere) {
  for (const Bad& bad : BadInputs()) {
    SCOPED_TRACE(bad.Name);
    auto m = DecodeOne(bad.Input);
    ASSERT_FALSE(m);
    const std::string text = m.Err().Text();
    EXPECT_NE(text.find(bad.Want), std::string::npos) << text;
    // Equality is allowed, as an error may be found right at the end of the input.
    EXPECT_LE(m.Err().Offset, bad.Input.size());
    // Raw input is quoted and cut: nothing reaches a terminal but short printable text.
    EXPECT_LT(text.size(), 300u);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) << text;
  }
}

TEST(NrbfReader, AFileIsAtLeastOneMessageAndItsMessagesShareOneBudget) {
  auto empty = DecodeAll({});
  ASSERT_FALSE(empty);
  EXPECT_NE(empty.Err().Text().find("empty"), std::string::npos);
  // Each message alone is within its budget; two of them in one file are not.
  StringList nulls = Fresh<std::optional<std::string>>(std::vector<std::optional<std::string>>(20000));
  auto one = Valid(nulls);
  // The same 20000 nulls pass once and fail when a second copy follows, so the allowance must be
  // counted over the whole file and not start afresh with each message.
  ASSERT_TRUE(DecodeOne(one));
  std::vector<uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  auto r = DecodeAll(two);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.Err().Message, 2u);
  EXPECT_NE(r.Err().What.find("more data than its size justifies"), std::string::npos) << r.Err().Text();
  EXPECT_FALSE(EncodeAll({nulls, nulls}));  // and the writer will not write such a file
}

// Tries every proper prefix, from no bytes to all but the last. Decode is called directly, so a
// failure comes from the reader itself and not from DecodeOne's check for leftover bytes.
TEST(NrbfReader, EveryTruncationFailsCleanly) {
  std::vector<Message> ms = {
      Fresh<std::optional<std::string>>({"a", "b", std::nullopt, "a"}),
      FreshDict({{"Helmet", 1}, {"Shield", 2}}),
      FloatListList(Fresh<std::shared_ptr<FloatList>>({std::make_shared<FloatList>(Fresh<float>({1, 2})), nullptr}))};
  for (const Message& m : ms) {
    auto b = Valid(m);
    for (size_t n = 0; n < b.size(); ++n) {
      std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<long>(n));
      size_t offset = 0;
      auto r = Decode(cut, offset);
      EXPECT_FALSE(r) << n;
      // EXPECT_FALSE does not end the test, so this guards against asking a successful result for
      // its error.
      if (!r) {
        EXPECT_LE(r.Err().Offset, n);
      }
    }
  }
}

TEST(NrbfReader, FileErrorsNameTheMessage) {
  auto a = Valid(Fresh<int32_t>({1}));
  auto b = Valid(Fresh<bool>({true}));
  std::vector<uint8_t> file = a;
  // Only the second message loses its last byte, so the first still decodes and the error must
  // name message 2, counting from 1.
  file.insert(file.end(), b.begin(), b.end() - 1);
  auto r = DecodeAll(file);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.Err().Message, 2u);
  EXPECT_NE(r.Err().Text().find("message 2, byte"), std::string::npos) << r.Err().Text();
}

}  // namespace
