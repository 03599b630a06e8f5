/*
 * Reads the updater settings, asks the configured endpoints in turn for a newer release, and
 * downloads that release's package to a file. The release found by `check_release` supplies the
 * URL and signature that `download_release` uses, and the key parsed from the settings verifies
 * the finished file. Failures come back as text for the caller, and no state is kept between
 * calls.
 */
#include "check.h"

#include <chrono>

#include "package_file.h"

namespace pelkin::update {

namespace {

using std::chrono::seconds;

constexpr auto kCheckTimeout = seconds(30);
// 30 minutes for a whole package, against 30 seconds for each endpoint asked during a check.
constexpr auto kDownloadTimeout = seconds(1800);

// A reply that carries no release record: no connection, a status other than
// 2xx, or a transfer that broke off (not one stopped at the size cap).
bool moves_on(const HttpReply& reply) {
  return !reply.head_received || reply.status < 200 || reply.status > 299 || (reply.error && !reply.too_large);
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
  // Parsed here so that an unreadable key fails the configuration before any request is made with
  // it.
  config.key = TRY(read_public_key(pubkey->get_ref<const std::string&>()));
  return config;
}

HttpClient make_update_client() {
  return HttpClient(HttpClient::Settings{seconds(10), kCheckTimeout, /*public_network=*/true});
}

Result<std::optional<Release>> check_release(const UpdaterConfig& config, const UpdateTarget& target,
                                             const HttpClient& client) {
  auto current = TRY(parse_semver(target.current_version));
  // Each endpoint that is passed over overwrites this, so the caller reads the last failure; the
  // initial text survives only with an empty list.
  std::string last_error = "no update endpoint answered";
  for (const auto& endpoint : config.endpoints) {
    std::string url = fill_endpoint(endpoint, target);
    HttpReply reply = client.send("GET", url, std::nullopt, kCheckTimeout, "application/json",
                                  {.max_bytes = kMaxCheckReply, .sink = nullptr});
    if (reply.head_received && reply.status == 204) return std::optional<Release>{};
    if (moves_on(reply)) {
      // A 503 is reported by its status, while a 200 whose transfer broke off is reported by its
      // transfer error.
      last_error = reply.head_received && reply.status / 100 != 2
                       ? "the update server " + url + " answered with status " + std::to_string(reply.status)
                       : "the update request to " + url + " failed: " + reply.error.value_or("no reply");
      continue;
    }
    // Tested before parsing, since a body cut at the cap would otherwise be reported as bad JSON.
    if (reply.too_large)
      return fail("the reply of the update server " + url + " is larger than " + std::to_string(kMaxCheckReply >> 20) +
                  " MiB");
    auto record = parse_json(reply.body);
    if (!record) return fail("the updater response is not JSON: " + record.error());
    auto release = TRY(read_release(*record, target));
    // Strictly newer: an equal or older version means no update, and later endpoints are not
    // asked.
    if (release.semver > current) return std::optional<Release>(std::move(release));
    return std::optional<Release>{};
  }
  return fail(last_error);
}

// Until this returns success, `file` may hold a partial or unverified package and must not be
// installed.
Status download_release(const Release& release, const UpdaterConfig& config, const UpdateTarget& target,
                        const HttpClient& client, const std::filesystem::path& file) {
  auto writer = TRY(PackageWriter::create(file));
  std::optional<Error> write_error;
  auto sink = [&](std::string_view bytes) {
    auto wrote = writer.write(bytes);
    if (!wrote) write_error = std::move(wrote).take_error();
    // Returning false stops the transfer; the cause is kept in `write_error`, as the sink can only
    // answer yes or no.
    return !write_error;
  };
  HttpReply reply = client.send("GET", release.url, std::nullopt, kDownloadTimeout, "application/octet-stream",
                                {.max_bytes = writer.limit(), .sink = sink});
  if (reply.error && !reply.head_received) return fail("the update download failed: " + *reply.error);
  if (reply.status < 200 || reply.status > 299)
    return fail("Download request failed with status: " + std::to_string(reply.status));
  // Looked at before the transfer error, so a failed write is reported as itself and not as a
  // broken download.
  if (write_error) return *write_error;
  if (reply.too_large) return fail(writer.over_limit());
  if (reply.error) return fail("the update download failed: " + *reply.error);
  // Must succeed before `verify_file` reads the package back by its path.
  TRY(writer.close());

  auto comment = TRY(verify_file(file, release.signature, config.key));
  // The signature binds the package to its version: an old signed package offered as a newer release is refused.
  std::string expected = package_file_name(release.version, target);
  if (signed_file_name(comment) != expected)
    return fail("the update signature is for another package than " + expected);
  return done();
}

}  // namespace pelkin::update
