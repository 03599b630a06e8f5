/*
 * Holds at most one local engine process and tells successive runs apart by number. hold() stores
 * the child and publishes its run, a watcher thread waits for that process to exit, and
 * end_engine() publishes 0 before killing it. Commands copy an endpoint under the mutex and use it
 * after release; the run number in that copy later shows whether their engine is gone.
 */
#include "service.h"

#include <sys/wait.h>

#include "base/fatal.h"
#include "lib/fd_io.h"
#include "lib/shutdown.h"
#include "pipeline_polls.h"

namespace pelkin::digital_human {

std::string engine_base_url(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

std::shared_ptr<const HttpClient> make_engine_client() {
  using std::chrono::seconds;
  return std::make_shared<const HttpClient>(HttpClient::Settings{seconds(10), seconds(3600)});
}

void diagnostic(std::string_view text) { write_report("[Pelkin][数字人] " + std::string(text)); }

DigitalHumanService::State::State(std::uint16_t port, std::shared_ptr<const HttpClient> client)
    : base_url(engine_base_url(port)), client(std::move(client)), port(port) {}

DigitalHumanService::State::~State() { end_engine_for_good(); }

std::uint64_t DigitalHumanService::State::hold(ChildProcess engine) {
  child.emplace(std::move(engine));
  // The increment comes first, so the first run is 1 and 0 stays free to mean that none is held.
  held_run->store(++runs_);
  return runs_;
}

void DigitalHumanService::State::end_engine(std::optional<std::string_view> why) {
  std::optional<ChildProcess> held = std::move(child);
  // Moving from an optional leaves it engaged, so without this reset the service would still count
  // an engine as running.
  child.reset();
  // Published before the kill and reap, so jobs reading the number without the lock need not wait
  // for the process to go.
  held_run->store(0);
  if (!held) return;
  if (why) diagnostic(std::string(*why) + " (pid=" + std::to_string(held->pid()) + ")");
  held->kill_and_reap();
}

void DigitalHumanService::State::end_engine_for_good() { end_engine("服务实例销毁，终止 Python 子进程"); }

void DigitalHumanService::State::forget_ended_engine() {
  if (child && child->try_reap()) {
    const auto status = child->wait_status();
    diagnostic("Python 服务已退出 (pid=" + std::to_string(child->pid()) +
               (status ? "，" + describe_exit(*status) : std::string()) + ")");
  }
  // Runs in both cases: it clears the child and run number, and gives no reason so that no second
  // message is written.
  end_engine();
}

DigitalHumanService::~DigitalHumanService() {
  {
    // The mutex must be released before the joins below, because each watcher takes it through
    // locked() as it finishes. Ending the engine first is what lets a watcher's wait return.
    std::lock_guard lock(mutex_);
    state_.end_engine_for_good();
  }
  std::lock_guard lock(watchers_mutex_);
  for (auto& w : watchers_) w.thread.join();
}

void DigitalHumanService::end_engine_at_exit(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_, patience);
  if (!lock.owns_lock()) return;
  state_.end_engine_for_good();
}

void DigitalHumanService::watch_engine(pid_t pid, std::uint64_t run) {
  std::lock_guard lock(watchers_mutex_);
  // Joins watchers that have finished, so restarts do not pile up threads. The flag is set as a
  // watcher's last step, which keeps this join short.
  std::erase_if(watchers_, [](Watcher& w) {
    if (!w.finished->load()) return false;
    w.thread.join();
    return true;
  });
  auto finished = std::make_shared<std::atomic<bool>>(false);
  watchers_.push_back({std::thread([this, pid, run, finished] {
                         // Waits for the end without reaping, so the holder's handle stays the one that reaps.
                         siginfo_t info{};
                         (void)retrying(
                             [&] { return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); });
                         (void)locked([&](State& s) -> Status {
                           // The system may reuse a process id, so the run number must match too;
                           // otherwise a late watcher could end a newer engine.
                           if (s.child && s.child->pid() == pid && s.endpoint().run == run) s.forget_ended_engine();
                           return done();
                         });
                         finished->store(true);
                       }),
                       finished});
}

Result<EngineEndpoint> engine_endpoint(DigitalHumanService& service, std::optional<std::string_view> not_running) {
  return service.locked([&](DigitalHumanService::State& s) -> Result<EngineEndpoint> {
    // With no refusal text given, the endpoint is copied even when no engine is held, and its run
    // is then 0.
    if (not_running && !s.child) return fail(std::string(*not_running));
    return s.endpoint();
  });
}

void register_engine_state(App& app, std::shared_ptr<DigitalHumanService> service) {
  app.states.manage(std::move(service));
  app.states.manage(std::make_shared<PipelinePolls>());
}

void register_engine_service(App& app) {
  auto state = std::make_shared<DigitalHumanService>();
  register_engine_state(app, state);
  on_shutdown([state] { state->end_engine_at_exit(std::chrono::seconds(2)); });
}

}  // namespace pelkin::digital_human
