#include "engine_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "base/whole_number.h"
#include "build_settings.h"
#include "lib/fd_io.h"
#include "lib/json_decode.h"
#include "request.h"

namespace pelkin::digital_human {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kProbeLimit = 5s;
constexpr auto kReadyPause = 500ms;
constexpr auto kReadyLimit = 30s;

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return addr;
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);  // follows links
}

// Creates each missing directory of `dir` private to the user.
void make_private_dirs(const fs::path& dir) {
  fs::path at;
  for (const auto& part : dir) {
    at /= part;
    ::mkdir(at.c_str(), 0700);
  }
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

struct LogHandles {
  UniqueFd out, err;
  std::optional<fs::path> path;  // the log file, when there is one
  off_t start = 0;               // where this run's output begins in it
};

Result<LogHandles> open_log(const EngineSite& site) {
  UniqueFd file;
  std::optional<fs::path> path;
  if (site.home) {
    fs::path dir = *site.home / ".pelkin" / "logs";
    make_private_dirs(dir);
    path = dir / "digital_human.log";
    file = UniqueFd(::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  }
  if (!file) {
    path.reset();
    file = UniqueFd(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  }
  UniqueFd copy(::fcntl(file.get(), F_DUPFD_CLOEXEC, 3));
  if (!copy) return fail(std::string("复制日志文件句柄失败: ") + error_text());
  const off_t start = path ? std::max<off_t>(::lseek(file.get(), 0, SEEK_END), 0) : 0;
  return LogHandles{std::move(file), std::move(copy), std::move(path), start};
}

// The last lines this run wrote to the log, at most a few of them.
std::string log_tail(const LogHandles& log) {
  constexpr std::size_t kBytes = 2000, kLines = 12;
  if (!log.path) return {};
  UniqueFd fd(::open(log.path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return {};
  const off_t end = ::lseek(fd.get(), 0, SEEK_END);
  const off_t from = std::max<off_t>(log.start, end - static_cast<off_t>(kBytes));
  if (end <= from) return {};
  std::string text(static_cast<std::size_t>(end - from), '\0');
  ssize_t n = ::pread(fd.get(), text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::string_view tail = trim(text);
  std::size_t cut = tail.size();
  for (std::size_t lines = 0; cut > 0 && lines < kLines; --cut)
    if (tail[cut - 1] == '\n' && ++lines == kLines) break;
  return std::string(tail.substr(cut));
}

// PATH entries that are empty or relative would run a program from the
// working directory; only absolute ones are searched.
std::optional<fs::path> first_on_path(const std::string& path, std::string_view name) {
  std::string_view rest = path;
  for (;;) {
    auto colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      fs::path candidate = fs::path(entry) / name;
      if (is_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Why a folder or file could hold what another user put there, if it could: it
// belongs to neither this user nor root, or others may write to it.
std::optional<std::string> not_own(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return path.string() + " 无法读取: " + error_text();
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return path.string() + " 不属于当前用户或 root";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path.string() + " 可被其他用户写入";
  return std::nullopt;
}

// A script found in the working folder or its parent, which may be a folder
// others share (such as /tmp), is run only when nobody else could have put it
// there: the folder it was found in, and the script and every folder above it
// once links are resolved, up to that folder (or the root, where a link leads
// out of it), belong to this user or root and are writable by no one else.
std::optional<std::string> untrusted_because(const fs::path& script, const fs::path& found_in) {
  std::error_code ec;
  const fs::path real = fs::canonical(script, ec);
  if (ec) return script.string() + " 无法解析: " + ec.message();
  const fs::path base = fs::canonical(found_in, ec);
  if (ec) return found_in.string() + " 无法解析: " + ec.message();
  if (auto why = not_own(base)) return why;
  if (auto why = not_own(real)) return why;
  for (fs::path dir = real.parent_path(); dir != base; dir = dir.parent_path()) {
    if (auto why = not_own(dir)) return why;
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

}  // namespace

EngineSite process_site() {
  EngineSite site;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) site.resource_dir = exe.parent_path();
  site.source_dir = PELKIN_NATIVE_SOURCE_DIR;
  fs::path cwd = fs::current_path(ec);
  if (!ec) site.working_dir = cwd;
  if (auto home = env("HOME"); home && !home->empty()) {
    site.home = *home;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    site.home = pw->pw_dir;
  }
  site.virtual_env = env("VIRTUAL_ENV");
  site.path = env("PATH");
  return site;
}

bool is_port_alive(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  sockaddr_in addr = loopback(port);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd.get(), POLLOUT, 0};
  if (::poll(&p, 1, 500) != 1) return false;
  int error = 0;
  socklen_t len = sizeof error;
  return ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

bool is_port_bindable(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr = loopback(port);
  return ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd.get(), 128) == 0;
}

bool is_supported_version(std::string_view text) {
  if (text.size() >= 7 && text.starts_with("Python ")) text.remove_prefix(7);
  auto dot = text.find('.');
  auto major = whole_number<std::uint32_t>(text.substr(0, dot), LeadingPlus::allowed);
  if (!major || dot == std::string_view::npos) return false;
  std::string_view second = text.substr(dot + 1);
  second = second.substr(0, second.find('.'));
  std::size_t digits = 0;
  while (digits < second.size() && second[digits] >= '0' && second[digits] <= '9') ++digits;
  auto minor = whole_number<std::uint32_t>(second.substr(0, digits));
  if (!minor) return false;
  return *major > 3 || (*major == 3 && *minor >= 9);
}

bool check_python_version(const fs::path& interpreter) {
  auto run = run_captured(interpreter, {"--version"}, kProbeLimit);
  if (!run) return false;
  const std::string& raw = !run->out.empty() ? run->out : run->err;
  // Invalid UTF-8 cannot make "Python " or digits appear, so the bytes are read as they are.
  return is_supported_version(trim(raw));
}

std::optional<fs::path> find_interpreter(const EngineSite& site) {
  if (site.virtual_env) {
    fs::path candidate = fs::path(*site.virtual_env) / "bin" / "python";
    if (is_file(candidate) && check_python_version(candidate)) return candidate;
  }
  if (site.path) {
    // Only the first file of each name is examined.
    for (std::string_view name : {"python3", "python"}) {
      auto found = first_on_path(*site.path, name);
      if (found && check_python_version(*found)) return found;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> find_script(const EngineSite& site) {
  const fs::path script = fs::path("digital-human") / "server.py";
  struct Candidate {
    fs::path path;
    std::optional<fs::path> found_in;  // for a folder others may share: where it was looked for
  };
  std::vector<Candidate> candidates;
  if (site.resource_dir) candidates.push_back({*site.resource_dir / script, std::nullopt});
  candidates.push_back({site.source_dir / script, std::nullopt});
  if (const auto& cwd = site.working_dir) {
    if (cwd->has_parent_path() && cwd->parent_path() != *cwd)
      candidates.push_back({cwd->parent_path() / script, cwd->parent_path()});
    candidates.push_back({*cwd / script, *cwd});
  }
  for (const auto& c : candidates) {
    if (!is_file(c.path)) continue;
    if (c.found_in) {
      if (auto why = untrusted_because(c.path, *c.found_in)) {
        diagnostic("未使用 " + c.path.string() + "：" + *why);
        continue;
      }
    }
    return c.path;
  }
  return std::nullopt;
}

Outcome start_engine(DigitalHumanService& service, const EngineSite& site, const Clock& clock) {
  return service.locked([&](DigitalHumanService::State& s) -> Outcome {
    const bool alive = is_port_alive(s.port);
    if (s.child && alive) return Json(nullptr);
    if (alive) {
      s.base_url = engine_base_url(s.port);  // an engine started by somebody else
      return Json(nullptr);
    }
    if (!is_port_bindable(s.port))
      return fail("端口 " + std::to_string(s.port) + " 已被其他程序占用且无法连通，请释放该端口后重试");
    auto interpreter = find_interpreter(site);
    if (!interpreter) return fail("未找到可用的 Python（要求版本 >= 3.9），请安装 Python 并加入 PATH");
    auto script = find_script(site);
    if (!script) return fail("未找到 digital-human/server.py 脚本，请确认数字人引擎已正确安装");
    auto log = TRY(open_log(site));

    // A held engine that stopped answering is ended before it is replaced.
    s.end_engine();
    auto child = spawn_child({interpreter->string(),
                              {script->string(), "--port", std::to_string(s.port)},
                              environment_with({"PYTHONUNBUFFERED=1", "PYTHONIOENCODING=utf-8"}),
                              -1,
                              log.out.get(),
                              log.err.get(),
                              true});
    if (!child)
      return fail("启动 Python 服务失败（" + interpreter->string() + " " + script->string() + "）: " + child.error());
    log.out = UniqueFd();
    log.err = UniqueFd();
    const pid_t pid = child->pid();
    const std::uint64_t run = s.hold(std::move(*child));
    s.base_url = engine_base_url(s.port);
    diagnostic("Python 服务已启动，等待就绪: " + interpreter->string() + " " + script->string() +
               " (pid=" + std::to_string(pid) + ")");

    const auto deadline = clock.now() + kReadyLimit;
    for (;;) {
      std::this_thread::sleep_for(kReadyPause);
      if (is_port_alive(s.port)) {
        diagnostic("Python 服务已就绪: " + s.base_url);
        service.watch_engine(pid, run);
        return Json(nullptr);
      }
      // An engine that ended will never answer: no reason to wait out the deadline.
      if (s.child->try_reap()) {
        const auto status = s.child->wait_status();
        s.end_engine();
        const std::string tail = log_tail(log);
        return fail("数字人引擎启动失败：Python 服务已退出（" + (status ? describe_exit(*status) : "状态未知") + "）" +
                    (tail.empty() ? "，日志中没有输出" : "，日志末尾：\n" + tail));
      }
      if (clock.now() >= deadline) break;
    }
    s.end_engine();
    return fail("数字人引擎启动超时（30 秒内未就绪），请检查 Python 环境与依赖是否安装完整");
  });
}

Outcome stop_engine(DigitalHumanService& service) {
  return service.locked([](DigitalHumanService::State& s) -> Outcome {
    s.end_engine("正在停止 Python 服务");
    return Json(nullptr);
  });
}

namespace {

struct HealthResponse {
  std::optional<std::string> status;
  std::optional<bool> ok;
  static Result<HealthResponse> from_json(const Json& v) {
    HealthResponse r;
    RecordReader reader(v, "HealthResponse");
    reader.optional("status", r.status).optional("ok", r.ok);
    TRY(reader.finish());
    return r;
  }
};

}  // namespace

Outcome health_check(DigitalHumanService& service) {
  auto endpoint = TRY(engine_endpoint(service, std::nullopt));
  auto reply = request_record<HealthResponse>(endpoint, Method::get, "/health", std::nullopt, kHealthTimeout);
  if (!reply) return Json(false);
  return Json(reply->ok ? *reply->ok : reply->status == "ok");
}

}  // namespace pelkin::digital_human
