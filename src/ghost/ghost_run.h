#pragma once
// A recorded run of the player's vehicle: its pose at a fixed rate, its wheels' poses in the
// vehicle's own frame and the nitrous state, with the level, the vehicle and the game version it
// was driven in. Also the run's file, the one form in which runs are stored and shared: small,
// versioned and checked, so that a damaged, foreign or crafted file is refused, never half read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace ghost {

// The game version a run file is made by; a file from another version is refused.
inline constexpr std::string_view kGameVersion = "1.0";
// The version of the file layout itself.
inline constexpr std::uint16_t kFormatVersion = 1;
// Two physics steps: 25 samples a second.
inline constexpr float kSampleInterval = 0.04f;
inline constexpr int kStepsPerSample = 2;
inline constexpr std::size_t kMaxWheels = 4;
// Ten minutes of driving; a longer run keeps no ghost.
inline constexpr std::size_t kMaxSamples = 15000;
// No file of the largest run comes near this: anything bigger is refused unread.
inline constexpr std::size_t kMaxFileBytes = 2u << 20;
inline constexpr std::size_t kMaxLevelName = 128;

struct Pose {
  sg::Vector3 position;
  sg::Quaternion rotation;
};

struct Sample {
  Pose body;
  std::array<Pose, kMaxWheels> wheels{};  // in the body's frame
  bool nitrous = false;
};

struct Run {
  std::string gameVersion{kGameVersion};
  std::string level;
  int vehicle = 0;
  float time = 0.0f;  // the run's finish time in seconds
  std::size_t wheelCount = 0;
  std::array<float, kMaxWheels> wheelRadius{};
  std::vector<Sample> samples;  // sample k at k * kSampleInterval of the run
};

// The pose at `seconds` into the run, between the samples either side; the last one after the end.
Sample sampleAt(const Run& run, float seconds);

std::vector<std::uint8_t> encode(const Run& run);
// The file of `run` with `samples` in place of its own (which are not read): a recording is
// written straight from the recorder's memory.
std::vector<std::uint8_t> encode(const Run& run, std::span<const Sample> samples);
// Reads a run file; false with the reason in `why` (one short phrase) for anything but a whole,
// sound file of this format and game version.
bool decode(std::span<const std::uint8_t> bytes, Run& out, std::string& why);

// Where a level's runs are kept in the save's blob table. Stunt levels have one vehicle, 0.
std::string bestKey(std::string_view level, int vehicle);
std::string importedKey(std::string_view level, int vehicle);

}  // namespace ghost
