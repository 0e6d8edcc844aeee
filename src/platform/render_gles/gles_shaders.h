#pragma once
// The GLES renderer's shader programs and mesh buffers, for the renderer and for any program that
// draws the same way beside it (the render benchmark's bare GL frame).
//
// Vertex layouts: the mesh program takes position and normal (locations 0, 1) and one uniform
// array per shape, uDraw[7]: the model matrix's four columns with the colour in their fourth row,
// then the normal matrix's three columns; uViewProj, uSun (the direction sunlight travels), uEye
// and uSky (the haze colour) per frame. The puff program takes a puff's centre, corner, size and
// colour (0 to 3) and turns the corners to the camera with uRight and uUp. The glyph and fill
// programs take position, atlas coordinates and colour (0, 1, 2) through uMatrix.
#include <glad/gles2.h>

#include <string>
#include <vector>

#include "platform/render/frame_data.h"

namespace sg {

extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kPuffVertexShader;
extern const char* const kPuffFragmentShader;
extern const char* const kGlyphVertexShader;
extern const char* const kGlyphFragmentShader;
extern const char* const kFillVertexShader;
extern const char* const kFillFragmentShader;

// The world's light: the sky colour (cleared to and hazed towards) and the sun's direction of travel.
inline constexpr float kSkyColor[3] = {0.53f, 0.72f, 0.9f};
inline constexpr float kSunDirection[3] = {0.36f, -0.82f, 0.44f};

// The mesh program's uDraw array for one shape.
void meshDrawUniform(const MeshDraw& draw, float out[28]);

// One corner of a puff, as the puff program takes it: six a puff, two triangles.
struct PuffVertex {
  float x, y, z, cx, cy, size;
  Rgba color;
};
void appendPuffVertices(const Billboard& puff, std::vector<PuffVertex>& out);

// A shape's triangles in a vertex buffer as the mesh program takes them (position and normal,
// six floats a vertex, as builtinMeshVertices and triangleMeshVertices write them).
struct MeshBuffer {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};
MeshBuffer uploadMesh(const std::vector<float>& posNormal);
void releaseMesh(MeshBuffer& mesh);

// Compiles and links a program; 0 with a message when GL refuses either shader or the link.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace sg
