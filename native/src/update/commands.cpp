#include "commands.h"

#include <atomic>

#include "check.h"
#include "lib/typed_command.h"
#include "restart.h"
#include "staging.h"
#include "update_lock.h"

namespace pelkin::update {

namespace {

struct Updater {
  UpdaterConfig config;
  UpdateTarget target;
  HttpClient client;
};

Result<std::unique_ptr<Updater>> make_updater(const UpdateSite& site) {
  auto config = TRY(read_updater_config(site.settings));
  return std::unique_ptr<Updater>(
      new Updater{std::move(config), this_build(site.current_version), make_update_client()});
}

// One install at a time: a second one would race the first over the same folder.
std::atomic<bool> installing{false};

struct InstallClaim {
  bool held = !installing.exchange(true);
  ~InstallClaim() {
    if (held) installing = false;
  }
};

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// What the restart that started this program handed over, until it has come up.
Handover handover;
std::atomic<bool> come_up{false};

// The staging folder with the package is gone again before the restart.
Result<Swapped> download_and_install(const Release& release, const Updater& updater, const UpdateSite& site) {
  auto staging = TRY(stage_for(site.install));
  TRY(download_release(release, updater.config, updater.target, updater.client, staging.package()));
  return install_package(staging, release.signature, site.install, site.pkexec);
}

Outcome check_command(App& app) { return check_for_updates(running_site(app)); }
Outcome install_command(App& app) { return install_update(running_site(app)); }

WorkerPool& update_lane(App& app) { return app.states.get<UpdateWorkers>().lane(); }

}  // namespace

UpdateSite running_site(App& app) {
  const auto& config = app.context.config;
  auto settings = config.plugins.contains("updater") ? config.plugins["updater"] : Json::object();
  return {settings, config.version, running_install_folder(), [&app](const Swapped& swapped) {
            // On the main thread, so the toolkit starts nothing new while the children end.
            Error restarted;
            app.shell.run_on_main([&] { restarted = restart_into(swapped); });
            return restarted;
          }};
}

Outcome check_for_updates(const UpdateSite& site) {
  auto updater = TRY(make_updater(site));
  auto release = check_release(updater->config, updater->target, updater->client);
  if (!release) return fail("检查更新失败: " + release.error());
  // Keys in alphabetical order, written compactly.
  Json info = Json::object();
  info["available"] = release->has_value();
  if (*release) {
    info["body"] = optional_text((*release)->notes);
    info["current_version"] = site.current_version;
    info["date"] = optional_text((*release)->date);
    info["version"] = (*release)->version;
  } else {
    info["current_version"] = site.current_version;
  }
  return Json(to_text(info));
}

Outcome install_update(const UpdateSite& site) {
  InstallClaim claim;
  if (!claim.held) return fail("an update is already being installed");
  auto updater = TRY(make_updater(site));
  const auto& [config, target, client] = *updater;
  auto release = TRY(check_release(config, target, client));
  if (!release) return Json(nullptr);
  auto swapped = TRY(download_and_install(*release, *updater, site));
  return site.restart(swapped);
}

void register_update_workers(App& app) { app.states.manage(std::make_shared<UpdateWorkers>()); }

std::vector<Command> commands() {
  return {
      on_lane(command("check_for_updates", RunOn::task, &check_command), update_lane),
      on_lane(command("install_update", RunOn::task, &install_command), update_lane),
  };
}

void receive_restart() { handover = take_handover(); }

void finish_restart(App& app) {
  // Settled before any page call is answered: an instance that leaves the
  // folder to an update under way has done with it by then.
  const auto install = running_install_folder();
  auto lock = lock_for_clean_up(install, handover.lock);
  if (!lock) return;
  app.runtime.spawn([install, keep = handover.replaced, lock] { remove_leftovers(install, keep); });
}

bool has_come_up() { return come_up.load(std::memory_order_relaxed); }

void came_up(App& app) {
  if (come_up.exchange(true)) return;
  tell_watcher(handover.watch);
  if (!handover.replaced && !handover.lock) return;
  // The lock goes once both this and the clean-up at start are done.
  app.runtime.spawn([replaced = handover.replaced, lock = std::move(handover.lock)] {
    if (replaced) remove_replaced_install(*replaced, running_install_folder());
  });
}

}  // namespace pelkin::update
