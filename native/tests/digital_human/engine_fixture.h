#pragma once
// The stand-in engine for tests: started by the harness or by the program
// itself, scripted and inspected through its control routes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "digital_human/engine_process.h"
#include "digital_human/request.h"
#include "digital_human/service.h"
#include "support/fake_shell.h"
#include "support/program_commands.h"

extern char** environ;

namespace pelkin::testing {

namespace fs = std::filesystem;
namespace dh = digital_human;
using namespace std::chrono_literals;

// Debian's interpreter: shims of version managers can take longer than the
// program's bound on a version probe.
inline constexpr const char* kPython = "/usr/bin/python3";

inline fs::path stand_in_script() {
  return fs::path(PELKIN_SOURCE_ROOT) / "native/tests/digital_human/fixtures/stand_in_engine.py";
}

// A loopback port that nothing listens on right now.
inline std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

struct TempDir {
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pelkin-dh-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

inline void write_file(const fs::path& p, const std::string& text,
                       fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  fs::permissions(p, perms);
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to `limit` for `done()`.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// The control routes of a stand-in engine on `port`.
class StandInControl {
 public:
  explicit StandInControl(std::uint16_t port) : endpoint_{dh::engine_base_url(port), dh::make_engine_client()} {}
  dh::EngineEndpoint endpoint() const { return endpoint_; }
  void script(const std::string& route, Json responses) {
    order("/__script", Json{{"route", route}, {"responses", std::move(responses)}});
  }
  void reset() { order("/__reset", std::nullopt); }
  Json requests() { return value("/__requests"); }
  Json stats() { return value("/__stats"); }
  Json spawn_grandchild(bool own_session = false) {
    return *dh::request_json(endpoint_, dh::Method::post, "/__spawn", Json{{"session", own_session}});
  }
  pid_t engine_pid() { return stats()["pid"].get<pid_t>(); }

 private:
  // A script or reset that did not take would let a test pass or fail for another reason.
  void order(const std::string& path, std::optional<Json> body) {
    auto r = dh::request_json(endpoint_, dh::Method::post, path, std::move(body));
    if (!r) throw std::runtime_error("the stand-in engine refused " + path + ": " + r.error());
  }
  Json value(const std::string& path) {
    auto v = dh::request_json(endpoint_, dh::Method::get, path);
    return v ? *v : Json();
  }
  dh::EngineEndpoint endpoint_;
};

// A stand-in engine started by the test harness on a port of its own.
struct StandInChild {
  StandInChild() {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = stand_in_script().string();
    const char* argv[] = {kPython, script.c_str(), "--port", "0", nullptr};
    if (::posix_spawn(&pid, kPython, &actions, nullptr, const_cast<char**>(argv), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1) {
      char buf[256];
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    auto colon = line.rfind(':');
    if (colon == std::string::npos) std::abort();
    port = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
  }
  ~StandInChild() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  std::uint16_t port = 0;
};

class StandInProcess : private StandInChild, public StandInControl {
 public:
  StandInProcess() : StandInChild(), StandInControl(StandInChild::port) {}
  std::uint16_t port() const { return StandInChild::port; }
};

// A site where the program finds the stand-in as its engine script.
inline dh::EngineSite stand_in_site(const fs::path& root) {
  dh::EngineSite site;
  site.resource_dir = root / "app";
  site.source_dir = root / "src";
  site.working_dir = root / "cwd";
  site.home = root / "home";
  site.path = fs::path(kPython).parent_path().string();
  fs::create_directories(*site.working_dir);
  fs::create_directories(*site.home);
  fs::create_directories(*site.resource_dir / "digital-human");
  fs::copy_file(stand_in_script(), *site.resource_dir / "digital-human/server.py",
                fs::copy_options::overwrite_existing);
  return site;
}

// The stand-in engine started by the program and held as its child.
struct HeldEngine {
  HeldEngine() : port(free_port()), service(std::make_shared<dh::DigitalHumanService>(port)), control(port) {
    auto started = dh::start_engine(*service, stand_in_site(dir.path), clock);
    if (!started) throw std::runtime_error(started.error());
  }
  TempDir dir;
  SteadyClock clock;
  std::uint16_t port;
  std::shared_ptr<dh::DigitalHumanService> service;
  StandInControl control;
};

// A suite that shares one held engine; each test starts on the reset stand-in.
class HeldEngineSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { held_ = new HeldEngine(); }
  static void TearDownTestSuite() { delete held_; }
  // Clears the stand-in's scripts and requests and hands the held service to `t`.
  void use_engine(TestApp& t) {
    held_->control.reset();
    dh::register_engine_state(t.app, held_->service);
  }
  void script(const std::string& route, const char* responses) { held_->control.script(route, Json::parse(responses)); }
  Json requests() const { return held_->control.requests(); }

  static inline HeldEngine* held_ = nullptr;
};

// Calls a command through the dispatcher and waits (bounded) for its answer.
inline Outcome call(TestApp& t, const std::string& name, Json args = Json::object(),
                    std::chrono::milliseconds limit = 30s) {
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  Reply reply([answer](Outcome o) { answer->set_value(std::move(o)); });
  if (!dispatch(testing::program_commands(), t.app, Invocation{name, CommandArgs(name, std::move(args)), "main"},
                reply))
    return fail("<not found>");
  if (future.wait_for(limit) != std::future_status::ready) return fail("<no answer>");
  return future.get();
}

// The same, for a call whose answer is awaited while the test drives the clock.
inline std::future<Outcome> call_async(TestApp& t, const std::string& name, Json args) {
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  Reply reply([answer](Outcome o) { answer->set_value(std::move(o)); });
  if (!dispatch(testing::program_commands(), t.app, Invocation{name, CommandArgs(name, std::move(args)), "main"},
                reply))
    answer->set_value(fail("<not found>"));
  return future;
}

// Moves a manual clock on a second at a time until `future` is ready (bounded in real time).
inline bool drive(TestApp& t, ManualClock& clock, std::future<Outcome>& future, std::chrono::milliseconds step = 1s,
                  std::chrono::milliseconds limit = 20s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (future.wait_for(20ms) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() > end) return false;
    clock.advance(step);
    t.runtime.clock_moved();
  }
  return true;
}

inline std::vector<EmittedEvent> events_named(const FakeShell& shell, const std::string& name) {
  std::vector<EmittedEvent> out;
  for (auto& e : shell.events())
    if (e.event == name) out.push_back(e);
  return out;
}

}  // namespace pelkin::testing
