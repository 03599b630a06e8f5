#pragma once
// The update check and the package download, against the configured endpoints.
#include <cstddef>
#include <filesystem>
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

// The most of a check reply that is read: a release record is a few KiB.
inline constexpr std::size_t kMaxCheckReply = 1 << 20;

// Each endpoint in order: 204 means no update; a 2xx reply is the release
// record, and one that cannot be read is that endpoint's answer; only another
// status or a failed connection moves on. A release counts only when it is
// newer than the running version.
Result<std::optional<Release>> check_release(const UpdaterConfig& config, const UpdateTarget& target,
                                             const HttpClient& client);

// Streams the release's package into `file` (made new) and verifies its
// signature from there: it must be signed by the configured key for this version.
Status download_release(const Release& release, const UpdaterConfig& config, const UpdateTarget& target,
                        const HttpClient& client, const std::filesystem::path& file);

}  // namespace pelkin::update
