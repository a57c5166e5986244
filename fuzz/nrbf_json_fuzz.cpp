// libFuzzer target for the JSON layer of the save codec: any JSON either fails with an error or
// gives values whose file is not much larger than the JSON, reads back to the same values, and
// prints as JSON that gives the same values again.
#include <cstdint>
#include <cstdlib>

#include "save/nrbf/json.h"
#include "save/nrbf/nrbf.h"

namespace {
void Same(const std::vector<nrbf::Message>& a, const std::vector<nrbf::Message>& b) {
  if (a.size() != b.size()) std::abort();
  for (size_t i = 0; i < a.size(); ++i)
    if (!nrbf::Equal(a[i], b[i])) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  auto ms = nrbf::FromJson(j);
  if (!ms) return 0;
  auto bytes = nrbf::EncodeAll(ms.Value());
  if (!bytes) return 0;  // values .NET could not hold, or too costly to read back
  // Unused room of number lists is capped at 4 MiB per file; the rest grows with the JSON.
  if (bytes.Value().size() > (4u << 20) + 64 * size) std::abort();
  auto back = nrbf::DecodeAll(bytes.Value());
  if (!back) std::abort();
  Same(ms.Value(), back.Value());
  auto again = nrbf::FromJson(nrbf::ToJson(back.Value()));
  if (!again) std::abort();
  Same(back.Value(), again.Value());
  return 0;
}
