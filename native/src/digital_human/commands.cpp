/*
 * Binds the `dh_` command names to their handlers and chooses the workers each runs on. Handlers
 * that may wait for the engine are wrapped in on_lane, which takes them to the service's own pool,
 * so slow engine calls do not occupy the shared workers. Two lists are built, one for the engine
 * and its queries and one for longer jobs.
 */
#include "commands.h"

#include "cloud.h"
#include "download_job.h"
#include "engine_process.h"
#include "generation_job.h"
#include "lib/typed_command.h"
#include "pipeline.h"
#include "queries.h"

namespace pelkin::digital_human {

namespace {

// Supplies what a caller does not send: the site and the clock. The site is read anew on each
// start, so it reflects the environment and working folder of that moment.
Outcome start_local_engine(App& app, DigitalHumanService& service) {
  return start_engine(service, process_site(), app.runtime.clock());
}

// Every engine wait runs on the engine's own workers; dh_stop_engine waits on
// nothing but the mutex and stays on the shared ones, so it always answers.
WorkerPool& engine_lane(App& app) { return app.states.get<DigitalHumanService>().lane(); }

}  // namespace

// The strings after a handler name its arguments in parameter order, so they must change together
// with its signature.
std::vector<Command> engine_commands() {
  return {
      on_lane(command("dh_health_check", RunOn::task, &health_check), engine_lane),
      on_lane(command("dh_start_engine", RunOn::task, &start_local_engine), engine_lane),
      command("dh_stop_engine", RunOn::task, &stop_engine),
      on_lane(command("dh_system_info", RunOn::task, &system_info), engine_lane),
      on_lane(command("dh_list_models", RunOn::task, &list_models), engine_lane),
      on_lane(command("dh_tts", RunOn::task, &tts, "text", "voice"), engine_lane),
      on_lane(command("dh_list_cloud_providers", RunOn::task, &list_cloud_providers), engine_lane),
      on_lane(command("dh_configure_cloud_provider", RunOn::task, &configure_cloud_provider, "providerId", "config"),
              engine_lane),
      on_lane(command("dh_list_cloud_models", RunOn::task, &list_cloud_models, "providerId"), engine_lane),
      on_lane(command("dh_estimate_cost", RunOn::task, &estimate_cost, "providerId", "modelName", "durationSeconds"),
              engine_lane),
      on_lane(command("dh_list_script_styles", RunOn::task, &list_script_styles), engine_lane),
      on_lane(command("dh_optimize_script", RunOn::task, &optimize_script, "text", "style", "apiKey"), engine_lane),
  };
}

// download_model is listed without RunOn::task: it returns nothing and answers later through its
// Reply.
std::vector<Command> job_commands() {
  return {
      on_lane(command("dh_generate", &generate, "request"), engine_lane),
      on_lane(command("dh_download_model", &download_model, "modelType"), engine_lane),
      on_lane(command("dh_pipeline_run", RunOn::task, &pipeline_run, "request"), engine_lane),
      on_lane(command("dh_pipeline_cancel", RunOn::task, &pipeline_cancel, "taskId"), engine_lane),
  };
}

}  // namespace pelkin::digital_human
