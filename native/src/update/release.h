#pragma once
// What the updater asks for and what the update server offers: the filled
// endpoint URL, and the release record read for this platform.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/semver.h"
#include "base/json.h"

namespace pelkin::update {

// The running program as the update server is told about it.
struct UpdateTarget {
  std::string current_version;
  std::string target;       // "linux"
  std::string arch;         // the build's processor architecture
  std::string bundle_type;  // the kind of package the program was installed from
};

// This build: the running version, "linux", its architecture, "tar.gz".
UpdateTarget this_build(std::string current_version);

// The endpoint template with its placeholders (plain or percent-encoded) filled.
std::string fill_endpoint(std::string_view url, const UpdateTarget& target);

// The `platforms` keys tried, in order: "{target}-{arch}-{bundle_type}", "{target}-{arch}".
std::vector<std::string> platform_keys(const UpdateTarget& target);

// The package file a release names in its signature's trusted comment.
std::string package_file_name(const std::string& version, const UpdateTarget& target);
// The version such a file name names for this target; empty when it names none.
std::string package_version(std::string_view file_name, const UpdateTarget& target);

struct Release {
  std::string version;  // as the record gives it
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> date;  // the publication date, already in the banner's form
  std::string url;
  std::string signature;
};

Result<Release> read_release(const Json& record, const UpdateTarget& target);

}  // namespace pelkin::update
