#pragma once
// The update check and the package download, against the configured endpoints.
#include <optional>
#include <string>
#include <vector>

#include "lib/http_client.h"
#include "minisign.h"
#include "release.h"

namespace pelkin::update {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  PublicKey key;
};

// From the updater plugin's compiled settings (`endpoints`, `pubkey`).
Result<UpdaterConfig> read_updater_config(const Json& settings);

// The client of update checks and downloads: system proxies, https, redirects followed.
HttpClient make_update_client();

// Each endpoint in order: 204 means no update; a 2xx reply is the release
// record; any other status, a failed connection or an unreadable record moves
// on. A release counts only when it is newer than the running version.
Result<std::optional<Release>> check_release(const UpdaterConfig& config, const UpdateTarget& target,
                                             const HttpClient& client);

// Downloads the release's package and verifies its signature; the bytes are
// returned only when they are signed by the configured key for this version.
Result<std::string> download_release(const Release& release, const UpdaterConfig& config, const UpdateTarget& target,
                                     const HttpClient& client);

}  // namespace pelkin::update
