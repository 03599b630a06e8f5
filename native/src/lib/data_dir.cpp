#include "data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pelkin {

namespace {

// A base directory of the XDG rules: the variable when it holds an absolute
// path (a relative one is invalid and ignored), else `fallback` in the home directory.
std::filesystem::path xdg_dir(const char* variable, const char* fallback, const std::string& identifier) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return std::filesystem::path(xdg) / identifier;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env)
    home = env;
  else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    home = pw->pw_dir;
  else
    return ".";
  return std::filesystem::path(home) / fallback / identifier;
}

}  // namespace

std::filesystem::path app_data_dir(const std::string& identifier) {
  return xdg_dir("XDG_DATA_HOME", ".local/share", identifier);
}

std::filesystem::path app_config_dir(const std::string& identifier) {
  return xdg_dir("XDG_CONFIG_HOME", ".config", identifier);
}

}  // namespace pelkin
