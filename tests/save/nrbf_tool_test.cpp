// The command-line tool: dump, encode, and its exit statuses.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <sys/wait.h>

#include "nrbf_test_util.h"
#include "save/nrbf/json.h"

namespace {

namespace fs = std::filesystem;
using namespace nrbf;

// Gives the tool's exit status, or -1 if it did not exit normally. The arguments pass through the
// shell unquoted, so paths must hold no spaces. Standard output is dropped.
int RunTool(const std::string& args, const std::string& errFile = "/dev/null") {
  std::string cmd = std::string(ML_NRBF_TOOL) + " " + args + " >/dev/null 2>" + errFile;
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct ToolTest : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path Dir = fs::temp_directory_path() / ("nrbf_tool_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the tool starts. An empty vector still creates the file.
  void Write(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  }
};

// Carries values that plain JSON numbers handle badly or not at all: negative zero, infinity, a
// NaN with its own bits, and a missing string. Both steps must keep them for the files to match
// byte for byte.
TEST_F(ToolTest, DumpThenEncodeGivesTheSameFile) {
  std::vector<Message> ms = {Fresh<int32_t>({3, -1}),
                             Fresh<float>({-0.0f, INFINITY, nrbf_test::FromBits(0x7fc00042), 0.1f}),
                             Fresh<std::optional<std::string>>({"Zürich", std::nullopt})};
  auto shared = std::make_shared<FloatList>(Fresh<float>({}));
  ms.push_back(FloatListList(Fresh<std::shared_ptr<FloatList>>({shared, shared})));
  auto bytes = EncodeAll(ms).Value();
  Write(Dir / "in.bin", bytes);
  // Calls the shell directly because RunTool sends standard output to /dev/null, and here the dump
  // itself is needed.
  std::string cmd = std::string(ML_NRBF_TOOL) + " dump " + (Dir / "in.bin").string() + " > " + (Dir / "in.json").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(RunTool("encode " + (Dir / "in.json").string() + " " + (Dir / "out.bin").string()), 0);
  EXPECT_EQ(nrbf_test::ReadBytes(Dir / "out.bin"), bytes);
  // Sharing survives the JSON form too.
  std::ifstream in(Dir / "in.json");
  auto back = FromJson(nlohmann::json::parse(in)).Value();
  // Index 3 is the list of lists pushed last; its two entries must again be one object.
  const auto& l = std::get<FloatListList>(back[3]);
  EXPECT_EQ(l.Items[0], l.Items[1]);
}

TEST_F(ToolTest, InvalidInputIsStatusOneAndBadUsageTwo) {
  // Three bytes, where the header alone takes 17, so reading breaks off inside it.
  Write(Dir / "bad.bin", {0, 1, 2});
  // Well-formed JSON whose two items do not fit capacity 1, while broken.json fails already as
  // JSON. Both must end with status 1.
  std::string text = R"({"messages":[{"shape":"List<int>","capacity":1,"version":0,"items":[1,2]}]})";
  std::ofstream(Dir / "bad.json") << text;
  std::ofstream(Dir / "broken.json") << "{";
  Write(Dir / "empty.bin", {});
  EXPECT_EQ(RunTool("dump " + (Dir / "bad.bin").string()), 1);
  EXPECT_EQ(RunTool("dump " + (Dir / "missing.bin").string()), 1);
  EXPECT_EQ(RunTool("dump " + (Dir / "empty.bin").string()), 1);  // a file holds at least one message
  EXPECT_EQ(RunTool("dump " + Dir.string()), 1);                  // a folder is no file
  EXPECT_EQ(RunTool("encode " + (Dir / "bad.json").string() + " " + (Dir / "o.bin").string()), 1);
  EXPECT_EQ(RunTool("encode " + (Dir / "broken.json").string() + " " + (Dir / "o.bin").string()), 1);
  // A refused input must not leave an output file, not even an empty one.
  EXPECT_FALSE(fs::exists(Dir / "o.bin"));
  std::ofstream(Dir / "none.json") << R"({"messages":[]})";
  EXPECT_EQ(RunTool("encode " + (Dir / "none.json").string() + " " + (Dir / "o.bin").string()), 1);
  EXPECT_FALSE(fs::exists(Dir / "o.bin"));
  // No command, a command without its file, and an unknown command are usage errors, kept apart
  // from bad input by status 2.
  EXPECT_EQ(RunTool(""), 2);
  EXPECT_EQ(RunTool("dump"), 2);
  EXPECT_EQ(RunTool("frobnicate x"), 2);
}

TEST_F(ToolTest, EncodeReplacesALinkAtItsOutputInsteadOfWritingThroughIt) {
  std::ofstream(Dir / "victim") << "precious";
  // The output path starts as a link to another file. The encode must put a regular file in the
  // link's place and leave the target's content alone.
  fs::create_symlink(Dir / "victim", Dir / "out.bin");
  std::ofstream(Dir / "in.json") << R"({"messages":[{"shape":"List<int>","capacity":4,"version":1,"items":[7]}]})";
  ASSERT_EQ(RunTool("encode " + (Dir / "in.json").string() + " " + (Dir / "out.bin").string()), 0);
  std::ifstream victim(Dir / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
  EXPECT_FALSE(fs::is_symlink(Dir / "out.bin"));
  // Capacity 4 and version 1 in the JSON are what Fresh gives a list of one item, so the bytes can
  // be compared directly.
  EXPECT_EQ(nrbf_test::ReadBytes(Dir / "out.bin"), Encode(Fresh<int32_t>({7})).Value());
}

// Two encodes race for one path. Either may finish last, but the file must then be entirely one
// result; the two differ in shape and length, so a mixture would match neither.
TEST_F(ToolTest, TwoEncodesToOneOutputBothSucceedAndLeaveOneWholeFile) {
  std::ofstream(Dir / "a.json") << R"({"messages":[{"shape":"List<int>","capacity":100000,"version":0,"items":[1]}]})";
  std::ofstream(Dir / "b.json") << R"({"messages":[{"shape":"List<bool>","capacity":300000,"version":0,"items":[true]}]})";
  // Copied gives version 0 as in the JSON, but a capacity equal to its size, so the capacity is
  // raised by hand to match.
  IntList a = Copied<int32_t>({1});
  a.Capacity = 100000;
  BoolList b = Copied<bool>({true});
  b.Capacity = 300000;
  const auto bytesA = Encode(a).Value(), bytesB = Encode(b).Value();
  const std::string tool = ML_NRBF_TOOL, out = (Dir / "out.bin").string();
  // Both encodes run in the background, and each is waited for by its own process id. The command
  // returns 0 only if both succeeded.
  const std::string cmd = tool + " encode " + (Dir / "a.json").string() + " " + out + " & a=$!; " + tool + " encode " +
                          (Dir / "b.json").string() + " " + out + " & b=$!; wait $a && wait $b";
  // How the two overlap differs from run to run, hence the repeats. From the second round on, the
  // output already exists.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(std::system(cmd.c_str()), 0) << i;
    auto bytes = nrbf_test::ReadBytes(out);
    ASSERT_TRUE(bytes == bytesA || bytes == bytesB) << i;
  }
  size_t entries = 0;
  // Counts what is not a .json input. Only out.bin may remain.
  for (const auto& e : fs::directory_iterator(Dir)) entries += e.path().extension() != ".json";
  EXPECT_EQ(entries, 1u);  // no temporary left behind
}

TEST_F(ToolTest, ErrorsQuoteAndCutRawInput) {
  nrbf_test::Bytes b;
  // The type name is 10 bytes with control characters plus 100000 letters, which gives the 100010
  // in the expected error. The array it refers to is never added, as the name alone must be
  // refused.
  b.Header().ListStringRecord(1, 2, 0, "\x1b]2;owned\x07" + std::string(100000, 'x')).End();
  Write(Dir / "evil.bin", b.B);
  ASSERT_EQ(RunTool("dump " + (Dir / "evil.bin").string(), (Dir / "err.txt").string()), 1);
  std::ifstream in(Dir / "err.txt");
  std::string err(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(err.find("\"\\x1b]2;owned\\x07xxx"), std::string::npos) << err;
  EXPECT_NE(err.find("(100010 bytes)"), std::string::npos) << err;
  // Shows that the long name was cut, and the next check that its escape byte never reaches the
  // output raw.
  EXPECT_LT(err.size(), 400u);
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

// JSON values the file cannot hold are refused, each naming where it is.
TEST(NrbfJson, RefusesWhatAFileCannotHoldNamingThePath) {
  // Capacity and item are pasted in as raw JSON text, so a case can give numbers too big for any
  // C++ integer, several items ("1,2") or none.
  auto list = [](const std::string& shape, const std::string& capacity, const std::string& item) {
    return R"({"messages":[{"shape":")" + shape + R"(","capacity":)" + capacity + R"(,"version":0,"items":[)" + item + "]}]}";
  };
  // Want is a part of the error that starts with the path to the value. Some numbers would look
  // harmless if cut to 32 bits: 4294967297 would turn into capacity 1, and 4294967296 into 0.
  struct Bad {
    std::string Json;
    const char* Want;
  } cases[] = {
      {list("List<int>", "4", "18446744073709551615"), "messages[0].items[0]: integer out of 32-bit range"},
      {list("List<int>", "4", "2147483648"), "messages[0].items[0]: integer out of 32-bit range"},
      {list("List<int>", "4", "-2147483649"), "messages[0].items[0]: integer out of 32-bit range"},
      {list("List<int>", "4294967297", ""), "messages[0].capacity: integer out of 32-bit range"},
      {list("List<float>", "4", "1e39"), "messages[0].items[0]: number beyond the range of a 32-bit float"},
      {list("List<float>", "4", "-3.5e38"), "messages[0].items[0]: number beyond the range"},
      {list("List<float>", "4", R"("nan:-0000001")"), "messages[0].items[0]: expected a number"},
      {list("List<float>", "4", R"("nan: 7fc0000")"), "messages[0].items[0]: expected a number"},
      {list("List<float>", "4", R"("nan:0x7fc000")"), "messages[0].items[0]: expected a number"},
      {list("List<float>", "4", R"("nan:00000000")"), "messages[0].items[0]: expected a number"},  // zero, not a NaN
      {list("List<int>", "67108864", ""), "messages[0].capacity: 67108864 asks for more unused room"},
      {list("List<int>", "1", "1,2"), "messages[0].capacity: 1 is less than the 2 items"},
      {list("List<string>", "2147483647", ""), "messages[0].capacity: 2147483647 out of range"},
      {R"({"messages":[{"shape":"Dictionary<string,int>","version":0,"hash_size":2147483647,"pairs":[]}]})",
       "messages[0].hash_size: 2147483647 out of range"},
      {R"({"messages":[{"shape":"Dictionary<string,int>","version":0,"hash_size":1,"pairs":[["a",1],["b",2]]}]})",
       "messages[0].hash_size: 1 is less than the 2 pairs"},
      {R"({"messages":[{"shape":"Dictionary<string,int>","version":0,"hash_size":3,"pairs":[["a",4294967296]]}]})",
       "messages[0].pairs[0]: integer out of 32-bit range"},
  };
  for (const Bad& c : cases) {
    // Each text is valid JSON, so parsing succeeds and the refusal has to come from FromJson.
    auto r = FromJson(nlohmann::json::parse(c.Json));
    ASSERT_FALSE(r) << c.Json;
    EXPECT_NE(r.Err().What.find(c.Want), std::string::npos) << c.Json << "\n" << r.Err().What;
  }
  // Unused room is counted over the whole file, not per list.
  std::string many = R"({"messages":[)";
  // Each list alone is acceptable. Five ask for 1,000,000 unused slots together and pass; the
  // sixth brings 1,200,000, so the error names index 5.
  for (int i = 0; i < 8; ++i) many += std::string(i ? "," : "") + R"({"shape":"List<int>","capacity":200000,"version":0,"items":[]})";
  auto r = FromJson(nlohmann::json::parse(many + "]}"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.Err().What.find("messages[5].capacity"), std::string::npos) << r.Err().What;
  // The edges themselves are values.
  auto edges = FromJson(nlohmann::json::parse(list("List<float>", "4", R"(3.4028234663852886e38,-3.4028234663852886e38,"nan:7FC00001")")));
  ASSERT_TRUE(edges) << edges.Err().What;
  // Passes only if Equal matches a NaN by its bits, since == is false for NaN. The hex digits were
  // given in upper case, which must read the same.
  EXPECT_TRUE(Equal(edges.Value()[0], FloatList{{FLT_MAX, -FLT_MAX, nrbf_test::FromBits(0x7fc00001)}, 4, 0}));
}

}  // namespace
