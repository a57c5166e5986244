// Every shape written and read back: values, kept details and bytes survive.
#include <gtest/gtest.h>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using nrbf_test::FromBits;

// Moves the value onto the heap behind one pointer. Putting that same pointer into a list twice
// makes a shared object; calling Share twice with equal values makes two separate ones, and the
// tests below tell these apart.
template <class T>
std::shared_ptr<T> Share(T v) { return std::make_shared<T>(std::move(v)); }

// One item followed by exactly `nulls` unused slots, which the writer must fill with a null run.
// Fresh alone would give one item a capacity of 4, so the capacity is set by hand: 255 nulls means
// capacity 256.
StringList StringsWithSlack(int nulls) {
  StringList l = Fresh<std::optional<std::string>>({"x"});
  l.Capacity = 1 + nulls;
  return l;
}

struct Case {
  const char* Name;
  Message Value;
};

std::vector<Case> Cases() {
  auto sharedEmpty = Share(Fresh<float>({}));
  auto lordValues = Share(Fresh<float>({1.5f, -2.25f, 0.0f, 17.0f}));
  auto dictA = Share(FreshDict({{"Helmet", 1}, {"Shield", 0}, {"Sword", 2}}));
  auto dictEmpty = Share(Dict{});
  std::string longName(200, 'a');
  IntList capacityBig = Fresh<int32_t>({1, 2, 3});
  // Details that cannot be worked out from three items: 40 leaves 37 unused slots, and 77 is no
  // count of the additions. They come back only if they are really stored and read.
  capacityBig.Capacity = 40;
  capacityBig.Version = 77;
  return {
      {"empty List<int>", Fresh<int32_t>({})},
      {"empty List<bool>", Fresh<bool>({})},
      {"empty List<string>", Fresh<std::optional<std::string>>({})},
      {"empty List<float>", Fresh<float>({})},
      {"empty List<List<int>>", IntListList{}},
      {"empty List<List<float>>", FloatListList{}},
      {"empty List<List<List<float>>>", FloatListListList{}},
      {"empty List<List<Dictionary>>", DictListList{}},
      {"empty Dictionary", Dict{}},
      {"ints with negatives", Fresh<int32_t>({0, -1, INT32_MIN, INT32_MAX, 42})},
      {"capacity larger than size", capacityBig},
      {"copied list: capacity = size, version 0", Copied<int32_t>({4, 5, 6, 7, 8})},
      {"bools", Fresh<bool>({true, false, true, true, false})},
      {"strings empty, repeated, non-ASCII, long",
       Fresh<std::optional<std::string>>({"", "Kyiv", "Zürich", "Kyiv", "城", longName, longName, "null"})},
      {"strings with null entries", Fresh<std::optional<std::string>>({std::nullopt, "a", std::nullopt, std::nullopt, "a"})},
      {"1 null after the items", StringsWithSlack(1)},
      {"255 nulls after the items", StringsWithSlack(255)},
      {"256 nulls after the items", StringsWithSlack(256)},
      {"257 nulls after the items", StringsWithSlack(257)},
      {"float edge values",
       Fresh<float>({-0.0f, FromBits(0x00000001), FromBits(0x807fffff), INFINITY, -INFINITY,
                     FromBits(0x7fc00123), FromBits(0xffbfffff), 3.4028235e38f, 1e-45f})},
      {"list of int lists, shared and null entries",
       [&] {
         // `a` sits at both ends and `e` is repeated next to a separate list that is just as
         // empty, so the result must keep identity apart from equal content.
         auto a = Share(Fresh<int32_t>({1, 2}));
         auto e = Share(Fresh<int32_t>({}));
         return IntListList(Fresh<std::shared_ptr<IntList>>({a, e, e, Share(Fresh<int32_t>({})), nullptr, a}));
       }()},
      {"lord values: shared empty list", FloatListList(Fresh<std::shared_ptr<FloatList>>({lordValues, sharedEmpty, sharedEmpty, Share(Fresh<float>({}))}))},
      {"skill bonuses: three levels",
       [&] {
         FloatListListList l;
         for (int r = 0; r < 3; ++r) {
           FloatListList rec;
           for (int t = 0; t < 4; ++t)
             rec.Items.push_back(Share(Copied<float>({0.1f * t, 0, 1, 2, 3.5f, -1})));
           // Pushing into Items does not touch Capacity or Version, so both are set by hand. Here
           // 4 items fill capacity 4; the outer list has 3 items in 4 slots and so also writes one
           // trailing null.
           rec.Capacity = 4;
           rec.Version = 4;
           l.Items.push_back(Share(rec));
         }
         l.Capacity = 4;
         l.Version = 3;
         return l;
       }()},
      {"parts of body: dictionaries, shared keys, empty and shared dictionaries",
       [&] {
         DictListList l;
         // Sword and Helmet also occur in dictA, with other values and in another order, so key
         // strings repeat across dictionaries. dictA is used twice in one list, and dictEmpty in
         // two different lists.
         auto other = Share(FreshDict({{"Sword", 5}, {"Bow", 1}, {"Helmet", 0}, {"Boots", 2}, {"Cape", 3}}));
         l.Items = {Share(Fresh<std::shared_ptr<Dict>>({dictA, dictEmpty, other, dictA})),
                    Share(Fresh<std::shared_ptr<Dict>>({dictEmpty, Share(FreshDict({{"Helmet", -3}}))})),
                    Share(Fresh<std::shared_ptr<Dict>>({})), nullptr};
         l.Capacity = 4;
         l.Version = 4;
         return l;
       }()},
      {"dictionary, many entries",
       [] {
         std::vector<std::pair<std::string, int32_t>> p;
         // Distinct keys with values from -50 to 67, so the entries cross zero.
         for (int i = 0; i < 40; ++i) p.emplace_back("key" + std::to_string(i), i * 3 - 50);
         return FreshDict(std::move(p));
       }()},
      {"dictionary, non-randomized comparer", [] { Dict d = FreshDict({{"a", 1}}); d.Comp = Comparer::NonRandomized; return d; }()},
      // Long null runs cost a few bytes on the wire but memory to read: still within budget.
      {"List<string> of 8,000 nulls", Fresh(std::vector<std::optional<std::string>>(8000))},
      {"List<List<int>> of 20,000 nulls", IntListList(Fresh(std::vector<std::shared_ptr<IntList>>(20000)))},
      {"capacity of .NET's longest array", [] { StringList l = StringsWithSlack(0); l.Capacity = 0x7FEFFFFF; return l; }()},
      {"hash size of .NET's longest array", [] { Dict d = FreshDict({{"a", 1}}); d.HashSize = 0x7FEFFFFF; return d; }()},
  };
}

// Each case is written, read and written again. An ASSERT leaves the whole test at the first
// failure, because Value() is needed by the steps that follow.
TEST(NrbfRoundTrip, EveryShapeKeepsValuesDetailsAndBytes) {
  std::vector<Message> all;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    auto bytes = Encode(c.Value);
    ASSERT_TRUE(bytes) << bytes.Err().Text();
    // Decode starts at this offset and moves it past the message. Ending at the full size shows
    // that no byte was left unread.
    size_t offset = 0;
    auto back = Decode(bytes.Value(), offset);
    ASSERT_TRUE(back) << back.Err().Text();
    EXPECT_EQ(offset, bytes.Value().size());
    EXPECT_TRUE(Equal(back.Value(), c.Value));
    // Comparing the bytes of a second encoding also catches a detail that Equal might pass over.
    auto again = Encode(back.Value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value(), bytes.Value());
    all.push_back(c.Value);
  }
  // Several messages in one file, found one after another by parsing.
  auto file = EncodeAll(all);
  ASSERT_TRUE(file);
  auto back = DecodeAll(file.Value());
  ASSERT_TRUE(back) << back.Err().Text();
  // Must stop here on a mismatch, since the loop below indexes both vectors by the same number.
  ASSERT_EQ(back.Value().size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(Equal(back.Value()[i], all[i])) << i;
}

// One null takes a single byte, 2 to 255 take a one-byte count, and from 256 on the count has four
// bytes, low byte first: 257 is 1, 1, 0, 0. The runs sit on both sides of each switch.
TEST(NrbfRoundTrip, NullRunsUseTheRecordKindOfTheirLength) {
  struct Run {
    int Nulls;
    std::vector<uint8_t> Tail;  // bytes between the string "x" and the message end
  } runs[] = {{1, {0x0A}}, {2, {0x0D, 2}}, {255, {0x0D, 0xFF}}, {256, {0x0E, 0, 1, 0, 0}},
              {257, {0x0E, 1, 1, 0, 0}}};
  for (const Run& r : runs) {
    auto b = Encode(StringsWithSlack(r.Nulls)).Value();
    // Leaves out the last byte, the message end. With one null the message closes with 'x', 0x0A
    // and the end byte, so the slice is just 0x0A.
    std::vector<uint8_t> tail(b.end() - static_cast<long>(r.Tail.size()) - 1, b.end() - 1);
    EXPECT_EQ(tail, r.Tail) << r.Nulls;
    // The string's last letter must come directly before the run, so no other record has slipped
    // in between.
    EXPECT_EQ(b[b.size() - r.Tail.size() - 2], 'x');
  }
}

TEST(NrbfRoundTrip, SharedObjectsStaySharedAndStringsAreWrittenOnce) {
  auto e = Share(Fresh<float>({}));
  FloatListList l = Fresh<std::shared_ptr<FloatList>>({e, e, e});
  auto bytes = Encode(l).Value();
  size_t offset = 0;
  auto back = Decode(bytes, offset).Value();
  const auto& items = std::get<FloatListList>(back).Items;
  ASSERT_EQ(items.size(), 3u);
  // These compare pointers, not contents: three equal but separate empty lists would fail.
  EXPECT_EQ(items[0], items[1]);
  EXPECT_EQ(items[1], items[2]);

  auto s = Encode(Fresh<std::optional<std::string>>({"Provincia", "Provincia", "x", "Provincia"})).Value();
  std::string text(s.begin(), s.end());
  // First and last position agree only if the text does not occur twice, so the repeats must be
  // written as references.
  EXPECT_EQ(text.find("Provincia"), text.rfind("Provincia"));
}

// Capacity starts at 4 and doubles when full, so 16 items still fit 16 and the 17th gives 32. An
// empty list has no room at all.
TEST(NrbfRoundTrip, FreshCollectionsGrowAsInDotNet) {
  EXPECT_EQ(FreshCapacity(0), 0);
  EXPECT_EQ(FreshCapacity(1), 4);
  EXPECT_EQ(FreshCapacity(5), 8);
  EXPECT_EQ(FreshCapacity(16), 16);
  EXPECT_EQ(FreshCapacity(17), 32);
  // Pairs of entry count and hash size. Most counts are one past the previous size: 3 entries fit
  // 3 buckets, the 4th moves to 7, the 8th to 17, and each later size is more than twice the one
  // before.
  int expected[][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {8, 17}, {18, 37}, {38, 89}, {90, 197}, {198, 431}, {432, 919}};
  for (auto [n, h] : expected) EXPECT_EQ(FreshHashSize(static_cast<size_t>(n)), h) << n;
}

TEST(NrbfRoundTrip, WriterRefusesValuesDotNetCouldNotHold) {
  IntList over = Fresh<int32_t>({1, 2, 3});
  over.Capacity = 2;
  // "a" and "a\x1b" are different keys; only the second is repeated. The error must show its
  // control byte as the four characters \x1b.
  Dict dup = FreshDict({{"a", 1}, {"a\x1b", 2}, {"a\x1b", 3}});
  Dict fewBuckets = FreshDict({{"a", 1}, {"b", 2}});
  fewBuckets.HashSize = 1;
  Dict hugeHash;
  hugeHash.HashSize = INT32_MAX;
  StringList hugeList;
  hugeList.Capacity = INT32_MAX;
  IntList tooBig;  // within .NET's limits, but 8 GB of zeros
  // This capacity passes the range check, as the string list in Cases shows, where unused slots
  // shrink to a short null run. Unused ints are written out at 4 bytes each, so here the message
  // size is what stops it.
  tooBig.Capacity = 0x7FEFFFFF;
  struct Refused {
    const char* Name;
    Message Value;
    const char* Want;
  } cases[] = {{"size beyond capacity", over, "3 items but has capacity 2"},
               {"duplicate key, quoted", dup, "duplicate dictionary key \"a\\x1b\""},
               {"more entries than buckets", fewBuckets, "2 entries with a hash size of 1"},
               {"hash size beyond the longest array", hugeHash, "hash size 2147483647 out of range"},
               {"capacity beyond the longest array", hugeList, "list capacity 2147483647 out of range"},
               {"message beyond 256 MiB", tooBig, "larger than 256 MiB"}};
  for (const Refused& c : cases) {
    auto r = Encode(c.Value);
    ASSERT_FALSE(r) << c.Name;
    EXPECT_NE(r.Err().What.find(c.Want), std::string::npos) << c.Name << ": " << r.Err().What;
  }
  EXPECT_FALSE(EncodeAll({}));  // an empty file holds no message
}

// The writer refuses exactly what the reader would refuse as too costly: the longest run of
// nulls (and the most repeats of a long string) it writes, the reader reads; one more it refuses.
TEST(NrbfRoundTrip, WriterAndReaderDrawTheSameCostLine) {
  // Halves the gap between a written and a refused length until they are neighbours, so lo is the
  // longest one written. This relies on every length below the limit being accepted and every
  // length above it refused.
  auto longest = [](auto make, size_t hi) {
    size_t lo = 1;  // lo is written, hi is not
    EXPECT_TRUE(Encode(make(lo)));
    EXPECT_FALSE(Encode(make(hi)));
    while (hi - lo > 1) {
      size_t mid = (lo + hi) / 2;
      (Encode(make(mid)) ? lo : hi) = mid;
    }
    return lo;
  };
  auto nulls = [](size_t n) { return Message(Fresh(std::vector<std::optional<std::string>>(n))); };
  // The 3000 letters are written once and then referred to, so a small message grows to n strings
  // in memory when read.
  auto repeats = [](size_t n) {
    return Message(Fresh(std::vector<std::optional<std::string>>(n, std::string(3000, 'r'))));
  };
  // The unary plus turns each captureless lambda into a plain function pointer, which lets two
  // different lambda types share one array. Hi must be a length that the writer refuses.
  struct {
    Message (*Make)(size_t);
    size_t Hi;
  } kinds[] = {{+nulls, 1 << 16}, {+repeats, 1 << 12}};
  for (auto [make, hi] : kinds) {
    size_t n = longest(make, hi);
    SCOPED_TRACE(n);
    auto bytes = Encode(make(n)).Value();
    size_t offset = 0;
    auto back = Decode(bytes, offset);
    ASSERT_TRUE(back) << back.Err().Text();
    EXPECT_TRUE(Equal(back.Value(), make(n)));
    // A single step past the limit must fail, and for cost rather than for another reason.
    auto refused = Encode(make(n + 1));
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Err().What.find("more data than its size justifies"), std::string::npos) << refused.Err().What;
  }
}

// Both lists hold the same numbers and differ only in whether the two entries are one object. The
// comparison is made in both directions, so it cannot depend on which side shares.
TEST(NrbfRoundTrip, EqualityComparesSharing) {
  auto a = Share(Fresh<int32_t>({1}));
  IntListList shared = Fresh<std::shared_ptr<IntList>>({a, a});
  IntListList separate = Fresh<std::shared_ptr<IntList>>({Share(Fresh<int32_t>({1})), Share(Fresh<int32_t>({1}))});
  EXPECT_TRUE(Equal(shared, shared));
  EXPECT_TRUE(Equal(separate, separate));
  EXPECT_FALSE(Equal(shared, separate));
  EXPECT_FALSE(Equal(separate, shared));
  // Sharing survives a round trip, so a decoded copy still equals its value.
  auto back = Encode(shared).Value();
  size_t offset = 0;
  EXPECT_TRUE(Equal(Decode(back, offset).Value(), shared));
  // Each shared object is compared once: a graph of 10^9 paths compares at once.
  auto inner = Share(Fresh(std::vector<float>(1000, 1.5f)));
  // 1000 entries point to one middle list, whose 1000 entries point to one list of 1000 floats.
  // Following every path would mean 10^9 comparisons, though only three lists exist.
  auto middle = Share(Fresh(std::vector<std::shared_ptr<FloatList>>(1000, inner)));
  FloatListListList deep = Fresh(std::vector<std::shared_ptr<FloatListList>>(1000, middle));
  auto deepBytes = Encode(deep).Value();
  // Decode left the offset at the end of the previous message, so it must go back to zero for the
  // new bytes.
  offset = 0;
  EXPECT_TRUE(Equal(Decode(deepBytes, offset).Value(), deep));
}

}  // namespace
