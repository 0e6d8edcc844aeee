#pragma once
// The shapes a renderer can name beside the built-in ones: the files of assets/meshes, written by
// the tools (vehicles, race roads). A file NAME.mesh is text, one statement a line, `#` a comment:
//   c R G B [GLOSS]        the colour of the faces that follow (0..1; gloss 0 matte, 1 glass)
//   v X Y Z [A B W]        a vertex, with optional pattern coordinates for the surface
//                          materials (across, along, half width; metres)
//   f I J K [L]            a triangle or a quad of the vertices so far, from 0, counter-clockwise
//                          seen from outside; drawn with one flat normal
// Read once at start; a malformed file stops the game with the file, the line and the fault.
#include <map>
#include <string>
#include <vector>

namespace sg {

// Floats per drawn vertex: position 3, normal 3, colour 4 (r, g, b, gloss), pattern 3.
inline constexpr int kMeshVertexFloats = 13;

struct MeshAsset {
  std::vector<float> vertices;  // kMeshVertexFloats each, three a triangle
};

class MeshLibrary {
 public:
  // Reads every NAME.mesh of `folder`; a missing folder is an empty library.
  bool loadFolder(const std::string& folder, std::string& error);
  // Reads one mesh from text; `label` names it in errors.
  static bool parse(const std::string& text, const std::string& label, MeshAsset& out, std::string& error);
  void add(const std::string& name, MeshAsset mesh);
  // Index of a mesh by name, or -1.
  int find(std::string_view name) const;
  const MeshAsset& at(int index) const { return meshes_[static_cast<std::size_t>(index)]; }
  int size() const { return static_cast<int>(meshes_.size()); }

 private:
  std::map<std::string, int, std::less<>> names_;
  std::vector<MeshAsset> meshes_;
};

}  // namespace sg
