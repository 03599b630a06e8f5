#pragma once
// Everything the shell needs to open its windows, register its plugins and
// identify the application, compiled into the program.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"
#include "asset_store.h"
#include "semver.h"

namespace pelkin {

struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable = true;
  bool center = false;
  bool decorations = true;
  bool always_on_top = false;
  bool visible = true;
  bool focus = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
};

struct PackageIdentity {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct CompiledConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string platform;  // the system the program was built for
  std::vector<WindowSpec> windows;
  std::string dev_url;
  Json plugins;  // plugin name -> settings
};

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // rows top to bottom, in read-only data
};

struct CompiledContext {
  CompiledConfig config;
  PackageIdentity package;
  WindowIcon icon;
  const AssetStore* assets = nullptr;
};

// Fixed sequence with no input; a failure of a compiled constant is fatal.
CompiledContext build_context(const AssetStore& assets);

}  // namespace pelkin
