#include "check.h"

#include <chrono>

namespace pelkin::update {

namespace {

using std::chrono::seconds;

constexpr auto kCheckTimeout = seconds(30);
constexpr auto kDownloadTimeout = seconds(1800);

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<UpdaterConfig> read_updater_config(const Json& settings) {
  UpdaterConfig config;
  auto endpoints = settings.find("endpoints");
  if (endpoints == settings.end() || !endpoints->is_array() || endpoints->empty())
    return fail("the updater has no update endpoints configured");
  for (const auto& url : *endpoints) {
    if (!url.is_string()) return fail("an update endpoint is not text");
    config.endpoints.push_back(url.get<std::string>());
  }
  auto pubkey = settings.find("pubkey");
  if (pubkey == settings.end() || !pubkey->is_string()) return fail("the updater has no public key configured");
  auto key = read_public_key(pubkey->get_ref<const std::string&>());
  if (!key) return std::move(key).take_error();
  config.key = *key;
  return config;
}

HttpClient make_update_client() {
  return HttpClient(HttpClient::Settings{seconds(10), kCheckTimeout, /*public_network=*/true});
}

Result<std::optional<Release>> check_release(const UpdaterConfig& config, const UpdateTarget& target,
                                             const HttpClient& client) {
  auto current = parse_semver(target.current_version);
  if (!current) return std::move(current).take_error();
  std::string last_error = "no update endpoint answered";
  for (const auto& endpoint : config.endpoints) {
    std::string url = fill_endpoint(endpoint, target);
    HttpReply reply = client.send("GET", url, std::nullopt, kCheckTimeout, "application/json");
    if (reply.error) {
      last_error = "the update request to " + url + " failed: " + *reply.error;
      continue;
    }
    if (reply.status == 204) return std::optional<Release>{};
    if (reply.status < 200 || reply.status > 299) {
      last_error = "the update server " + url + " answered with status " + std::to_string(reply.status);
      continue;
    }
    auto record = parse_json(reply.body);
    if (!record) {
      last_error = "the updater response is not JSON: " + record.error();
      continue;
    }
    auto release = read_release(*record, target);
    if (!release) {
      last_error = release.error();
      continue;
    }
    if (release->semver > *current) return std::optional<Release>(std::move(*release));
    return std::optional<Release>{};
  }
  return fail(last_error);
}

Result<std::string> download_release(const Release& release, const UpdaterConfig& config, const UpdateTarget& target,
                                     const HttpClient& client) {
  HttpReply reply = client.send("GET", release.url, std::nullopt, kDownloadTimeout, "application/octet-stream");
  if (reply.error && !reply.head_received) return fail("the update download failed: " + *reply.error);
  if (reply.status < 200 || reply.status > 299)
    return fail("Download request failed with status: " + std::to_string(reply.status));
  if (reply.error) return fail("the update download failed: " + *reply.error);

  auto comment = verify_signature(bytes_of(reply.body), release.signature, config.key);
  if (!comment) return std::move(comment).take_error();
  // The signature binds the package to its version: an old signed package offered as a newer release is refused.
  std::string expected = package_file_name(release.version, target);
  if (signed_file_name(*comment) != expected)
    return fail("the update signature is for another package than " + expected);
  return std::move(reply.body);
}

}  // namespace pelkin::update
