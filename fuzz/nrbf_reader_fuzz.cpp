// libFuzzer target for the MS-NRBF reader: any input either fails with an error or decodes to
// values that encode and decode again to the same values, objects shared in the same places.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "save/nrbf/nrbf.h"
#include "save/nrbf/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ms = nrbf::DecodeAll(std::span(data, size));
  if (!ms) return 0;
  auto bytes = nrbf::EncodeAll(ms.Value());
  if (!bytes) {
    // The one refusal allowed: values read from a roomier layout than ours (metadata repeated,
    // strings written twice) may cost more than our shorter message justifies.
    if (bytes.Err().What.find(nrbf::detail::kTooCostly) == std::string::npos) std::abort();
    return 0;
  }
  auto again = nrbf::DecodeAll(bytes.Value());
  if (!again || again.Value().size() != ms.Value().size()) std::abort();
  for (size_t i = 0; i < ms.Value().size(); ++i)
    if (!nrbf::Equal(ms.Value()[i], again.Value()[i])) std::abort();
  return 0;
}
