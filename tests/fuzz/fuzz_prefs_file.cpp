// libFuzzer program: feeds each input to sg::fuzz::prefsFile (see fuzz_entries.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return sg::fuzz::prefsFile(data, size);
}
