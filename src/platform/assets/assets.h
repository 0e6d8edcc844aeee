#pragma once
// Scene and template files (JSON) turned into objects, components and field values.
//
// A scene file:  { "objects": [ OBJECT, ... ] }
// OBJECT:        { "name": "Car", "tag": "Player", "active": true, "position": [x,y,z],
//                  "rotation": [pitch, heading, roll], "scale": [x,y,z],
//                  "components": [ { "type": "Car", "enabled": true, "fields": { ... } } ],
//                  "children": [ OBJECT, ... ] }
// Object references are paths from the scene root ("Car/Wheels/FL"); inside a template they
// start at the template's root object.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace sg {

class Services;
class Scene;
class GameObject;
class Audio;
class Log;
class Settings;

class Assets {
 public:
  explicit Assets(std::string root);
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  const std::string& root() const { return root_; }
  // assets/scenes/scene_list.json: ["Splash", "Mainmenu", {"name": "MainMenu", "file": "Mainmenu"}, ...]
  // An entry is a scene name (built from scenes/NAME.json) or a name with the file it is built
  // from, so that two names of the list can open the same scene data.
  bool loadSceneList(std::vector<std::string>& out, std::string& error);
  // assets/settings.json: {"name": "text", ...}. A missing file is no settings; a malformed one
  // is an error naming the file and the place.
  bool loadSettings(Settings& out, std::string& error) const;
  // assets/audio/clips.json: {"claps": 2.1, ...} (name -> length in seconds). A malformed list
  // adds no clip; a clip without its sound file (audio/NAME.wav) is added, with one log line.
  bool loadClips(Audio& audio, Log& log, std::string& error) const;
  // assets/textures.json: {"button_down": [r, g, b], ...}: the colour each texture name that
  // renderers use gives them (0..1), so a texture swap shows. A missing file is no colours.
  bool loadTextureColors(std::map<std::string, Vector3, std::less<>>& out, std::string& error) const;
  std::string scenePath(const std::string& name) const;
  std::string templatePath(const std::string& name) const;
  bool hasTemplate(std::string_view name) const;
  // A template's parsed file, read and parsed the first time it is asked for and kept from then
  // on (a crash instantiates a spark template many times); nullptr with `error` set when it
  // cannot be read or parsed (tried again next time).
  const nlohmann::json* templateJson(const std::string& name, std::string& error) const;

  // The whole scene or nothing: on error returns nullptr and says which file and where.
  std::unique_ptr<Scene> buildScene(Services& services, const std::string& name, int index, std::string& error) const;
  // Builds a scene from JSON text (tests, tools); `label` names the source in messages.
  std::unique_ptr<Scene> buildSceneFromText(Services& services, const std::string& name, int index,
                                            const std::string& text, const std::string& label,
                                            std::string& error) const;
  // A template built as a detached object tree, in no scene yet; nullptr with `error` set on
  // failure.
  std::unique_ptr<GameObject> loadTemplate(Services& services, const std::string& templateName,
                                           std::string& error) const;
  // A template instantiated into `scene` at a pose; nullptr with a log line on failure.
  GameObject* instantiate(Scene& scene, const std::string& templateName, const Vector3& position,
                          const Quaternion& rotation, GameObject* parent = nullptr) const;

 private:
  std::string root_;
  std::map<std::string, std::string, std::less<>> sceneFiles_;  // list name -> file name
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// Asset files are JSON texts of a few hundred KiB at most: a bigger file is not one of them.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t{16} << 20;

// Reads a whole asset file; false, with the reason in `problem`, when it cannot be read, is not a
// regular file (a FIFO, a device such as /dev/zero, a folder) or is larger than
// kMaxAssetFileBytes.
bool readTextFile(const std::string& path, std::string& out, std::string& problem);
// Reads what an open descriptor still holds, at most `limit` bytes; false, with the reason in
// `problem`, when a read fails or there is more.
bool readToEnd(int fd, std::size_t limit, std::string& out, std::string& problem);

}  // namespace sg
