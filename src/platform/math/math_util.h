/*
 * Supplies angle factors and range helpers shared by the maths and physics code, with the last two
 * functions defined in vector3.cpp.
 */
#pragma once
#include <algorithm>

namespace sg {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// A NaN fails both comparisons and comes back unchanged, here and in clamp01.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
// a + (b - a) * t with t clamped to 0..1.
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float moveTowards(float current, float target, float maxDelta);
bool approximately(float a, float b, float eps = 1e-5f);

}  // namespace sg
