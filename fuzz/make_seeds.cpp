// Writes one message of every shape into a folder, as seeds for the reader's fuzzer, and the
// same as JSON into a second folder, as seeds for the JSON layer's.
// Usage: make_seeds DIR [JSON_DIR]
#include <cmath>
#include <fstream>
#include <string>

#include "save/nrbf/json.h"
#include "save/nrbf/nrbf.h"

using namespace nrbf;

// Returns 2 for a wrong argument count and 1 as soon as a message cannot be encoded; files written
// before that stay. An ofstream creates no folders, so both must exist beforehand.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  std::string dir = argv[1];
  std::string jsonDir = argc == 3 ? argv[2] : "";
  auto d = std::make_shared<Dict>(FreshDict({{"Helmet", 1}, {"Sword", 2}}));
  // Used twice in one outer list below, so the seeds include a second reference to the same
  // object.
  auto e = std::make_shared<FloatList>(Fresh<float>({}));
  auto fl = std::make_shared<FloatList>(Fresh<float>({1.5f, -0.0f, NAN}));
  // Covers non-ASCII text, a null entry and a repeated string.
  StringList s = Fresh<std::optional<std::string>>({"a", "Zürich", std::nullopt, "a"});
  // Only four entries are in use, which gives a list whose capacity exceeds its count.
  s.Capacity = 300;
  std::vector<Message> ms = {
      Fresh<int32_t>({1, -2, 3}), Fresh<bool>({true, false}), s, Fresh<float>({INFINITY, 0.1f}),
      IntListList(Fresh<std::shared_ptr<IntList>>({std::make_shared<IntList>(Fresh<int32_t>({4})), nullptr})),
      FloatListList(Fresh<std::shared_ptr<FloatList>>({fl, e, e})),
      FloatListListList(Fresh<std::shared_ptr<FloatListList>>({std::make_shared<FloatListList>(Fresh<std::shared_ptr<FloatList>>({fl}))})),
      DictListList(Fresh<std::shared_ptr<DictList>>({std::make_shared<DictList>(Fresh<std::shared_ptr<Dict>>({d, std::make_shared<Dict>(), d}))})),
      *d};
  // Collects the bytes of every message back to back, so ours_all.bin is one input of nine
  // messages.
  std::vector<uint8_t> all;
  for (size_t i = 0; i < ms.size(); ++i) {
    auto b = Encode(ms[i]);
    if (!b) return 1;
    std::ofstream(dir + "/ours_" + std::to_string(i) + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.Value().data()), static_cast<std::streamsize>(b.Value().size()));
    all.insert(all.end(), b.Value().begin(), b.Value().end());
    if (!jsonDir.empty())
      std::ofstream(jsonDir + "/ours_" + std::to_string(i) + ".json") << ToJson({ms[i]}).dump();
  }
  if (!jsonDir.empty()) std::ofstream(jsonDir + "/ours_all.json") << ToJson(ms).dump();
  std::ofstream(dir + "/ours_all.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
  return 0;
}
