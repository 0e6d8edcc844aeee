/*
 * Turns a recorded run into a compact file and back, and plays it by blending neighbouring
 * samples. The file is a header (magic, format version, payload size), the payload, and a CRC-32
 * of everything before it. encode() computes the exact size first and fills it through Writer;
 * decode() reads the same fields in the same order through Reader, so a change to one needs the
 * same change in the other and a new format version. Positions of the body keep full floats, while
 * wheel positions and all rotations are stored in 16 bits.
 */
#include "ghost/ghost_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ghost {

namespace {

constexpr char kMagic[8] = {'S', 'G', 'G', 'H', 'O', 'S', 'T', '\n'};
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + 2 + 4;  // magic, format version, payload size
// A wheel takes 14 bytes, three position and four rotation values of two bytes each; the body
// takes 21. A sample with four wheels would take 21 + 4 * 14 = 77 bytes.
constexpr std::size_t kWheelBytes = 3 * 2 + 4 * 2;
constexpr std::size_t kBodyBytes = 3 * 4 + 4 * 2 + 1;
// Positions beyond this are no level's: a crafted file.
constexpr float kFarthest = 100000.0f;

// CRC-32 (the zlib polynomial), eight bytes a round through eight tables: a best run is checked
// when the level finishes, in the middle of play.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
  // Built once, on the first call, and kept for later ones.
  static const Tables table = [] {
    Tables t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    // Entry t[k][n] is the effect of byte n followed by k zero bytes, which lets eight lookups be
    // combined in one round.
    for (std::size_t k = 1; k < 8; ++k)
      for (std::size_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    // The running value is folded into the first four bytes only. Assembling them by shifts gives
    // the same checksum on any byte order.
    const std::uint32_t lo =
        c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    c = table[7][lo & 0xFFu] ^ table[6][(lo >> 8) & 0xFFu] ^ table[5][(lo >> 16) & 0xFFu] ^ table[4][lo >> 24] ^
        table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
  }
  // Up to seven bytes remain: an input of 21 takes two rounds of eight and five single steps.
  for (; n > 0; --n, ++p) c = table[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writes little-endian fields into room made beforehand.
struct Writer {
  // No write checks for room, so the buffer must be sized exactly beforehand.
  std::uint8_t* at;
  void u8(std::uint8_t v) { *at++ = v; }
  void u16(std::uint16_t v) {
    for (int k = 0; k < 2; ++k) *at++ = static_cast<std::uint8_t>(v >> (8 * k));
  }
  void u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) *at++ = static_cast<std::uint8_t>(v >> (8 * k));
  }
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  // Rounded half away from zero into +-32767. Clamped first, which gives the same, and rounded by
  // adding just under a half and cutting toward zero, which inside the clamp is std::round without
  // its library call and branches (checked for every float at both scales): a best run's file is
  // written at the finish, in the middle of play, and rounds tens of thousands of values.
  void i16(float v, float scale) {
    const float q = std::min(std::max(v * scale, -32767.0f), 32767.0f);  // not a number stays so
    // Just under a half matters: 0.49999997 plus itself stays below 1 and cuts to 0, while adding
    // 0.5 would round up to 1. A value of 2.5 still gives 3.
    u16(static_cast<std::uint16_t>(static_cast<std::int32_t>(q + std::copysign(0.49999997f, q))));
  }
  void text(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    at = std::copy(s.begin(), s.end(), at);
  }
  void rotation(const sg::Quaternion& q) {
    for (float c : {q.x, q.y, q.z, q.w}) i16(c, 32767.0f);
  }
};

// Failure is sticky: once ok is false, number reads give 0 and text reads give an empty string, so
// a caller can read several fields and test ok once.
struct Reader {
  std::span<const std::uint8_t> in;
  std::size_t at = 0;
  bool ok = true;
  bool need(std::size_t n) {
    // at never passes the end, so the subtraction cannot wrap, whereas at + n could for a huge n.
    ok = ok && in.size() - at >= n;
    return ok;
  }
  std::uint32_t uint(int bytes) {
    if (!need(static_cast<std::size_t>(bytes))) return 0;
    std::uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(k)]) << (8 * k);
    at += static_cast<std::size_t>(bytes);
    return v;
  }
  float f32() {
    const std::uint32_t bits = uint(4);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  float i16(float scale) { return static_cast<float>(static_cast<std::int16_t>(uint(2))) / scale; }
  std::string text(std::size_t limit) {
    const std::size_t n = uint(2);
    if (n > limit || !need(n)) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    return s;
  }
  sg::Quaternion rotation() {
    // Braces guarantee left-to-right evaluation, so the components are read in file order;
    // function-call arguments would not promise that.
    sg::Quaternion q{i16(32767.0f), i16(32767.0f), i16(32767.0f), i16(32767.0f)};
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (len2 < 0.25f) ok = false;  // no rotation: a crafted file
    return q.normalized();
  }
};

bool usable(const sg::Vector3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) < kFarthest &&
         std::fabs(p.y) < kFarthest && std::fabs(p.z) < kFarthest;
}

Pose between(const Pose& a, const Pose& b, float t) {
  return Pose{sg::lerp(a.position, b.position, t), sg::slerp(a.rotation, b.rotation, t)};
}

}  // namespace

// Sample k belongs to time k * kSampleInterval. At 2.25 intervals k is 2 and t is 0.25, so poses
// lie a quarter of the way from sample 2 to 3 and nitrous comes from sample 2. Negative times give
// the first sample, times past the end the last, and an empty run a default sample.
Sample sampleAt(const Run& run, float seconds) {
  if (run.samples.empty()) return {};
  const float at = std::max(seconds, 0.0f) / kSampleInterval;
  const std::size_t k = static_cast<std::size_t>(at);
  if (k + 1 >= run.samples.size()) return run.samples.back();
  const float t = at - static_cast<float>(k);
  const Sample& a = run.samples[k];
  const Sample& b = run.samples[k + 1];
  Sample out;
  out.body = between(a.body, b.body, t);
  for (std::size_t w = 0; w < kMaxWheels; ++w) out.wheels[w] = between(a.wheels[w], b.wheels[w], t);
  out.nitrous = t < 0.5f ? a.nitrous : b.nitrous;
  return out;
}

std::vector<std::uint8_t> encode(const Run& run) { return encode(run, run.samples); }

// Takes the samples from `recorded` and ignores run.samples, so they can be held outside the run.
// Wheels, samples and level name are cut to the limits decode() enforces.
std::vector<std::uint8_t> encode(const Run& run, std::span<const Sample> recorded) {
  const std::size_t wheels = std::min(run.wheelCount, kMaxWheels);
  const std::size_t samples = std::min(recorded.size(), kMaxSamples);
  const std::string_view level = std::string_view(run.level).substr(0, kMaxLevelName);
  // Must match the writes below byte for byte. A 5-letter version, 6-letter level, 2 wheels and 10
  // samples give 14 + 36 + 10 * 49 + 4 = 544 bytes, with 526 in the payload size field.
  const std::size_t size = kHeaderBytes + 2 + run.gameVersion.size() + 2 + level.size() + 4 + 4 + 1 + 4 * wheels + 4 +
                           samples * (kBodyBytes + wheels * kWheelBytes) + 4;
  std::vector<std::uint8_t> out(size);
  Writer w{out.data()};
  for (char c : kMagic) w.u8(static_cast<std::uint8_t>(c));
  w.u16(kFormatVersion);
  w.u32(static_cast<std::uint32_t>(size - kHeaderBytes - 4));  // payload size
  w.text(run.gameVersion);
  w.text(level);
  w.u32(static_cast<std::uint32_t>(run.vehicle));
  w.f32(run.time);
  w.u8(static_cast<std::uint8_t>(wheels));
  for (std::size_t k = 0; k < wheels; ++k) w.f32(run.wheelRadius[k]);
  w.u32(static_cast<std::uint32_t>(samples));
  for (std::size_t s = 0; s < samples; ++s) {
    const Sample& sample = recorded[s];
    w.f32(sample.body.position.x);
    w.f32(sample.body.position.y);
    w.f32(sample.body.position.z);
    w.rotation(sample.body.rotation);
    w.u8(sample.nitrous ? 1 : 0);
    for (std::size_t k = 0; k < wheels; ++k) {
      const Pose& p = sample.wheels[k];
      for (float c : {p.position.x, p.position.y, p.position.z}) w.i16(c, 1000.0f);  // millimetres
      w.rotation(p.rotation);
    }
  }
  w.u32(crc32(std::span<const std::uint8_t>(out).first(size - 4)));
  return out;
}

// Checks run from the outside in: size, magic, format, length, checksum, then the fields. On
// failure `why` holds the reason and `out` is untouched.
bool decode(std::span<const std::uint8_t> bytes, Run& out, std::string& why) {
  if (bytes.size() > kMaxFileBytes) {
    why = "too large for a run (" + std::to_string(bytes.size()) + " bytes, at most " + std::to_string(kMaxFileBytes) +
          ")";
    return false;
  }
  if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    why = "not a run file";
    return false;
  }
  Reader r{bytes, sizeof(kMagic)};
  const std::uint32_t format = r.uint(2);
  // The format is judged before the length and checksum, because another version may arrange the
  // rest differently.
  if (r.ok && format != kFormatVersion) {
    why = "a run file of format version " + std::to_string(format) + "; this game reads version " +
          std::to_string(kFormatVersion);
    return false;
  }
  const std::uint32_t payload = r.uint(4);
  // r.ok means the whole header was read, so the size is at least kHeaderBytes and the
  // subtractions after it cannot wrap.
  if (!r.ok || bytes.size() - kHeaderBytes < 4 || payload != bytes.size() - kHeaderBytes - 4) {
    why = "truncated or padded (its header gives another length)";
    return false;
  }
  std::uint32_t stored = 0;
  for (int k = 0; k < 4; ++k)
    stored |= static_cast<std::uint32_t>(bytes[bytes.size() - 4 + static_cast<std::size_t>(k)]) << (8 * k);
  if (crc32(bytes.first(bytes.size() - 4)) != stored) {
    why = "damaged (its checksum does not match)";
    return false;
  }
  Run run;
  // Leaves the checksum out of the reader's range, so no field can run into it.
  r.in = bytes.first(bytes.size() - 4);
  run.gameVersion = r.text(32);
  if (r.ok && run.gameVersion != kGameVersion) {
    why = "recorded by game version " + run.gameVersion + "; this is version " + std::string(kGameVersion);
    return false;
  }
  run.level = r.text(kMaxLevelName);
  run.vehicle = static_cast<int>(r.uint(4));
  run.time = r.f32();
  run.wheelCount = r.uint(1);
  // Settled before the radii are read, so wheelCount is known to fit the wheelRadius array. A
  // vehicle number too large for int arrives negative and is refused.
  const bool headerOk = r.ok && !run.level.empty() && run.vehicle >= 0 && run.vehicle < 1000 &&
                        std::isfinite(run.time) && run.time > 0.0f && run.wheelCount <= kMaxWheels;
  for (std::size_t k = 0; headerOk && k < run.wheelCount; ++k) {
    run.wheelRadius[k] = r.f32();
    // Written as a negated range so that a radius that is not a number fails too.
    if (!(run.wheelRadius[k] > 0.0f && run.wheelRadius[k] < 10.0f)) r.ok = false;
  }
  const std::size_t count = r.uint(4);
  const std::size_t each = kBodyBytes + run.wheelCount * kWheelBytes;
  // The samples must exactly fill the rest and cover the run's time, no more than a second past it.
  const auto covered = static_cast<float>(count) * kSampleInterval;
  if (!headerOk || !r.ok || count == 0 || count > kMaxSamples || r.in.size() - r.at != count * each ||
      covered + kSampleInterval < run.time || covered > run.time + 1.0f) {
    why = "not a sound run (its header does not fit its samples)";
    return false;
  }
  // The count has been matched against the bytes present, so a false count cannot cause a large
  // allocation.
  run.samples.resize(count);
  for (Sample& s : run.samples) {
    s.body.position = {r.f32(), r.f32(), r.f32()};
    s.body.rotation = r.rotation();
    const std::uint32_t nitrous = r.uint(1);
    s.nitrous = nitrous == 1;
    for (std::size_t k = 0; k < run.wheelCount; ++k) {
      s.wheels[k].position = {r.i16(1000.0f), r.i16(1000.0f), r.i16(1000.0f)};
      s.wheels[k].rotation = r.rotation();
    }
    if (!r.ok || nitrous > 1 || !usable(s.body.position)) {
      why = "not a sound run (a sample is out of range)";
      return false;
    }
  }
  // Handed over only after the last sample has passed.
  out = std::move(run);
  return true;
}

// Level "Desert" with vehicle 2 gives "ghost/best/Desert/2"; imported runs use another prefix, so
// the two do not overwrite each other.
std::string bestKey(std::string_view level, int vehicle) {
  return "ghost/best/" + std::string(level) + "/" + std::to_string(vehicle);
}

std::string importedKey(std::string_view level, int vehicle) {
  return "ghost/imported/" + std::string(level) + "/" + std::to_string(vehicle);
}

}  // namespace ghost
