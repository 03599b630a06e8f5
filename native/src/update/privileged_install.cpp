#include "privileged_install.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/whole_number.h"
#include "install.h"
#include "lib/fd_io.h"
#include "lib/process.h"
#include "lib/unique_fd.h"
#include "minisign.h"
#include "package_file.h"
#include "release.h"
#include "update_lock.h"

namespace pelkin::update {

namespace fs = std::filesystem;

namespace {

// A minisign signature file in Base64 is a few hundred bytes.
constexpr std::size_t kMaxSignatureLine = 4096;
constexpr std::size_t kMaxAnswer = 4096;

// The signature line, the package's size and its bytes; the input stays open as the keeper's channel.
void hand_over(int socket, std::string_view signature, std::uint64_t size, int package) {
  if (!send_all(socket, signature) || !send_all(socket, "\n" + std::to_string(size) + "\n")) return;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    ssize_t n = read_some(package, buffer.data(), buffer.size());
    if (n <= 0 || !send_all(socket, {buffer.data(), static_cast<std::size_t>(n)})) break;
  }
}

// One line of the channel, read a byte at a time so that nothing after it
// (the package's bytes) is taken from `fd`: its first `size` bytes at most,
// without the "\n". After fork.
struct Line {
  std::size_t length = 0;
  bool whole = false;  // ended by "\n" within `size` bytes
};
Line read_line(int fd, char* buffer, std::size_t size) {
  Line line;
  for (char c; read_some(fd, &c, 1) == 1;) {
    line.whole = c == '\n';
    if (line.whole || line.length == size) break;
    buffer[line.length++] = c;
  }
  return line;
}

// The privileged step's first answer: one line, or what came before the channel ended.
std::string read_answer(int socket) {
  char buffer[kMaxAnswer];
  std::string answer(buffer, read_line(socket, buffer, sizeof buffer).length);
  while (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

// A line handed to the privileged step, of at most `max` bytes.
Result<std::string> read_handed(std::size_t max, const std::string& what) {
  std::string line(max, '\0');
  Line read = read_line(STDIN_FILENO, line.data(), max);
  if (read.length == max && !read.whole) return fail("the " + what + " handed to the privileged step is too long");
  if (!read.whole) return fail("the privileged step was handed no " + what);
  line.resize(read.length);
  return line;
}

void answer(std::string_view text) { (void)write_all(STDOUT_FILENO, std::string(text) + "\n"); }

// As root, after the swap: the old folder stays until the user's side says that
// the new program came up (then it goes), and goes back on any other word or
// when that side ends without one. The update lock it was handed goes with it.
[[noreturn]] void keep_until_told(int report, const fs::path& install, const fs::path& old) {
  ::close(report);
  ::setsid();
  char word = 0;
  ssize_t n = read_some(STDIN_FILENO, &word, 1);
  std::error_code ec;
  if (n == 1 && word == kCameUpWord) {
    fs::remove_all(old, ec);
    ::_exit(0);
  }
  Status back = roll_back(Swapped{install, old, nullptr, nullptr});
  answer(back ? kPutBackAnswer : back.error());
  ::_exit(back ? 0 : 1);
}

// The swapped install folder and the old one beside it.
Result<Swapped> privileged_install(const CompiledConfig& config) {
  const Json* settings = config.plugins.contains("updater") ? &config.plugins["updater"] : nullptr;
  if (!settings || !settings->contains("pubkey") || !(*settings)["pubkey"].is_string())
    return fail("the updater has no public key configured");
  auto key = TRY(read_public_key((*settings)["pubkey"].get_ref<const std::string&>()));
  auto own = TRY(parse_semver(config.version));

  fs::path install = running_install_folder();
  TRY(trusted_by_root(install));
  TRY(check_install_folder(install));
  auto lock = TRY(take_update_lock(install));
  // Under the lock no keeper of an earlier install runs: what they left is no one's.
  remove_leftovers(install, std::nullopt);
  auto staging = TRY(Staging::create(install.parent_path(), install, std::move(lock)));

  auto signature = TRY(read_handed(kMaxSignatureLine, "update signature"));
  auto size_line = TRY(read_handed(20, "update package size"));
  auto size = whole_number<std::uint64_t>(size_line);
  if (!size) return fail("the update package size handed to the privileged step is not a number");
  auto writer = TRY(PackageWriter::create(staging.package()));
  TRY(writer.write_from(STDIN_FILENO, *size));
  TRY(writer.close());

  auto comment = TRY(verify_file(staging.package(), signature, key));
  // Only a newer release: an older signed package must not be pushed in.
  std::string name(signed_file_name(comment));
  auto version = parse_semver(package_version(name, this_build(config.version)));
  if (!version) return fail("the update signature names no package of this program: " + name);
  if (*version <= own)
    return fail("the update package " + name + " is not newer than the installed version " + config.version);

  auto old = TRY(unpack_and_swap(staging, install));
  return Swapped{install, old, nullptr, staging.lock()};
}

}  // namespace

Status trusted_by_root(const fs::path& path) {
  int level = 0;  // 0: `path`, 1: its folder, 2 and on: the folders above
  for (fs::path at = path;; at = at.parent_path(), ++level) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return fail("checking " + at.string() + " failed: " + error_text());
    bool sticky_folder = level >= 2 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (S_ISLNK(st.st_mode) || st.st_uid != 0 || ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky_folder))
      return fail(path.string() + " can be changed by others than root (" + at.string() +
                  "), so it is not run with administrator rights");
    if (at == at.parent_path()) return done();
  }
}

Result<UniqueFd> install_with_rights(const fs::path& package, std::string_view signature, const fs::path& install,
                                     const fs::path& pkexec) {
  // The step refuses the same; asking first spares a prompt that cannot lead anywhere.
  fs::path program = install / kProgramName;
  for (const fs::path& checked : {program, install})
    if (auto trusted = trusted_by_root(checked); !trusted) return fail(trusted.error() + "; nothing was installed");
  UniqueFd bytes(::open(package.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!bytes || ::fstat(bytes.get(), &st) != 0) return fail("reading the update package failed: " + error_text());
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return fail("asking for administrator rights failed: " + error_text());
  UniqueFd ours(ends[0]), theirs(ends[1]);
  ProcessSpec spec;
  spec.argv = {pkexec.string(), program.string(), kPrivilegedInstallFlag};
  spec.fds = {theirs.get(), theirs.get(), -1};
  auto pid = start_process(spec);
  theirs = UniqueFd();
  if (!pid) return fail("asking for administrator rights failed: " + pid.error());

  // Blocks while the password prompt is open; a dismissed prompt ends the input.
  hand_over(ours.get(), signature, static_cast<std::uint64_t>(st.st_size), bytes.get());
  std::string answer = read_answer(ours.get());
  int status = reap(*pid).value_or(-1);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ours;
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
  auto swapped = privileged_install(config);
  if (!swapped) {
    answer(swapped.error());
    return 1;
  }
  // The keeper of the old folder outlives this process, which the user's side
  // waits for; it keeps the channel (0 and 1) and the update lock (3).
  ProcessSpec keeper;
  keeper.fds = {-1, -1, -1, swapped->lock->get()};
  keeper.instead_of_exec = [&](const ChildPlan& plan) {
    keep_until_told(plan.report, swapped->install, *swapped->replaced);
  };
  if (auto kept = start_process(keeper); !kept) {
    // Nothing could put the old folder back if the new program ended before it came up.
    Status back = roll_back(*swapped);
    answer("starting the keeper of the old install folder failed: " + kept.error() + (back ? "" : "; " + back.error()));
    return 1;
  }
  answer("ok");
  return 0;
}

void tell_keeper_up(int keeper) { (void)send_all(keeper, {&kCameUpWord, 1}); }

bool keeper_puts_back(int keeper) {
  if (!send_all(keeper, "0")) return false;
  char heard[16];
  Line line = read_line(keeper, heard, sizeof heard);
  return line.whole && std::string_view(heard, line.length) == kPutBackAnswer;
}

}  // namespace pelkin::update
