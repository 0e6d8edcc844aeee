#pragma once
// What each fuzz target does with one input. The libFuzzer programs (fuzz_*.cpp, built with clang
// under -DSG_FUZZ=ON) call these; the unit tests run them over the committed seed corpus and the
// regression cases, so every crash the fuzzer once found stays covered in every build.
//
// Each returns 0 for an input it played, -1 for one it turned away as too slow to play (libFuzzer
// then keeps it out of the corpus).
#include <cstddef>
#include <cstdint>

namespace sg::fuzz {

// A scenario script, played on the game's own assets with an in-memory store.
int scenario(const std::uint8_t* data, std::size_t size);
// A scene file, loaded with the game's templates and clips and then played for two frames.
int scene(const std::uint8_t* data, std::size_t size);
// A preferences file (and, after the separator kWalSeparator, its journal), opened as the store.
int prefsFile(const std::uint8_t* data, std::size_t size);

inline constexpr char kWalSeparator[] = "\n--SG-WAL--\n";

}  // namespace sg::fuzz
