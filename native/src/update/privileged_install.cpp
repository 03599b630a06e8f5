#include "privileged_install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "install.h"
#include "lib/unique_fd.h"
#include "minisign.h"
#include "package_file.h"
#include "release.h"

extern char** environ;

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

// A minisign signature file in Base64 is a few hundred bytes.
constexpr std::size_t kMaxSignatureLine = 4096;
constexpr std::size_t kMaxAnswer = 4096;

std::string errno_text() { return std::strerror(errno); }

// Sends all of `bytes`; false once the peer is gone (the request was dismissed).
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The signature line, then the package's bytes, then the end of the input.
void hand_over(int socket, std::string_view signature, int package) {
  if (!send_all(socket, signature) || !send_all(socket, "\n")) return;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = ::read(package, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !send_all(socket, {buffer.data(), static_cast<std::size_t>(n)})) break;
  }
  ::shutdown(socket, SHUT_WR);
}

std::string read_answer(int socket) {
  std::string answer;
  char buffer[512];
  for (;;) {
    ssize_t n = ::read(socket, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(std::min<std::size_t>(n, kMaxAnswer - answer.size())));
    if (answer.size() >= kMaxAnswer) break;
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

// Reads the signature line from `fd`; what came after it in the same read is left in `rest`.
Result<std::string> read_signature_line(int fd, std::string& rest) {
  std::string line;
  char buffer[1024];
  for (;;) {
    if (auto nl = line.find('\n'); nl != std::string::npos) {
      rest = line.substr(nl + 1);
      line.resize(nl);
      return line;
    }
    if (line.size() > kMaxSignatureLine) return fail("the update signature handed to the privileged step is too long");
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("the privileged step was handed no update signature");
    line.append(buffer, static_cast<std::size_t>(n));
  }
}

Status privileged_install(const CompiledConfig& config) {
  const Json* settings = config.plugins.contains("updater") ? &config.plugins["updater"] : nullptr;
  if (!settings || !settings->contains("pubkey") || !(*settings)["pubkey"].is_string())
    return fail("the updater has no public key configured");
  auto key = read_public_key((*settings)["pubkey"].get_ref<const std::string&>());
  if (!key) return std::move(key).take_error();
  auto own = parse_semver(config.version);
  if (!own) return std::move(own).take_error();

  fs::path install = running_install_folder();
  if (auto trusted = trusted_by_root(install); !trusted) return trusted;
  if (auto marked = check_install_folder(install); !marked) return marked;
  auto staging = Staging::create(install.parent_path(), install);
  if (!staging) return std::move(staging).take_error();

  std::string rest;
  auto signature = read_signature_line(STDIN_FILENO, rest);
  if (!signature) return std::move(signature).take_error();
  auto writer = PackageWriter::create(staging->package());
  if (!writer) return std::move(writer).take_error();
  if (auto read = writer->write_from(STDIN_FILENO, rest); !read) return read;
  if (auto closed = writer->close(); !closed) return closed;

  auto comment = verify_file(staging->package(), *signature, *key);
  if (!comment) return std::move(comment).take_error();
  // Only a newer release: an older signed package must not be pushed in.
  std::string name(signed_file_name(*comment));
  auto version = parse_semver(package_version(name, this_build(config.version)));
  if (!version) return fail("the update signature names no package of this program: " + name);
  if (*version <= *own)
    return fail("the update package " + name + " is not newer than the installed version " + config.version);

  auto old = unpack_and_swap(*staging, install);
  if (!old) return std::move(old).take_error();
  std::error_code ec;
  fs::remove_all(*old, ec);
  return done();
}

}  // namespace

Status trusted_by_root(const fs::path& path) {
  for (fs::path at = path;; at = at.parent_path()) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return fail("checking " + at.string() + " failed: " + errno_text());
    bool sticky_folder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (S_ISLNK(st.st_mode) || st.st_uid != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky_folder))
      return fail(path.string() + " can be changed by others than root (" + at.string() +
                  "), so it is not run with administrator rights; nothing was installed");
    if (at == at.parent_path()) return done();
  }
}

Status install_with_rights(const fs::path& package, std::string_view signature, const fs::path& install,
                           const fs::path& pkexec) {
  fs::path program = install / kProgramName;
  if (auto trusted = trusted_by_root(program); !trusted) return trusted;
  UniqueFd bytes(::open(package.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!bytes) return fail("reading the update package failed: " + errno_text());
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return fail("asking for administrator rights failed: " + errno_text());
  UniqueFd ours(ends[0]), theirs(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDOUT_FILENO);
  const char* argv[] = {pkexec.c_str(), program.c_str(), kPrivilegedInstallFlag, nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, pkexec.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  theirs = UniqueFd();
  if (spawned != 0) return fail("asking for administrator rights failed: " + std::string(std::strerror(spawned)));

  // Blocks while the password prompt is open; a dismissed prompt ends the input.
  hand_over(ours.get(), signature, bytes.get());
  std::string answer = read_answer(ours.get());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return done();
  // pkexec's own statuses: 126 the request was dismissed or refused, 127 not authorised.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
    return fail("administrator rights to replace " + install.string() + " were refused; nothing was installed");
  return fail("replacing " + install.string() + " with administrator rights failed" +
              (answer.empty() ? "" : ": " + answer) + "; nothing was installed");
}

bool is_privileged_install(int argc, char** argv) {
  return argc == 2 && std::string_view(argv[1]) == kPrivilegedInstallFlag;
}

int run_privileged_install(const CompiledConfig& config) {
  ::umask(022);
  Status installed = privileged_install(config);
  std::string answer = (installed ? std::string("ok") : installed.error()) + "\n";
  for (std::string_view rest = answer; !rest.empty();) {
    ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return installed ? 0 : 1;
}

}  // namespace pelkin::update
