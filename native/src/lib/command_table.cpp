// The one table of the program's commands. A command is added here when it is built.
#include "../digital_human/cloud.h"
#include "../digital_human/download_job.h"
#include "../digital_human/engine_process.h"
#include "../digital_human/generation_job.h"
#include "../digital_human/pipeline.h"
#include "../digital_human/queries.h"
#include "app_commands.h"
#include "dispatcher.h"

namespace pelkin {

namespace dh = digital_human;

namespace {
dh::EngineService& engine(App& app) { return app.states.get<dh::EngineService>(); }
}  // namespace

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"app_info", RunOn::main_thread, [](App& app, const Invocation&) -> Outcome { return app_info(app); }},
      {"show_window", RunOn::main_thread, [](App& app, const Invocation&) { return show_window(app); }},
      {"hide_window", RunOn::main_thread, [](App& app, const Invocation&) { return hide_window(app); }},

      // The local generation engine and its jobs.
      {"dh_health_check", RunOn::task, [](App& app, const Invocation&) { return dh::health_check(engine(app)); }},
      {"dh_start_engine", RunOn::task,
       [](App& app, const Invocation&) {
         return dh::start_engine(engine(app), dh::process_site(), app.runtime.clock());
       }},
      {"dh_stop_engine", RunOn::task, [](App& app, const Invocation&) { return dh::stop_engine(engine(app)); }},
      {"dh_system_info", RunOn::task, [](App& app, const Invocation&) { return dh::system_info(engine(app)); }},
      {"dh_list_models", RunOn::task, [](App& app, const Invocation&) { return dh::list_models(engine(app)); }},
      {"dh_tts", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto text = call.args.text("text");
         if (!text) return std::move(text).take_error();
         auto voice = call.args.text("voice");
         if (!voice) return std::move(voice).take_error();
         return dh::tts(engine(app), *text, *voice);
       }},
      {"dh_list_cloud_providers", RunOn::task,
       [](App& app, const Invocation&) { return dh::list_cloud_providers(engine(app)); }},
      {"dh_configure_cloud_provider", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto provider = call.args.text("providerId");
         if (!provider) return std::move(provider).take_error();
         auto config = call.args.value("config");
         if (!config) return std::move(config).take_error();
         return dh::configure_cloud_provider(engine(app), *provider, *config);
       }},
      {"dh_list_cloud_models", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto provider = call.args.text("providerId");
         if (!provider) return std::move(provider).take_error();
         return dh::list_cloud_models(engine(app), *provider);
       }},
      {"dh_estimate_cost", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto provider = call.args.text("providerId");
         if (!provider) return std::move(provider).take_error();
         auto model = call.args.text("modelName");
         if (!model) return std::move(model).take_error();
         auto duration = call.args.number("durationSeconds");
         if (!duration) return std::move(duration).take_error();
         return dh::estimate_cost(engine(app), *provider, *model, *duration);
       }},
      {"dh_list_script_styles", RunOn::task,
       [](App& app, const Invocation&) { return dh::list_script_styles(engine(app)); }},
      {"dh_optimize_script", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto text = call.args.text("text");
         if (!text) return std::move(text).take_error();
         auto style = call.args.optional_text("style");
         if (!style) return std::move(style).take_error();
         auto key = call.args.text("apiKey");
         if (!key) return std::move(key).take_error();
         return dh::optimize_script(engine(app), *text, *style, *key);
       }},
      {"dh_generate", RunOn::deferred, nullptr,
       [](App& app, const Invocation& call, Reply reply) {
         auto request = call.args.record<dh::DigitalHumanRequest>("request");
         if (!request) return reply(std::move(request).take_error());
         dh::generate(app, engine(app), std::move(*request), reply);
       }},
      {"dh_download_model", RunOn::deferred, nullptr,
       [](App& app, const Invocation& call, Reply reply) {
         auto model = call.args.text("modelType");
         if (!model) return reply(std::move(model).take_error());
         dh::download_model(app, engine(app), std::move(*model), reply);
       }},
      {"dh_pipeline_run", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto request = call.args.record<dh::PipelineRunRequest>("request");
         if (!request) return std::move(request).take_error();
         return dh::pipeline_run(app, engine(app), *request);
       }},
      {"dh_pipeline_cancel", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto task = call.args.text("taskId");
         if (!task) return std::move(task).take_error();
         return dh::pipeline_cancel(engine(app), *task);
       }},
  };
  return table;
}

}  // namespace pelkin
