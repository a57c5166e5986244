// The command-line tool: dump, encode, and its exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "nrbf_test_util.h"
#include "save/nrbf/json.h"

namespace {

namespace fs = std::filesystem;
using namespace nrbf;

int RunTool(const std::string& args) {
  std::string cmd = std::string(ML_NRBF_TOOL) + " " + args + " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct ToolTest : ::testing::Test {
  fs::path Dir = fs::temp_directory_path() / ("nrbf_tool_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  void Write(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
  }
};

TEST_F(ToolTest, DumpThenEncodeGivesTheSameFile) {
  std::vector<Message> ms = {Fresh<int32_t>({3, -1}),
                             Fresh<float>({-0.0f, INFINITY, nrbf_test::FromBits(0x7fc00042), 0.1f}),
                             Fresh<std::optional<std::string>>({"Zürich", std::nullopt})};
  auto shared = std::make_shared<FloatList>(Fresh<float>({}));
  ms.push_back(FloatListList(Fresh<std::shared_ptr<FloatList>>({shared, shared})));
  auto bytes = EncodeAll(ms).Value();
  Write(Dir / "in.bin", bytes);
  std::string cmd = std::string(ML_NRBF_TOOL) + " dump " + (Dir / "in.bin").string() + " > " + (Dir / "in.json").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(RunTool("encode " + (Dir / "in.json").string() + " " + (Dir / "out.bin").string()), 0);
  EXPECT_EQ(nrbf_test::ReadBytes(Dir / "out.bin"), bytes);
  // Sharing survives the JSON form too.
  std::ifstream in(Dir / "in.json");
  auto back = FromJson(nlohmann::json::parse(in)).Value();
  const auto& l = std::get<FloatListList>(back[3]);
  EXPECT_EQ(l.Items[0], l.Items[1]);
}

TEST_F(ToolTest, InvalidInputIsStatusOneAndBadUsageTwo) {
  Write(Dir / "bad.bin", {0, 1, 2});
  std::string text = R"({"messages":[{"shape":"List<int>","capacity":1,"version":0,"items":[1,2]}]})";
  std::ofstream(Dir / "bad.json") << text;
  std::ofstream(Dir / "broken.json") << "{";
  EXPECT_EQ(RunTool("dump " + (Dir / "bad.bin").string()), 1);
  EXPECT_EQ(RunTool("dump " + (Dir / "missing.bin").string()), 1);
  EXPECT_EQ(RunTool("encode " + (Dir / "bad.json").string() + " " + (Dir / "o.bin").string()), 1);
  EXPECT_EQ(RunTool("encode " + (Dir / "broken.json").string() + " " + (Dir / "o.bin").string()), 1);
  EXPECT_FALSE(fs::exists(Dir / "o.bin"));
  EXPECT_EQ(RunTool(""), 2);
  EXPECT_EQ(RunTool("dump"), 2);
  EXPECT_EQ(RunTool("frobnicate x"), 2);
}

}  // namespace
