/*
 * Supplies the GLSL ES 3.00 texts of three kinds of program: lit shapes, the sky and particles.
 * The shape texts are templates: meshShader inserts defines for material, shadows, haze and
 * lighting, and each combination becomes its own program. showsHaze tells from a shape's world box
 * whether it needs the haze variant. Shapes fade towards uHorizon, the colour the sky also has at
 * its horizon, so the distance blends into it. The fragment shaders all scale their colour by 1 -
 * uDim, so the whole view darkens evenly only if every program gets the same value.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/math/vector3.h"

// The world's shaders: the sky, and shapes lit by one sun with their surface patterns, blob
// shadows and haze. The benchmark's bare GLES program draws with the very same ones.
namespace sg {

// Vertex: position, normal, colour (r, g, b, gloss), pattern. Per draw, uDraw holds the model
// matrix's columns (the tint in their fourth row), the normal matrix's columns (material and
// whether the pattern comes from the vertices in their fourth row) and the shape's size.
inline const char* kMeshVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aPattern;
uniform mat4 uViewProj;
uniform vec4 uDraw[8];
uniform vec3 uSun;
uniform vec3 uHorizon;
uniform vec3 uZenith;
// As few interpolated values as the patterns need: a software rasteriser pays for each.
#if LIGHT_PER_VERTEX
// The sky's and the sun's light, worked out at the corners: exact on flat faces, which most
// shapes are, and the most of the screen that a software rasteriser shades.
out vec4 vLight;
out float vNy;
#else
out vec3 vNormal;
#endif
out vec3 vWorld;
out vec3 vLocal;
flat out vec4 vColor;
flat out vec4 vTint;
flat out float vHalfWidth;
flat out float vUp;
flat out vec3 vScale;
void main() {
  mat4 model = mat4(vec4(uDraw[0].xyz, 0.0), vec4(uDraw[1].xyz, 0.0), vec4(uDraw[2].xyz, 0.0),
                    vec4(uDraw[3].xyz, 1.0));
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 normal = mat3(uDraw[4].xyz, uDraw[5].xyz, uDraw[6].xyz) * aNormal;
#if LIGHT_PER_VERTEX
  vec3 n = normalize(normal);
  vLight = vec4(0.3 * mix(uHorizon, uZenith, 0.5 + 0.5 * n.y) + 0.12, 0.72 * max(dot(n, -uSun), 0.0));
  vNy = n.y;
#else
  vNormal = normal;
#endif
  vTint = vec4(uDraw[0].w, uDraw[1].w, uDraw[2].w, uDraw[3].w);
  vScale = uDraw[7].xyz;
  // In metres: the shape's own point, or a mesh's pattern coordinates (across in x, along in z).
  bool own = uDraw[5].w > 0.5;
  vLocal = own ? vec3(aPattern.x, 0.0, aPattern.y) : aPos * uDraw[7].xyz;
  // The half width across the pattern: a mesh's own, a collider's triangles', or a box's scale.
  vHalfWidth = own ? aPattern.z : (uDraw[7].w > 0.0 ? uDraw[7].w : uDraw[7].x * 0.5);
  vUp = own ? 1.0 : step(0.5, aNormal.y);
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// A material without a branch keeps its base colour, and glow returns before shadow, light and
// haze. Kerbs alternate every 1.6 m: along = 1 is red, along = 2 is white. Each shadow's xyz is
// its caster's position and w its radius; a caster 7 m above the pixel gives a blob 1.42 times as
// wide and 0.4 strong at its centre. The strongest blob wins, so overlaps don't add up.
// uShadowCount must not exceed 8, the array's size. The highlight is the 48th power of the cosine.
// Haze is half at 415 m and stops growing at 0.8, reached at 610 m.
inline const char* kMeshFragmentShader = R"(#version 300 es
precision highp float;
#if LIGHT_PER_VERTEX
in vec4 vLight;
in float vNy;
#else
in vec3 vNormal;
#endif
in vec3 vWorld;
in vec3 vLocal;
flat in vec4 vColor;
flat in vec4 vTint;
flat in float vHalfWidth;
flat in float vUp;
flat in vec3 vScale;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec4 uShadows[8];
uniform int uShadowCount;
uniform float uDim;  // the dialogs' dim over the 3D view
out vec4 fragColor;

// An arithmetic hash: no sine, cheap on a software rasteriser.
float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

// A smooth wave of period 2 pi between -1 and 1, close to a sine at a fraction of its cost.
float wave(float x) {
  float t = fract(x * 0.15915494) * 2.0 - 1.0;
  return 4.0 * t * (abs(t) - 1.0);
}

void main() {
  // One program per material (MATERIAL, defined before this text) and per need of shadows and
  // haze: a software rasteriser runs every branch of a shader, so each program holds only what
  // its shapes show.
  const int m = MATERIAL;
#if LIGHT_PER_VERTEX
  float ny = vNy;
#else
  vec3 n = normalize(vNormal);
  float ny = n.y;
#endif
  // A vehicle wears its own colours; everything else is tinted by its renderer.
  vec3 base = m == 9 ? vColor.rgb : vTint.rgb * vColor.rgb;
  float gloss = vColor.a;
  float across = vLocal.x, along = vLocal.z, edge = vHalfWidth - abs(vLocal.x);
  bool top = vUp > 0.5;
  if (m == 1) {  // asphalt: grain, red and white kerbs, white edge lines, dashed lane marks
    if (top) {
      float g = hash(floor(vec2(across, along) * 12.0));
      base = vec3(0.25, 0.25, 0.27) * (0.86 + 0.22 * g);
      if (edge < 0.5) base = mod(floor(along / 1.6), 2.0) < 1.0 ? vec3(0.8, 0.12, 0.1) : vec3(0.92);
      else if (edge > 0.75 && edge < 0.95) base = vec3(0.9);
      else if (abs(across) < 0.13 && fract(along / 7.0) < 0.5) base = vec3(0.95, 0.82, 0.25);
    } else {
      base = vec3(0.52, 0.5, 0.48);
    }
  } else if (m == 2) {  // ramp: white chevrons pointing the way up
    if (top) {
      float v = fract(along * 0.22 - abs(across) * 0.22);
      base = v < 0.4 ? vec3(0.95) : base;
      if (edge < 0.35) base = vec3(0.15);
    }
  } else if (m == 3) {  // checker
    vec3 c = floor(vLocal * 1.6 + 0.001);
    base = mod(c.x + c.y + c.z, 2.0) < 1.0 ? vec3(0.08) : vec3(0.95);
  } else if (m == 4) {  // grass: patches and mowed bands
    base *= 0.84 + 0.12 * wave(vWorld.x * 0.21 + 1.7 * wave(vWorld.z * 0.13)) + 0.08 * step(0.5, fract(vWorld.z / 9.0));
  } else if (m == 5) {  // sand: ripples
    base *= 0.9 + 0.08 * wave(vWorld.x * 0.9 + 3.0 * wave(vWorld.z * 0.17));
  } else if (m == 6) {  // hazard stripes
    base = fract((vLocal.y + vLocal.x + vLocal.z) * 1.2) < 0.5 ? base : vec3(0.1);
  } else if (m == 7) {  // gold: a raised rim on a bright face
    float r = length(vLocal.yz) / max(vScale.y * 0.5, 0.01);
    base = vec3(1.0, 0.78, 0.18) * (r > 0.93 || (r > 0.68 && r < 0.78) ? 0.7 : 1.0);
    gloss = 0.9;
  }
  if (m == 8) {  // glow: its own light
    fragColor = vec4(base * (1.0 - uDim), vTint.a);
    return;
  }
  float shade = 0.0;
#if SHADOWS
  if (ny > 0.2) {
    for (int k = 0; k < uShadowCount; ++k) {
      vec4 c = uShadows[k];
      float h = c.y - vWorld.y;
      if (h < -0.03 || h > 14.0) continue;
      float r = length(vWorld.xz - c.xz) / (c.w * (1.0 + h * 0.06));
      shade = max(shade, (1.0 - smoothstep(0.4, 1.0, r)) * (1.0 - h / 14.0) * 0.8);
    }
  }
#endif
#if LIGHT_PER_VERTEX
  vec3 lit = base * (vLight.rgb + vec3(0.95, 0.9, 0.8) * vLight.a * (1.0 - shade)) * (1.0 - 0.35 * shade);
#else
  float sun = max(dot(n, -uSun), 0.0);
  vec3 sky = mix(uHorizon, uZenith, 0.5 + 0.5 * n.y);
  vec3 lit = base * (0.3 * sky + vec3(0.95, 0.9, 0.8) * 0.72 * sun * (1.0 - shade) + 0.12) * (1.0 - 0.35 * shade);
  {  // paint and gold: a highlight of the sun and the sky mirrored
    vec3 v = normalize(uEye - vWorld);
    vec3 h = normalize(v - uSun);
    // Powers by squaring: a software rasteriser's pow is a logarithm and an exponential.
    float p2 = max(dot(n, h), 0.0);
    p2 *= p2;
    float p4 = p2 * p2, p16 = p4 * p4 * p4 * p4;
    float highlight = p16 * p16 * p16 * gloss * (1.0 - shade);
    float f = 1.0 - max(dot(n, v), 0.0);
    float fres = f * f * f * gloss;
    lit = mix(lit, sky, fres * 0.45) + vec3(highlight);
  }
#endif
#if HAZE
  float d = length(vWorld - uEye);
  float haze = clamp((d - 90.0) / 650.0, 0.0, 0.8);
  fragColor = vec4(mix(lit, uHorizon, haze) * (1.0 - uDim), vTint.a);
#else
  fragColor = vec4(lit * (1.0 - uDim), vTint.a);
#endif
}
)";

// Whether some of a shape's world box [lo, hi] lies far enough from the eye to show the haze of
// the distance, which starts 90 m out (the fragment shader's 90.0): the lighter program without
// it draws the rest.
inline bool showsHaze(const Vector3& lo, const Vector3& hi, const Vector3& eye) {
  // Must change together with the shader's 90.0. A larger value here would draw distant shapes
  // without haze that they should show; a smaller one would only spend the heavier program on
  // shapes whose haze is zero.
  constexpr float kHazeFrom = 90.0f;
  // The offset to the box's farthest corner: on each axis, the larger distance to its two faces.
  // With the eye at x = 0 and a box from -20 to 95, x gives 95. This also holds when the eye is
  // inside the box.
  const Vector3 far{std::max(std::fabs(lo.x - eye.x), std::fabs(hi.x - eye.x)),
                    std::max(std::fabs(lo.y - eye.y), std::fabs(hi.y - eye.y)),
                    std::max(std::fabs(lo.z - eye.z), std::fabs(hi.z - eye.z))};
  // Compares squares to avoid a root: 95 m gives 9025 against 8100, so haze is needed. Exactly 90
  // m gives false, which loses nothing because the haze is still zero there.
  return far.sqrMagnitude() > kHazeFrom * kHazeFrom;
}

// Paint and gold shine with a highlight that follows the pixel's own normal; everything else is
// lit at its corners.
inline bool lightsPerVertex(int material) { return material != 7 && material != 9; }

// The texts of the mesh program of one material (kMaterialCount of them, frame_data.h), with or
// without the blob shadows and the haze of the distance.
inline std::string meshShader(const char* text, int material, bool shadows, bool haze) {
  const std::string t = text;
  // The defines must go after the first line, because GLSL ES requires #version to come before
  // everything else. The text therefore has to start with that line and its newline.
  const auto eol = t.find('\n') + 1;
  // Each switch is written as 0 or 1 rather than left out, since the texts test them with #if.
  // Material 7 with haze but no shadows gets MATERIAL 7, SHADOWS 0, HAZE 1 and LIGHT_PER_VERTEX 0.
  return t.substr(0, eol) + "#define MATERIAL " + std::to_string(material) + "\n#define SHADOWS " +
         (shadows ? "1" : "0") + "\n#define HAZE " + (haze ? "1" : "0") + "\n#define LIGHT_PER_VERTEX " +
         (lightsPerVertex(material) ? "1" : "0") + "\n" + t.substr(eol);
}
// Use the same material as for the fragment text: it sets LIGHT_PER_VERTEX, which decides whether
// the stages pass vLight and vNy or vNormal, and a mismatch would not link. Shadows and haze
// change only the defines here, not what the vertex shader computes.
inline std::string meshVertexShader(int material, bool shadows, bool haze) {
  return meshShader(kMeshVertexShader, material, shadows, haze);
}
// The defaults give the full program, which draws any shape of the material correctly; switching
// shadows or haze off only suits shapes that show none.
inline std::string meshFragmentShader(int material, bool shadows = true, bool haze = true) {
  return meshShader(kMeshFragmentShader, material, shadows, haze);
}

// The sky: a gradient from the haze at the horizon to the zenith, a glow round the sun, and
// the haze again below the horizon, where no ground is drawn.
inline const char* kSkyVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPos;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;
// The view ray before it is normalised runs linearly across the screen: worked out here, not
// at every pixel.
out vec3 vRay;
void main() {
  vRay = uForward + uRight * (aPos.x * uTan.x) + uUp * (aPos.y * uTan.y);
  // At the far end of the depth range: drawn after the shapes, it fills only what they leave.
  gl_Position = vec4(aPos, 0.99999, 1.0);
}
)";

// The ray is normalised at each pixel because interpolation does not keep its length. Both
// gradients equal uHorizon at e = 0, so no seam shows there. At e = 0.25 the mix is 0.5 * 0.85, or
// 42.5% of the way to the zenith; below the horizon the darkening is complete at e = -0.2. uSun
// points the way the light travels, hence the minus sign. The sun is the 400th power of the
// cosine, a small bright disc, plus the 12th power for a wide, faint halo.
inline const char* kSkyFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uSun;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uDim;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float e = dir.y;
  // Up the sky the zenith's blue deepens about as the 0.6th power of the height; below the
  // horizon the haze darkens a little. Powers by square roots and squaring: a software
  // rasteriser's pow is a logarithm and an exponential.
  float up = max(e, 0.0);
  vec3 c = e > 0.0 ? mix(uHorizon, uZenith, sqrt(up) * (0.8 + 0.2 * up))
                   : mix(uHorizon, uHorizon * vec3(0.86, 0.9, 0.84), min(-e * 5.0, 1.0));
  float s = max(dot(dir, -uSun), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
  float s128 = s64 * s64, s256 = s128 * s128;
  c += vec3(1.0, 0.9, 0.7) * (s256 * s128 * s16 * 1.5 + s8 * s4 * 0.18);
  fragColor = vec4(c * (1.0 - uDim), 1.0);
}
)";

// Camera-facing particles: each vertex is a corner of its particle's square, turned by its
// angle. Premultiplied colour: flames and sparkles add their light (alpha 0), puffs, smoke and
// confetti cover what is behind.
inline const char* kParticleVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec3 aSizeStyleAngle;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
flat out int vStyle;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vStyle = int(aSizeStyleAngle.y + 0.5);
  float c = cos(aSizeStyleAngle.z), s = sin(aSizeStyleAngle.z);
  vec2 k = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);
  vec3 p = aCenter + (uRight * k.x + uUp * k.y) * (0.5 * aSizeStyleAngle.x);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// The output is premultiplied, so it needs blending that adds the source colour as it is and
// scales the background by 1 - alpha. Confetti is handled before the round cut-off, because its
// sheet reaches outside the circle: the point (0.9, 0.5) has r = 1.06 and would be lost. Style 2
// fades with the square of 1 - r, so at r = 0.5 it keeps a quarter of its alpha where a plain puff
// keeps half. The dim scales colour but not alpha, so a covering particle darkens and still hides
// what is behind it.
inline const char* kParticleFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
flat in int vStyle;
uniform float uDim;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  float lit = 1.0 - uDim;
  if (vStyle == 4) {  // confetti: a small sheet of paper
    if (abs(vCorner.y) > 0.55) discard;
    fragColor = vec4(vColor.rgb * (vColor.a * lit), vColor.a);
    return;
  }
  if (vStyle == 3) {  // sparkle: a four-pointed star with a hot core
    vec2 a = abs(vCorner);
    float star = max(max(0.0, 1.0 - a.x * 7.0) * (1.0 - a.y), max(0.0, 1.0 - a.y * 7.0) * (1.0 - a.x));
    float v = clamp(star + max(0.0, 1.0 - r * 6.0), 0.0, 1.0) * vColor.a;
    fragColor = vec4(mix(vColor.rgb, vec3(1.0), 0.5 * v) * (v * lit), 0.0);
    return;
  }
  if (r > 1.0) discard;
  if (vStyle == 1) {  // flame: added light, white-hot in the middle
    float v = pow(1.0 - r, 1.6) * vColor.a;
    fragColor = vec4(mix(vColor.rgb, vec3(1.0, 0.95, 0.7), (1.0 - r) * 0.35) * (v * lit), 0.0);
    return;
  }
  float a = vColor.a * (1.0 - r) * (vStyle == 2 ? (1.0 - r) : 1.0);
  fragColor = vec4(vColor.rgb * (a * lit), a);
}
)";

}  // namespace sg
