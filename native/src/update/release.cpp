/*
 * Turns this build's identity into the update request, and the server's JSON answer into a
 * Release. The same UpdateTarget serves both ways: it fills the endpoint's placeholders, then
 * picks the platform entry out of the record, and it also fixes the package file name. A record is
 * taken or refused as a whole, as the first missing or malformed field ends the reading with an
 * error.
 */
#include "release.h"

#include <array>
#include <utility>

#include "release_date.h"

namespace pelkin::update {

namespace {

constexpr const char* kArch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "i686";
#elif defined(__arm__)
    "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
    "riscv64";
#else
#error "unknown processor architecture"
#endif

// The search goes on behind the inserted text, so a value that contains `from` is not expanded
// again and the loop ends. `from` must not be empty: it would match at every position without end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// Null for a missing field and for one that is not text alike. The pointer leads into `object`, so
// it is good only while that lives unchanged.
const std::string* text_field(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

UpdateTarget this_build(std::string current_version) { return {std::move(current_version), "linux", kArch, "tar.gz"}; }

std::string fill_endpoint(std::string_view url, const UpdateTarget& target) {
  std::string out(url);
  const std::pair<const char*, const std::string*> fields[] = {{"current_version", &target.current_version},
                                                               {"target", &target.target},
                                                               {"arch", &target.arch},
                                                               {"bundle_type", &target.bundle_type}};
  for (const auto& [name, value] : fields) {
    // Values go in as they are, without percent-encoding.
    replace_all(out, "{{" + std::string(name) + "}}", *value);
    replace_all(out, "%7B%7B" + std::string(name) + "%7D%7D", *value);
  }
  return out;
}

std::vector<std::string> platform_keys(const UpdateTarget& target) {
  return {target.target + "-" + target.arch + "-" + target.bundle_type, target.target + "-" + target.arch};
}

std::string package_file_name(const std::string& version, const UpdateTarget& target) {
  return "pelkin-" + version + "-" + target.target + "-" + target.arch + "." + target.bundle_type;
}

std::string package_version(std::string_view file_name, const UpdateTarget& target) {
  std::string_view prefix = "pelkin-";
  std::string suffix = "-" + target.target + "-" + target.arch + "." + target.bundle_type;
  // The `<=` also refuses an empty version and keeps the subtraction below from wrapping.
  // "pelkin-1.2.0-linux-x86_64.tar.gz" has 32 characters, 7 of prefix and 20 of suffix, which
  // leaves the 5 of "1.2.0".
  if (file_name.size() <= prefix.size() + suffix.size() || !file_name.starts_with(prefix) ||
      !file_name.ends_with(suffix))
    return {};
  return std::string(file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size()));
}

Result<Release> read_release(const Json& record, const UpdateTarget& target) {
  if (!record.is_object()) return fail("the updater response is not a JSON object");
  Release release;
  const std::string* version = text_field(record, "version");
  if (!version) return fail("the `version` field was not set on the updater response");
  release.semver = TRY(parse_semver(*version));
  release.version = *version;

  // Absent and null both leave the optional field unset; a value of another type refuses the
  // record.
  if (auto it = record.find("notes"); it != record.end() && !it->is_null()) {
    if (!it->is_string()) return fail("the `notes` field of the updater response is not text");
    release.notes = it->get<std::string>();
  }
  if (auto it = record.find("pub_date"); it != record.end() && !it->is_null()) {
    if (!it->is_string()) return fail("the `pub_date` field of the updater response is not text");
    release.date = TRY(format_release_date(it->get_ref<const std::string&>()));
  }

  // Without a `platforms` object the record itself holds the URL and signature. With one, only a
  // matching entry counts: the top-level fields are no fallback, and no match ends in the `url`
  // error below.
  const Json* entry = &record;
  if (auto platforms = record.find("platforms"); platforms != record.end() && platforms->is_object()) {
    entry = nullptr;
    for (const auto& key : platform_keys(target)) {
      // A key whose value is not an object is passed over for the next, less specific one.
      if (auto it = platforms->find(key); it != platforms->end() && it->is_object()) {
        entry = &*it;
        break;
      }
    }
  }
  const std::string* url = entry ? text_field(*entry, "url") : nullptr;
  if (!url || url->empty()) return fail("the `url` field was not set on the updater response");
  const std::string* signature = text_field(*entry, "signature");
  if (!signature || signature->empty()) return fail("the `signature` field was not set on the updater response");
  release.url = *url;
  release.signature = *signature;
  return release;
}

}  // namespace pelkin::update
