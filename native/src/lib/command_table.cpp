// The one table of the program's commands. A command is added here when it is built.
#include "../digital_human/cloud.h"
#include "../digital_human/download_job.h"
#include "../digital_human/engine_process.h"
#include "../digital_human/generation_job.h"
#include "../digital_human/pipeline.h"
#include "../digital_human/queries.h"
#include "app_commands.h"
#include "dispatcher.h"
#include "login_commands.h"
#include "ssh/commands.h"
#include "update/commands.h"

namespace pelkin {

namespace dh = digital_human;

namespace {
// Looked up by type on each call instead of being captured, because the table is static while the
// App arrives with the invocation.
dh::EngineService& engine(App& app) { return app.states.get<dh::EngineService>(); }
// The SSH handlers call this only after their arguments have decoded, so a bad call is answered
// without touching the manager.
ssh::SshManager& ssh_manager(App& app) { return app.states.get<ssh::SshManager>(); }
}  // namespace

const std::vector<Command>& command_table() {
  // Built once, on the first call, and kept until the program ends, so references to its entries
  // stay valid. An entry gives the name, where it runs and a handler that returns its outcome.
  // Deferred entries put nullptr in that handler's place and add a second one, which receives a
  // Reply.
  static const std::vector<Command> table = {
      {"app_info", RunOn::main_thread, [](App& app, const Invocation&) -> Outcome { return app_info(app); }},
      {"show_window", RunOn::main_thread, [](App& app, const Invocation&) { return show_window(app); }},
      {"hide_window", RunOn::main_thread, [](App& app, const Invocation&) { return hide_window(app); }},
      {"check_for_updates", RunOn::task,
       [](App& app, const Invocation&) { return update::check_for_updates(update::running_site(app)); }},
      {"install_update", RunOn::task,
       [](App& app, const Invocation&) { return update::install_update(update::running_site(app)); }},

      // Login hand-over and the main window's state.
      {"transition_to_main", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // The pattern for handlers with arguments: decode, return the decoding error at once, and
         // only then act. Dereferencing the result before its check would read a value that is not
         // there.
         auto payload = call.args.record<LoginPayload>("payload");
         if (!payload) return std::move(payload).take_error();
         return transition_to_main(app, *payload);
       }},
      {"is_main_window_active", RunOn::task, [](App& app, const Invocation&) { return is_main_window_active(app); }},
      {"send_native_notification", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // Arguments are checked one at a time and the first failure is returned, so a call
         // lacking both keys hears only about title.
         auto title = call.args.text("title");
         if (!title) return std::move(title).take_error();
         auto body = call.args.text("body");
         if (!body) return std::move(body).take_error();
         return send_native_notification(app, *title, *body);
       }},

      // The local generation engine and its jobs.
      {"dh_health_check", RunOn::task, [](App& app, const Invocation&) { return dh::health_check(engine(app)); }},
      {"dh_start_engine", RunOn::task,
       [](App& app, const Invocation&) {
         // Hands over the run time's clock rather than reading the system's, so that a start's
         // waiting follows the same time source as the timers and tests can move it on.
         return dh::start_engine(engine(app), dh::process_site(), app.runtime.clock());
       }},
      {"dh_stop_engine", RunOn::task, [](App& app, const Invocation&) { return dh::stop_engine(engine(app)); }},
      {"dh_system_info", RunOn::task, [](App& app, const Invocation&) { return dh::system_info(engine(app)); }},
      {"dh_list_models", RunOn::task, [](App& app, const Invocation&) { return dh::list_models(engine(app)); }},
      {"dh_tts", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // Both texts must decode before the engine is looked up. A call with only voice fails
         // with a missing-key error for text, and no request is sent.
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
         // Argument keys are matched exactly as the caller spells them, here in camel case;
         // renaming one breaks callers even though the code still compiles.
         auto provider = call.args.text("providerId");
         if (!provider) return std::move(provider).take_error();
         // Taken as raw JSON: an object, a number or null all pass, and only a missing key is
         // refused. The shape of the settings is not checked at this level.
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
         // Decoded as a double, so fractions such as 12.5 are accepted. This handler sets no
         // range, so zero and negative durations go on to the estimate as well.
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
         // Tests the outer Result only. A missing or null style is a success holding an empty
         // optional, which is passed on as such; a style of the wrong type fails here.
         if (!style) return std::move(style).take_error();
         // Required, unlike style: leaving it out or sending null is an error, while an empty
         // string passes this check.
         auto key = call.args.text("apiKey");
         if (!key) return std::move(key).take_error();
         return dh::optimize_script(engine(app), *text, *style, *key);
       }},
      {"dh_generate", RunOn::deferred, nullptr,
       [](App& app, const Invocation& call, Reply reply) {
         auto request = call.args.record<dh::DigitalHumanRequest>("request");
         // A deferred handler returns nothing, so even a decoding failure has to be sent through
         // reply; simply returning would leave the caller without an answer.
         if (!request) return reply(std::move(request).take_error());
         // The request is moved because this handler is done with it. From here on, answering is
         // up to generate, which is given the reply.
         dh::generate(app, engine(app), std::move(*request), reply);
       }},
      {"dh_download_model", RunOn::deferred, nullptr,
       [](App& app, const Invocation& call, Reply reply) {
         auto model = call.args.text("modelType");
         // As with generation, the error goes through reply, and the return keeps download_model
         // from being given a reply that was already used.
         if (!model) return reply(std::move(model).take_error());
         dh::download_model(app, engine(app), std::move(*model), reply);
       }},
      {"dh_pipeline_run", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto request = call.args.record<dh::PipelineRunRequest>("request");
         if (!request) return std::move(request).take_error();
         // Runs as a task and not as a deferred command, so the outcome returned here is the
         // answer to the call. The request is only lent, and lives until this handler returns.
         return dh::pipeline_run(app, engine(app), *request);
       }},
      {"dh_pipeline_cancel", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // The id is read as text, so a caller that sends a bare number gets an invalid-argument
         // error and nothing is cancelled.
         auto task = call.args.text("taskId");
         if (!task) return std::move(task).take_error();
         return dh::pipeline_cancel(engine(app), *task);
       }},

      // SSH host manager
      {"ssh_list_hosts", RunOn::task, [](App& app, const Invocation&) { return ssh::list_hosts(ssh_manager(app)); }},
      {"ssh_save_host", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto host = call.args.record<ssh::SshHost>("host");
         // The SSH handlers build a new error from the message where those above move the original
         // out; either way the handler stops before the manager is used.
         if (!host) return fail(host.error());
         // Moved, since the record is not needed again; the test and connect handlers below pass
         // theirs without moving.
         return ssh::save_host(ssh_manager(app), std::move(*host));
       }},
      {"ssh_delete_host", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::delete_host(ssh_manager(app), *id);
       }},
      {"ssh_test_connection", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // Takes the full host record from the call, not an id, so this handler does not depend on
         // the host having been saved.
         auto host = call.args.record<ssh::SshHost>("host");
         if (!host) return fail(host.error());
         return ssh::test_connection(ssh_manager(app), *host);
       }},
      {"ssh_connect", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         // Connecting also needs the full record, whereas disconnect, exec and system info name
         // the host by hostId alone.
         auto host = call.args.record<ssh::SshHost>("host");
         if (!host) return fail(host.error());
         return ssh::connect(ssh_manager(app), *host);
       }},
      {"ssh_disconnect", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::disconnect(ssh_manager(app), *id);
       }},
      {"ssh_exec", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         // Read after hostId, so a call missing both reports hostId. The command text is passed to
         // exec just as it was decoded.
         auto command = call.args.text("command");
         if (!command) return fail(command.error());
         return ssh::exec(ssh_manager(app), *id, *command);
       }},
      {"ssh_system_info", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::system_info(ssh_manager(app), *id);
       }},
      {"ssh_all_status", RunOn::task, [](App& app, const Invocation&) { return ssh::all_status(ssh_manager(app)); }},
  };
  // Returned by reference to the static, so callers share one table and none is copied.
  return table;
}

}  // namespace pelkin
