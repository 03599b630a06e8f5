/*
 * Runs a pipeline task on the engine and reports it to the page through events. pipeline_run
 * submits the task, registers a Poller and returns the engine's answer while the polling goes on
 * in the background. Each poll sends a progress event, and a completed or failed status also sends
 * the done event and ends the poller. Every event passes through the poller's PollerStop, which
 * pipeline_cancel sets by way of PipelinePolls once the engine has accepted the cancel.
 */
#include "pipeline.h"

#include <limits>
#include <utility>

#include "pipeline_polls.h"
#include "polling.h"
#include "request.h"

namespace pelkin::digital_human {

namespace {

constexpr std::chrono::seconds kPipelineLimit{3600};

struct PipelineRunResponse {
  std::string task_id, status, message;
  static Result<PipelineRunResponse> from_json(const Json& value) {
    PipelineRunResponse p;
    RecordReader r(value, "PipelineRunResponse");
    r.required("task_id", p.task_id).required("status", p.status).required("message", p.message);
    TRY(r.finish());
    return p;
  }
  Json to_json() const { return Json{{"task_id", task_id}, {"status", status}, {"message", message}}; }
};

// A missing key or a value that is not a string gives an empty text, so an odd reply cannot throw
// here.
std::string text_at(const Json& reply, const char* key) {
  auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A JSON integer within the signed 64-bit range, else 0 (fractions are not rounded).
std::int64_t progress_at(const Json& reply) {
  auto it = reply.find("global_progress");
  if (it == reply.end()) return 0;
  // Tested first because is_number_integer() is also true for unsigned values, and a large one
  // would wrap to a negative. For example 9223372036854775808, one above the limit, gives 0, as
  // does the fraction 42.5.
  if (it->is_number_unsigned())
    return it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? it->get<std::int64_t>()
                                                                                               : 0;
  return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// An absent key becomes null, so the done event has its result and error keys in either case.
Json value_at(const Json& reply, const char* key) {
  auto it = reply.find(key);
  return it == reply.end() ? Json(nullptr) : sort_keys(*it);
}

// The page plays a completed run's video through the media address.
void admit_video(App& app, const Json& reply) {
  auto result = reply.find("result");
  // The status is tested again here because a failed run also reaches this call; its video, if it
  // names one, is not admitted.
  if (text_at(reply, "status") != "completed" || result == reply.end() || !result->is_object()) return;
  if (auto video = result->find("video_path"); video != result->end() && video->is_string())
    app.media.allow(video->get<std::string>());
}

// Shared by the polling callbacks and, through a weak pointer to its stop member, by
// PipelinePolls.
struct Poller {
  App& app;
  std::string task_id;
  EngineEndpoint endpoint;
  std::string path;
  Clock::time_point deadline;
  PollerStop stop;

  // True when the poller has ended.
  bool ask() {
    // Spares a cancelled task another request. A cancel that comes during the request is caught
    // further down by unless_stopped.
    if (stop.stopped()) return true;
    auto [reply, past_bounds] = poll_json(endpoint, path);
    if (!reply) {
      if (!past_bounds) return false;  // a failed cycle reports nothing
      report_error(reply.error());
      return true;
    }
    // A reply that is not an object is treated as an empty one: the page gets an empty status with
    // progress 0 and polling goes on.
    const Json object = reply->is_object() ? *reply : Json::object();
    const std::string status = text_at(object, "status");
    const bool over = status == "completed" || status == "failed";
    // Outside the stop's lock: admitting resolves and opens the file, which a
    // hung file system can hold, and a cancel must not wait for that.
    if (over && !stop.stopped()) admit_video(app, object);
    // Both events go out under one hold of the lock, so a cancel cannot fall between the last
    // progress and the done event.
    const bool reported = stop.unless_stopped([&] {
      app.shell.emit("dh-pipeline-progress", Json{{"task_id", task_id},
                                                  {"status", status},
                                                  {"progress", progress_at(object)},
                                                  {"stage", text_at(object, "current_stage")},
                                                  {"message", text_at(object, "message")}});
      // Leaves only the lambda; unless_stopped still returns true and the poller goes on.
      if (!over) return;
      app.shell.emit("dh-pipeline-done", Json{{"task_id", task_id},
                                              {"status", status},
                                              {"result", value_at(object, "result")},
                                              {"error", value_at(object, "error")}});
    });
    // If a cancel lands while the status request is under way, nothing is emitted, reported is
    // false and the poller ends even though the status was still running.
    return over || !reported;
  }

  // Also used for timeout and engine loss, so a task cancelled in the meantime gets no late error
  // event.
  void report_error(std::string_view error) {
    stop.unless_stopped([&] { app.shell.emit("dh-pipeline-error", Json{{"task_id", task_id}, {"error", error}}); });
  }
};

}  // namespace

Result<PipelineRunRequest> PipelineRunRequest::from_json(const Json& value) {
  PipelineRunRequest p;
  RecordReader r(value, "PipelineRunRequest");
  r.required("script", p.script).required("avatar_path", p.avatar_path).optional("voice", p.voice);
  r.optional("tts_rate", p.tts_rate).optional("tts_volume", p.tts_volume).optional("tts_pitch", p.tts_pitch);
  r.optional("provider_id", p.provider_id).optional("model_name", p.model_name).optional("resolution", p.resolution);
  r.optional("enable_script_optimization", p.enable_script_optimization).optional("script_style", p.script_style);
  r.optional("llm_api_key", p.llm_api_key).optional("add_watermark", p.add_watermark);
  r.optional("add_subtitles", p.add_subtitles).optional("extra_params", p.extra_params);
  TRY(r.finish());
  return p;
}

Json PipelineRunRequest::to_json() const {
  // Generic because the optional fields hold both strings and booleans; extra_params is handled
  // apart since its keys are sorted.
  auto opt = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  return Json{{"script", script},
              {"avatar_path", avatar_path},
              {"voice", opt(voice)},
              {"tts_rate", opt(tts_rate)},
              {"tts_volume", opt(tts_volume)},
              {"tts_pitch", opt(tts_pitch)},
              {"provider_id", opt(provider_id)},
              {"model_name", opt(model_name)},
              {"resolution", opt(resolution)},
              {"enable_script_optimization", opt(enable_script_optimization)},
              {"script_style", opt(script_style)},
              {"llm_api_key", opt(llm_api_key)},
              {"add_watermark", opt(add_watermark)},
              {"add_subtitles", opt(add_subtitles)},
              {"extra_params", extra_params ? sort_keys(*extra_params) : Json(nullptr)}};
}

Outcome pipeline_run(App& app, DigitalHumanService& service, PipelinePolls& polls, const PipelineRunRequest& request) {
  // TRY returns early on failure, so a poller is started only for a task the engine has accepted.
  auto endpoint = TRY(engine_endpoint(service, kNotRunning));
  auto run = TRY(
      request_record<PipelineRunResponse>(endpoint, Method::post, "/pipeline/run", request.to_json(), kQueryTimeout));
  start_pipeline_poller(app, service, polls, endpoint, run.task_id);
  return run.to_json();
}

// The poller belongs to the engine run the task was submitted to: once that
// run is over (the engine exited or was stopped, even if another has started
// since) the page is told, or it would wait for this task for ever.
void start_pipeline_poller(App& app, DigitalHumanService& service, PipelinePolls& polls, const EngineEndpoint& endpoint,
                           std::string task_id) {
  const Clock& clock = app.runtime.clock();
  // Built in place because the mutex in PollerStop makes a Poller impossible to copy or move. The
  // arguments follow the order of its members, with stop left to its default.
  auto poller = std::make_shared<Poller>(app, task_id, endpoint, "/pipeline/status?task_id=" + percent_encode(task_id),
                                         clock.now() + kPipelineLimit);
  // The aliasing pointer refers to stop but shares the poller's count. The registry keeps it
  // weakly, so the entry expires when the last callback lets the poller go. It is added before
  // polling starts, so a cancel can find it from the first request on.
  polls.add(poller->task_id, std::shared_ptr<PollerStop>(poller, &poller->stop));
  start_polling(std::make_shared<const Polling>(
      Polling{app.runtime, service.poll_lane(), Polling::Order::ask_then_pause, endpoint,
              [poller, &clock] { return clock.now() > poller->deadline; }, [poller] { return poller->ask(); },
              [poller] { poller->report_error("管线任务超时"); }, [poller] { poller->report_error(kEngineGone); }}));
}

// The poller goes on while the engine has not taken the cancel: the task may still end.
Outcome pipeline_cancel(DigitalHumanService& service, PipelinePolls& polls, const std::string& task_id) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  // A failure returns here, before polls.stop, and leaves the pollers running.
  auto reply = TRY(request_json(endpoint, Method::post, "/pipeline/cancel?task_id=" + percent_encode(task_id),
                                std::nullopt, kQueryTimeout));
  polls.stop(task_id);
  return sort_keys(reply);
}

}  // namespace pelkin::digital_human
