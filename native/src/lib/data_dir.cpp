#include "data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pelkin {

std::filesystem::path app_data_dir(const std::string& identifier) {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    return std::filesystem::path(xdg) / identifier;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env)
    home = env;
  else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    home = pw->pw_dir;
  else
    return ".";
  return std::filesystem::path(home) / ".local/share" / identifier;
}

}  // namespace pelkin
