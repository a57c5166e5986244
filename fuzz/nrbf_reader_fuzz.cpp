// libFuzzer target for the MS-NRBF reader: any input either fails with an error or decodes to
// values that encode and decode again to the same values.
#include <cstdint>
#include <cstdlib>

#include "save/nrbf/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ms = nrbf::DecodeAll(std::span(data, size));
  if (!ms) return 0;
  auto bytes = nrbf::EncodeAll(ms.Value());
  if (!bytes) return 0;  // values .NET could hold but we refuse to write (absurd capacity)
  auto again = nrbf::DecodeAll(bytes.Value());
  if (!again || again.Value().size() != ms.Value().size()) std::abort();
  for (size_t i = 0; i < ms.Value().size(); ++i)
    if (!nrbf::Equal(ms.Value()[i], again.Value()[i])) std::abort();
  return 0;
}
