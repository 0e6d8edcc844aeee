/*
 * Reads meshes from a line-based text format and keeps them by name. Loading a folder parses its
 * files one after another, and each mesh that parses is stored under its file's stem. Parsing
 * turns every face into loose triangles in the 13-float vertex layout that the built-in shapes
 * share, so nothing indexed is left afterwards. Callers look a name up once and can then hold on
 * to the index.
 */
#include "platform/render/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sg {

namespace {

struct Vertex {
  float p[3];
  float pattern[3];
};

bool finite(float v) { return std::isfinite(v); }

}  // namespace

bool MeshLibrary::parse(const std::string& text, const std::string& label, MeshAsset& out, std::string& error) {
  std::vector<Vertex> vertices;
  // The current colour and gloss, which apply to the faces that follow until the next c line.
  // White without gloss holds before the first one.
  float color[4] = {1, 1, 1, 0};
  out.vertices.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = label + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    std::vector<double> values;
    std::string word;
    while (words >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // The whole word must be a number, so "1.5x" is refused, as are the "inf" and "nan" that
      // strtod accepts.
      if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6)
        return fail("\"" + word + "\" is not a number of a mesh");
      values.push_back(v);
    }
    if (kind == "c") {
      if (values.size() != 3 && values.size() != 4) return fail("a colour is c R G B [GLOSS]");
      for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] < 0 || values[k] > 1) return fail("colour values go from 0 to 1");
        color[k] = static_cast<float>(values[k]);
      }
      // Without this, a three-value colour would inherit the gloss of the c line before it.
      if (values.size() == 3) color[3] = 0;
    } else if (kind == "v") {
      if (values.size() != 3 && values.size() != 6) return fail("a vertex is v X Y Z [A B W]");
      Vertex v{};
      for (int k = 0; k < 3; ++k) v.p[k] = static_cast<float>(values[k]);
      if (values.size() == 6)
        for (int k = 0; k < 3; ++k) v.pattern[k] = static_cast<float>(values[3 + k]);
      vertices.push_back(v);
    } else if (kind == "f") {
      if (values.size() != 3 && values.size() != 4) return fail("a face is f I J K [L]");
      int idx[4];
      for (std::size_t k = 0; k < values.size(); ++k) {
        // Indices count from 0 and reach only vertices already read: after four v lines, 0 to 3
        // are valid. The test runs on the double, before the cast to int.
        if (values[k] < 0 || values[k] >= static_cast<double>(vertices.size()) || values[k] != std::floor(values[k]))
          return fail("face index " + std::to_string(values[k]) + " names no vertex");
        idx[k] = static_cast<int>(values[k]);
      }
      const Vertex &a = vertices[idx[0]], &b = vertices[idx[1]], &c = vertices[idx[2]];
      const float e1[3] = {b.p[0] - a.p[0], b.p[1] - a.p[1], b.p[2] - a.p[2]};
      const float e2[3] = {c.p[0] - a.p[0], c.p[1] - a.p[1], c.p[2] - a.p[2]};
      // The cross product of two edges, so the winding decides the side: (0,0,0), (1,0,0),
      // (0,0,-1) gives (0,1,0), facing up.
      float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // A face without area has no direction; dividing by its zero length would put NaN in the
      // normals, so it points up instead.
      if (!(len > 0) || !finite(len)) {
        n[0] = 0, n[1] = 1, n[2] = 0;
      } else {
        for (float& x : n) x /= len;
      }
      auto emit = [&](const Vertex& v) {
        out.vertices.insert(out.vertices.end(), {v.p[0], v.p[1], v.p[2], n[0], n[1], n[2], color[0], color[1], color[2],
                                                 color[3], v.pattern[0], v.pattern[1], v.pattern[2]});
      };
      emit(a), emit(b), emit(c);
      // A quad I J K L becomes I J K and I K L, both with the first triangle's normal, so its
      // corners should lie in one plane.
      if (values.size() == 4) emit(a), emit(c), emit(vertices[idx[3]]);
    } else {
      return fail("unknown statement \"" + kind + "\" (c, v or f)");
    }
  }
  if (out.vertices.empty()) {
    number = 0;
    return fail("a mesh without faces");
  }
  return true;
}

void MeshLibrary::add(const std::string& name, MeshAsset mesh) {
  if (auto it = names_.find(name); it != names_.end()) {
    // A repeated name replaces the mesh in its old slot, which keeps indices handed out earlier
    // valid.
    meshes_[static_cast<std::size_t>(it->second)] = std::move(mesh);
    return;
  }
  names_.emplace(name, static_cast<int>(meshes_.size()));
  meshes_.push_back(std::move(mesh));
}

int MeshLibrary::find(std::string_view name) const {
  auto it = names_.find(name);
  return it == names_.end() ? -1 : it->second;
}

bool MeshLibrary::loadFolder(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing folder is no error: the library just gains nothing.
  if (!fs::is_directory(folder, ec)) return true;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".mesh") files.push_back(entry.path());
  if (ec) {
    error = folder + ": cannot read the mesh folder (" + ec.message() + ")";
    return false;
  }
  // Directory order is unspecified; sorting gives the meshes the same indices on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      error = f.string() + ": cannot read the mesh file";
      return false;
    }
    MeshAsset mesh;
    // The first bad file stops the loading, but meshes added before it stay.
    if (!parse(text.str(), f.string(), mesh, error)) return false;
    add(f.stem().string(), std::move(mesh));
  }
  return true;
}

}  // namespace sg
