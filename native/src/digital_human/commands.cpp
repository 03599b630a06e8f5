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

Outcome start_local_engine(App& app, EngineService& service) {
  return start_engine(service, process_site(), app.runtime.clock());
}

}  // namespace

std::vector<Command> engine_commands() {
  return {
      command("dh_health_check", RunOn::task, &health_check),
      command("dh_start_engine", RunOn::task, &start_local_engine),
      command("dh_stop_engine", RunOn::task, &stop_engine),
      command("dh_system_info", RunOn::task, &system_info),
      command("dh_list_models", RunOn::task, &list_models),
      command("dh_tts", RunOn::task, &tts, "text", "voice"),
      command("dh_list_cloud_providers", RunOn::task, &list_cloud_providers),
      command("dh_configure_cloud_provider", RunOn::task, &configure_cloud_provider, "providerId", "config"),
      command("dh_list_cloud_models", RunOn::task, &list_cloud_models, "providerId"),
      command("dh_estimate_cost", RunOn::task, &estimate_cost, "providerId", "modelName", "durationSeconds"),
      command("dh_list_script_styles", RunOn::task, &list_script_styles),
      command("dh_optimize_script", RunOn::task, &optimize_script, "text", "style", "apiKey"),
  };
}

std::vector<Command> job_commands() {
  return {
      command("dh_generate", &generate, "request"),
      command("dh_download_model", &download_model, "modelType"),
      command("dh_pipeline_run", RunOn::task, &pipeline_run, "request"),
      command("dh_pipeline_cancel", RunOn::task, &pipeline_cancel, "taskId"),
  };
}

}  // namespace pelkin::digital_human
