/*
 * Opens libssh connections with bounded waits and keeps at most one session per host id in a table
 * shared by callers and a keep-alive thread. A connection goes through option setup, a
 * non-blocking connect, the host-key check and authentication, in that order, before it becomes a
 * session. Sessions leave the table under its lock but are closed after the lock is released, so a
 * slow close does not hold up other lookups. The keep-alive thread works on a copy of the table,
 * so an entry may have been replaced by the time it is dropped.
 */
#include "ssh_manager.h"

#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "lib/private_file.h"

namespace pelkin::ssh {

namespace {

constexpr std::size_t max_key_file_size = 1024 * 1024;
// The longest single poll in `drive`. It polls only for readability, so a step waiting for
// something else, such as a TCP connect becoming writable, is retried after at most 10 ms.
constexpr auto connect_slice = std::chrono::milliseconds(10);

// Repeats a non-blocking libssh step while it answers `again`, waiting on the
// socket in between; nothing when `deadline` passed first. Only for a session
// that no other thread can see yet.
template <class Step>
std::optional<int> drive(ssh_session s, int again, SteadyTime deadline, Step step) {
  // The step runs before the clock is read, so it gets one try even when the deadline has already
  // passed.
  for (;;) {
    int rc = step();
    if (rc != again) return rc;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // poll ignores a negative descriptor, so a session without a socket just sleeps out the slice.
    pollfd fd{ssh_get_fd(s), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min(left, connect_slice).count()));
  }
}

// The host-key algorithms that present the recorded key type, so the server is
// asked for the key it was first seen with.
const char* algorithms_for(const std::string& key_type) {
  if (key_type == "ssh-ed25519") return "ssh-ed25519";
  if (key_type == "ecdsa-sha2-nistp256") return "ecdsa-sha2-nistp256";
  if (key_type == "ecdsa-sha2-nistp384") return "ecdsa-sha2-nistp384";
  if (key_type == "ecdsa-sha2-nistp521") return "ecdsa-sha2-nistp521";
  // An RSA key keeps the type name ssh-rsa whichever hash signs with it, so both SHA-2 algorithms
  // present the same recorded key.
  if (key_type == "ssh-rsa") return "rsa-sha2-512,rsa-sha2-256";
  // On null, set_options leaves libssh's own algorithm list in force, as for a host with no
  // recorded type.
  return nullptr;
}

Result<HostKey> server_key(ssh_session s) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(s, &key) != SSH_OK) return fail(ssh_get_error(s));
  HostKey out;
  out.type = ssh_key_type_to_char(ssh_key_type(key));
  char* blob = nullptr;
  unsigned char* hash = nullptr;
  std::size_t hash_len = 0;
  if (ssh_pki_export_pubkey_base64(key, &blob) == SSH_OK) out.base64 = blob;
  // The fingerprint is optional here: if hashing fails it is left unset and the key is still
  // returned. Only a missing base64 form fails the call, and that is tested after everything
  // libssh allocated has been freed.
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hash_len) == 0) {
    char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hash_len);
    if (fp) out.fingerprint = fp;
    ssh_string_free_char(fp);
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_string_free_char(blob);
  ssh_key_free(key);
  if (out.base64.empty()) return fail("无法读取服务器的主机密钥");
  return out;
}

// Only regular files are read, and nothing of their content reaches an error text.
Result<ssh_key> load_private_key(const std::string& path) {
  auto file = expand_home(path);
  auto text = read_regular_file(file, max_key_file_size);
  if (!text) return fail(file.string() + ": " + text.error());
  ssh_key key = nullptr;
  // With neither passphrase nor callback given, an encrypted key fails here instead of prompting.
  int rc = ssh_pki_import_privkey_base64(text->c_str(), nullptr, nullptr, nullptr, &key);
  // Wiped before `rc` is looked at, so the key text is cleared from this buffer on failure too;
  // explicit_bzero is not optimised away as a plain memset could be.
  explicit_bzero(text->data(), text->size());
  if (rc != SSH_OK) return fail(file.string() + ": 无法解析私钥（格式不受支持，或密钥受密码保护）");
  // The caller owns the key and must release it with ssh_key_free.
  return key;
}

void set_options(ssh_session s, const SshHost& host, const KnownHosts& known_hosts, const SshTimeouts& timeouts) {
  int port = host.port;
  // libssh takes whole seconds here, so the value is rounded up and kept at 1 or more: 10000 ms
  // gives 10, 1500 ms gives 2, 0 ms gives 1.
  long seconds = std::max<long>(1, std::chrono::ceil<std::chrono::seconds>(timeouts.request).count());
  int no = 0;
  int yes = 1;
  // The user's OpenSSH configuration and known-hosts files play no part.
  ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
  ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  ssh_options_set(s, SSH_OPTIONS_HOST, host.host.c_str());
  ssh_options_set(s, SSH_OPTIONS_PORT, &port);
  ssh_options_set(s, SSH_OPTIONS_USER, host.username.c_str());
  ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &seconds);
  ssh_options_set(s, SSH_OPTIONS_NODELAY, &yes);  // metric rounds are many small round trips
  if (auto type = known_hosts.recorded_type(host.host, host.port))
    if (const char* algorithms = algorithms_for(*type)) ssh_options_set(s, SSH_OPTIONS_HOSTKEYS, algorithms);
  // Non-blocking mode is what lets the connect and authentication calls answer "again", which
  // `drive` depends on to enforce its deadline.
  ssh_set_blocking(s, 0);
}

Status authenticate(ssh_session s, const SshHost& host, const SshTimeouts& timeouts) {
  std::string prefix;
  std::optional<int> rc;
  // Taken before the key file is read, so loading the key uses up part of the same budget.
  auto by = std::chrono::steady_clock::now() + timeouts.request;
  if (host.uses_key()) {
    if (!host.private_key_path) return fail("未指定密钥路径");
    auto key = load_private_key(*host.private_key_path);
    if (!key) return fail("加载密钥失败: " + key.error());
    prefix = "密钥认证失败: ";
    rc = drive(s, SSH_AUTH_AGAIN, by, [&] { return ssh_userauth_publickey(s, nullptr, *key); });
    // Freed only after `drive` returns, because each retry of the step uses the key again.
    ssh_key_free(*key);
  } else {
    prefix = "密码认证失败: ";
    std::string password = host.password.value_or("");
    rc = drive(s, SSH_AUTH_AGAIN, by, [&] { return ssh_userauth_password(s, nullptr, password.c_str()); });
  }
  if (!rc) return fail(prefix + "等待服务器响应超时");
  if (*rc == SSH_AUTH_SUCCESS) return done();
  // A partial success means the server wants a further method. Only one is tried per host, so it
  // counts as a refusal.
  if (*rc == SSH_AUTH_DENIED || *rc == SSH_AUTH_PARTIAL) return fail("认证失败");
  return fail(prefix + ssh_get_error(s));
}

}  // namespace

std::filesystem::path expand_home(const std::string& path) {
  // Only a leading "~/" is expanded; "~" alone and "~name/x" come back unchanged. A non-empty HOME
  // wins over the password database, and with neither the path is returned as given.
  if (!path.starts_with("~/")) return path;
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    return path;
  }
  // Both characters of "~/" are cut: appending "/x" with its slash would be an absolute path and
  // replace the home directory.
  return std::filesystem::path(home) / path.substr(2);
}

Result<SshHandle> authenticated_connection(const SshHost& host, KnownHosts& known_hosts, const SshTimeouts& timeouts) {
  TRY(check_host_address(host.host));
  SshHandle handle(ssh_new());
  if (!handle) return fail("连接失败: 无法创建会话");
  ssh_session s = handle.get();

  set_options(s, host, known_hosts, timeouts);
  // One deadline spans all ssh_connect retries. Authentication starts its own afterwards, so with
  // the defaults the two budgets add up to 20 s.
  auto by = std::chrono::steady_clock::now() + timeouts.connect;
  auto rc = drive(s, SSH_AGAIN, by, [&] { return ssh_connect(s); });
  if (!rc) return fail("连接失败: 连接超时");
  if (*rc != SSH_OK) return fail(std::string("连接失败: ") + ssh_get_error(s));
  // The key is settled before any credential goes out.
  auto key = server_key(s);
  if (!key) return fail("连接失败: " + key.error());
  if (auto trusted = known_hosts.check(host.host, host.port, *key); !trusted)
    return fail("连接失败: " + trusted.error());

  TRY(authenticate(s, host, timeouts));
  return handle;
}

Result<std::shared_ptr<Session>> open_session(const SshHost& host, KnownHosts& known_hosts,
                                              const SshTimeouts& timeouts) {
  return Session::open(TRY(authenticated_connection(host, known_hosts, timeouts)));
}

// Members are initialised in declaration order: `known_hosts_` reads `store_`, and the thread
// starts after the mutexes, the table and the stop flag it uses. Keep that order when adding
// members.
SshManager::SshManager(HostStore store, SshTimeouts timeouts)
    : store_(std::move(store)),
      known_hosts_(store_.file().parent_path() / "ssh_known_hosts.json"),
      timeouts_(timeouts),
      keep_alive_thread_([this] { keep_alive_loop(); }) {}

SshManager::~SshManager() {
  {
    // The flag changes under the mutex so the keep-alive thread cannot test it, miss the
    // notification and then sleep a full interval. The join then waits for any round still under
    // way.
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  keep_alive_thread_.join();
}

void SshManager::keep_alive_loop() {
  pthread_setname_np(pthread_self(), "ssh-keepalive");
  std::unique_lock lock(stop_mutex_);
  // False means the interval elapsed and a round is due; true ends the loop. The flag is tested
  // before sleeping, so a stop raised during a round is seen straight after it.
  while (!stop_.wait_for(lock, timeouts_.keep_alive_interval, [&] { return stopping_; })) {
    lock.unlock();
    std::vector<std::pair<std::string, std::shared_ptr<Session>>> open;
    {
      std::lock_guard sessions(sessions_mutex_);
      // The copied pointers keep each session alive through the round, even if another thread
      // removes it from the table meanwhile.
      open.assign(sessions_.begin(), sessions_.end());
    }
    for (const auto& [id, session] : open) {
      session->keep_alive(timeouts_.keep_alive_max);
      drop_if_lost(id, session);
    }
    lock.lock();
  }
}

std::vector<SshHost> SshManager::list_hosts() {
  std::lock_guard lock(hosts_mutex_);
  return store_.hosts();
}

Status SshManager::save_host(SshHost host) {
  std::lock_guard lock(hosts_mutex_);
  return store_.save(std::move(host));
}

Status SshManager::delete_host(const std::string& id) {
  std::shared_ptr<Session> removed;
  {
    std::lock_guard hosts(hosts_mutex_);
    // A delete the file does not take changes nothing, its session included.
    TRY(store_.remove(id));
    std::lock_guard sessions(sessions_mutex_);
    removed = take_session(id);
  }
  if (removed) removed->close();
  return done();
}

// Hands the table's reference to the caller, or null when there is no entry. Callers close the
// session themselves once they have released the lock.
std::shared_ptr<Session> SshManager::take_session(const std::string& id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  auto session = std::move(it->second);
  sessions_.erase(it);
  return session;
}

Status SshManager::connect(const SshHost& host) {
  std::shared_ptr<Session> old;
  {
    std::lock_guard lock(sessions_mutex_);
    old = take_session(host.id);
  }
  if (old) old->close();  // a failed reconnect leaves the host without a session

  auto opened = TRY(open_session(host, known_hosts_, timeouts_));
  {
    std::lock_guard lock(sessions_mutex_);
    // operator[] adds a null entry for a new id, so after the swap `opened` is null unless another
    // connect stored a session in the meantime.
    std::swap(sessions_[host.id], opened);  // a concurrent connect's session comes back to be closed
  }
  if (opened) opened->close();
  return done();
}

// No session of the table's, so no reader: the connection ends with its handle.
Result<std::string> SshManager::test_connection(const SshHost& host) {
  TRY(authenticated_connection(host, known_hosts_, timeouts_));
  return std::string("连接成功");
}

void SshManager::disconnect(const std::string& id) {
  std::shared_ptr<Session> removed;
  {
    std::lock_guard lock(sessions_mutex_);
    removed = take_session(id);
  }
  if (removed) removed->close();
}

bool SshManager::holds_session(const std::string& id) {
  std::lock_guard lock(sessions_mutex_);
  return sessions_.contains(id);
}

std::shared_ptr<Session> SshManager::session(const std::string& id) {
  std::shared_ptr<Session> found;
  {
    std::lock_guard lock(sessions_mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return nullptr;
    found = it->second;
  }
  if (!found->lost()) return found;
  drop_if_lost(id, found);
  return nullptr;
}

void SshManager::drop_if_lost(const std::string& id, const std::shared_ptr<Session>& session) {
  if (!session->lost()) return;
  {
    std::lock_guard lock(sessions_mutex_);
    auto it = sessions_.find(id);
    // Comparing the pointer, not just the id, spares a new session that a reconnect stored under
    // the same id.
    if (it != sessions_.end() && it->second == session) sessions_.erase(it);
  }
  // Runs whether or not the table still held the session, so it can follow a close made by
  // `disconnect` or `connect`.
  session->close();
}

// A session whose connection is known to be lost counts as disconnected even
// before anything has dropped it.
std::vector<std::pair<std::string, bool>> SshManager::status() {
  // Both locks are held to the end, so the host list and the live flags belong to the same moment.
  std::lock_guard hosts(hosts_mutex_);
  std::lock_guard sessions(sessions_mutex_);
  std::vector<std::pair<std::string, bool>> out;
  for (const auto& h : store_.hosts()) {
    auto it = sessions_.find(h.id);
    out.emplace_back(h.id, it != sessions_.end() && !it->second->lost());
  }
  return out;
}

}  // namespace pelkin::ssh
