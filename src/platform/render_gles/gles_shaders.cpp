/*
 * Holds the GLSL ES 3.00 texts for shapes, puffs, glyphs and plain fills, and prepares programs
 * and vertex data for them. linkProgram compiles a vertex and fragment pair into one program.
 * uploadMesh, meshDrawUniform and appendPuffVertices lay out data in the order the shaders'
 * locations and uDraw expect, so a layout has to change on both sides together. The GL calls act
 * on the current context, and the caller owns the names returned.
 */
#include "platform/render_gles/gles_shaders.h"

namespace sg {

// The matrix's fourth row is rebuilt as 0, 0, 0, 1 because uDraw carries the colour there; left
// in, it would corrupt w. The normal goes out unnormalised, since the fragment shader normalises
// it after interpolation.
const char* const kMeshVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
// One upload a shape: the model matrix's columns with the colour in their unused fourth row,
// then the normal matrix's columns.
uniform vec4 uDraw[7];
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
  mat4 model = mat4(vec4(uDraw[0].xyz, 0.0), vec4(uDraw[1].xyz, 0.0), vec4(uDraw[2].xyz, 0.0),
                    vec4(uDraw[3].xyz, 1.0));
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uDraw[4].xyz, uDraw[5].xyz, uDraw[6].xyz) * aNormal;
  vColor = vec4(uDraw[0].w, uDraw[1].w, uDraw[2].w, uDraw[3].w);
  gl_Position = uViewProj * w;
}
)";

// One sun, a sky fill from above and distance haze towards the sky colour.
const char* const kMeshFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSky;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, -uSun), 0.0);
  float fill = 0.5 + 0.5 * n.y;
  vec3 lit = vColor.rgb * (0.28 + 0.62 * sun + 0.18 * fill);
  float d = length(vWorld - uEye);
  float haze = clamp((d - 120.0) / 500.0, 0.0, 0.75);
  fragColor = vec4(mix(lit, uSky, haze), vColor.a);
}
)";

// Camera-facing puffs: each vertex is a corner of its puff's square.
const char* const kPuffVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in float aSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vec3 p = aCenter + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aSize);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, so the square's corners (r = 2) are cut away. Halfway
// out r is 0.25 and three quarters of the alpha remain.
const char* const kPuffFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r));
}
)";

// Glyphs: the atlas's coverage times the vertex colour.
const char* const kGlyphVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* const kGlyphFragmentShader = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Plain fills of the 2D layer, most of its pixels: no atlas.
const char* const kFillVertexShader = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Colour sits at location 2 and location 1 stays unused, so vertices laid out for the glyph
// program fit this one too.
const char* const kFillFragmentShader = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

namespace {

GLuint compile(GLenum kind, const char* src, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  // Starts at 0 so that a query that writes nothing counts as a failure.
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint linkProgram(const char* vs, const char* fs, std::string& error) {
  const GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // GL only flags attached shaders for deletion; they go when the program does, so neither exit
  // below has to free them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void meshDrawUniform(const MeshDraw& d, float u[28]) {
  for (int k = 0; k < 16; ++k) u[k] = d.model.m[k];
  // Must follow the copy: it overwrites the matrix's fourth row, elements 3, 7, 11 and 15.
  u[3] = d.color.r, u[7] = d.color.g, u[11] = d.color.b, u[15] = d.color.a;
  for (int col = 0; col < 3; ++col) {
    // Spreads three floats a column over four: column 1, row 2 goes from normal[5] to u[22].
    for (int row = 0; row < 3; ++row) u[16 + col * 4 + row] = d.normal[col * 3 + row];
    u[16 + col * 4 + 3] = 0;
  }
}

// Appends without clearing, so many puffs can share one vector. The shader halves the size, so a
// size of 2 puts the corners 1 unit from the centre along each camera axis.
void appendPuffVertices(const Billboard& b, std::vector<PuffVertex>& out) {
  const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners)
    out.push_back(PuffVertex{b.position.x, b.position.y, b.position.z, c[0], c[1], b.size, b.color});
}

MeshBuffer uploadMesh(const std::vector<float>& posNormal) {
  MeshBuffer m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posNormal.size() * sizeof(float)), posNormal.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The attribute pointer records the buffer bound at this moment, so the bind above must come
  // first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  // Vertices, not floats: 216 floats give 36.
  m.count = static_cast<GLsizei>(posNormal.size() / 6);
  glBindVertexArray(0);
  return m;
}

// Zeroing the names makes a second call on the same object do nothing, but a copy of it would
// still hold the deleted names.
void releaseMesh(MeshBuffer& m) {
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  m = {};
}

}  // namespace sg
