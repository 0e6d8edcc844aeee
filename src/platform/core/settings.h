#pragma once
// The game's settings (links and ids the shipped game is configured with), read from
// assets/settings.json by the host: text values by name.
#include <map>
#include <string>
#include <string_view>

namespace sg {

// The developer setting: "on" lets the development keys act (P adds coins, Q and D erase the
// save); "off", or no such setting, leaves them dead so a stray key never touches a player's save.
inline constexpr const char* kDeveloperModeSetting = "developerMode";

class Settings {
 public:
  // The value of `name`, or "" when the settings do not hold it.
  std::string get(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
  }
  bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
  void set(std::string name, std::string value) {
    if (name == kDeveloperModeSetting) developerMode_ = value == "on";
    values_[std::move(name)] = std::move(value);
  }
  // Asked every frame by the development keys' components: kept as a flag, not looked up.
  bool developerMode() const { return developerMode_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  bool developerMode_ = false;
};

}  // namespace sg
