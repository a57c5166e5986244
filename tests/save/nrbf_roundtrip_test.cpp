// Every shape written and read back: values, kept details and bytes survive.
#include <gtest/gtest.h>

#include "nrbf_test_util.h"

namespace {

using namespace nrbf;
using nrbf_test::FromBits;

template <class T>
std::shared_ptr<T> Share(T v) { return std::make_shared<T>(std::move(v)); }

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
         for (int i = 0; i < 40; ++i) p.emplace_back("key" + std::to_string(i), i * 3 - 50);
         return FreshDict(std::move(p));
       }()},
      {"dictionary, non-randomized comparer", [] { Dict d = FreshDict({{"a", 1}}); d.Comp = Comparer::NonRandomized; return d; }()},
  };
}

TEST(NrbfRoundTrip, EveryShapeKeepsValuesDetailsAndBytes) {
  std::vector<Message> all;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    auto bytes = Encode(c.Value);
    ASSERT_TRUE(bytes) << bytes.Err().Text();
    size_t offset = 0;
    auto back = Decode(bytes.Value(), offset);
    ASSERT_TRUE(back) << back.Err().Text();
    EXPECT_EQ(offset, bytes.Value().size());
    EXPECT_TRUE(Equal(back.Value(), c.Value));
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
  ASSERT_EQ(back.Value().size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(Equal(back.Value()[i], all[i])) << i;
}

TEST(NrbfRoundTrip, NullRunsUseTheRecordKindOfTheirLength) {
  struct Run {
    int Nulls;
    std::vector<uint8_t> Tail;  // bytes between the string "x" and the message end
  } runs[] = {{1, {0x0A}}, {2, {0x0D, 2}}, {255, {0x0D, 0xFF}}, {256, {0x0E, 0, 1, 0, 0}},
              {257, {0x0E, 1, 1, 0, 0}}};
  for (const Run& r : runs) {
    auto b = Encode(StringsWithSlack(r.Nulls)).Value();
    std::vector<uint8_t> tail(b.end() - static_cast<long>(r.Tail.size()) - 1, b.end() - 1);
    EXPECT_EQ(tail, r.Tail) << r.Nulls;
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
  EXPECT_EQ(items[0], items[1]);
  EXPECT_EQ(items[1], items[2]);

  auto s = Encode(Fresh<std::optional<std::string>>({"Provincia", "Provincia", "x", "Provincia"})).Value();
  std::string text(s.begin(), s.end());
  EXPECT_EQ(text.find("Provincia"), text.rfind("Provincia"));
}

TEST(NrbfRoundTrip, FreshCollectionsGrowAsInDotNet) {
  EXPECT_EQ(FreshCapacity(0), 0);
  EXPECT_EQ(FreshCapacity(1), 4);
  EXPECT_EQ(FreshCapacity(5), 8);
  EXPECT_EQ(FreshCapacity(16), 16);
  EXPECT_EQ(FreshCapacity(17), 32);
  int expected[][2] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {8, 17}, {18, 37}, {38, 89}, {90, 197}, {198, 431}, {432, 919}};
  for (auto [n, h] : expected) EXPECT_EQ(FreshHashSize(static_cast<size_t>(n)), h) << n;
}

TEST(NrbfRoundTrip, WriterRefusesValuesDotNetCouldNotHold) {
  IntList over = Fresh<int32_t>({1, 2, 3});
  over.Capacity = 2;
  EXPECT_FALSE(Encode(over));
  Dict dup = FreshDict({{"a", 1}, {"a", 2}});
  auto r = Encode(dup);
  ASSERT_FALSE(r);
  EXPECT_NE(r.Err().What.find("duplicate"), std::string::npos);
  Dict noBuckets;
  noBuckets.Pairs = {{"a", 1}};
  EXPECT_FALSE(Encode(noBuckets));
  IntList huge;
  huge.Capacity = INT32_MAX;
  EXPECT_FALSE(Encode(huge));
}

}  // namespace
