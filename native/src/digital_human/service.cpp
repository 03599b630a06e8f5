#include "service.h"

#include "lib/fatal.h"
#include "lib/shutdown.h"

namespace pelkin::digital_human {

std::string engine_base_url(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

std::shared_ptr<const HttpClient> make_engine_client() {
  using std::chrono::seconds;
  return std::make_shared<const HttpClient>(HttpClient::Settings{seconds(10), seconds(3600)});
}

void diagnostic(std::string_view text) { write_report("[Pelkin][数字人] " + std::string(text)); }

DigitalHumanService::DigitalHumanService(std::uint16_t port, std::shared_ptr<const HttpClient> client)
    : base_url(engine_base_url(port)), client(std::move(client)), port(port) {}

DigitalHumanService::~DigitalHumanService() {
  std::optional<ChildProcess> held = std::move(child);
  child.reset();
  if (held) {
    diagnostic("服务实例销毁，终止 Python 子进程 (pid=" + std::to_string(held->pid()) + ")");
    held->kill_and_reap();
  }
}

void EngineService::end_engine_at_exit(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_, patience);
  if (!lock.owns_lock()) return;
  if (service_.child) service_.child->kill_and_reap();
  service_.child.reset();
}

Result<EngineEndpoint> engine_endpoint(EngineService& service, std::optional<std::string_view> not_running) {
  return service.locked([&](DigitalHumanService& s) -> Result<EngineEndpoint> {
    if (not_running && !s.child) return fail(std::string(*not_running));
    return s.endpoint();
  });
}

void register_engine_service(App& app) {
  auto state = std::make_shared<EngineService>();
  app.states.manage(state);
  on_shutdown([state] { state->end_engine_at_exit(std::chrono::seconds(2)); });
}

}  // namespace pelkin::digital_human
