/*
 * Starts a model download in the engine and follows it by polling until it succeeds, fails, times
 * out or the engine goes away. download_model sends the request, announces the start and hands a
 * shared Job to the poller. Each poll emits a progress event and decides whether to go on. The
 * Reply is answered once, on whichever path ends the job.
 */
#include "download_job.h"

#include "base/ascii.h"
#include "polling.h"
#include "progress_text.h"
#include "request.h"

namespace pelkin::digital_human {

namespace {

// Two hours; the timeout message spells out 7200 as well, so both must change together.
constexpr std::chrono::seconds kDownloadLimit{7200};

struct DownloadResponse {
  std::optional<std::string> status, task_id, message;
  static Result<DownloadResponse> from_json(const Json& value) {
    DownloadResponse d;
    RecordReader r(value, "DownloadResponse");
    r.optional("status", d.status).optional("task_id", d.task_id).optional("message", d.message);
    TRY(r.finish());
    return d;
  }
};

struct DownloadStatus {
  std::optional<std::string> status;
  std::optional<double> progress;
  std::optional<std::string> message, model_type, error;
  static Result<DownloadStatus> from_json(const Json& value) {
    DownloadStatus d;
    RecordReader r(value, "DownloadStatus");
    r.optional("status", d.status).optional("progress", d.progress).optional("message", d.message);
    r.optional("model_type", d.model_type).optional("error", d.error);
    TRY(r.finish());
    return d;
  }
};

void emit_download_progress(App& app, const std::string& model_type, double progress, const std::string& message,
                            const std::string& status) {
  app.shell.emit("dh-download-progress",
                 Json{{"model_type", model_type}, {"progress", progress}, {"message", message}, {"status", status}});
}

struct Job {
  App& app;
  EngineEndpoint endpoint;
  std::string model_type;
  std::string status_path;
  Clock::time_point deadline;
  Reply reply;

  // True ends the polling, and each such path has already answered `reply`; false leaves it
  // unanswered for the next round.
  bool ask() const {
    auto [status, past_bounds] = poll_record<DownloadStatus>(endpoint, status_path);
    if (!status) {
      // A reply past its bounds ends the job at once, while other query failures are only logged
      // and retried until the deadline.
      if (past_bounds) {
        reply(std::move(status).take_error());
        return true;
      }
      diagnostic("查询下载状态失败（将重试）: " + status.error());
      return false;
    }
    const double progress = status->progress.value_or(0);
    const std::string word = status->status.value_or("");
    emit_download_progress(app, status->model_type.value_or(model_type), progress,
                           status->message ? *status->message : percent_message("下载中... ", progress), word);
    // Case is ignored, so "Completed" ends the job too. A missing or unknown word counts as still
    // running.
    const std::string lower = ascii_lower(word);
    if (lower == "done" || lower == "success" || lower == "completed" || lower == "installed") {
      reply(Json(nullptr));
      return true;
    }
    if (lower == "failed" || lower == "error") {
      // The most specific text wins: the engine's error, then its message, then a general one.
      reply(fail(status->error.value_or(status->message.value_or("模型 " + model_type + " 下载失败"))));
      return true;
    }
    return false;
  }
};

}  // namespace

void download_model(App& app, DigitalHumanService& service, std::string model_type, Reply reply) {
  auto endpoint = engine_endpoint(service, kNotRunning);
  if (!endpoint) return reply(std::move(endpoint).take_error());
  auto started =
      request_record<DownloadResponse>(*endpoint, Method::post, "/models/download", Json{{"model_type", model_type}});
  if (!started) return reply(std::move(started).take_error());
  emit_download_progress(app, model_type, 0, started->message.value_or("开始下载模型: " + model_type),
                         started->status.value_or("downloading"));

  // The task id is preferred; an engine that gave none is asked by model type.
  std::string status_path = started->task_id ? "/models/download/status?task_id=" + percent_encode(*started->task_id)
                                             : "/models/download/status?model_type=" + percent_encode(model_type);
  // The deadline callback keeps a reference to the runtime's clock, not to a local, so it stays
  // usable after this function returns.
  const Clock& clock = app.runtime.clock();
  // Shared by all the callbacks below. The endpoint is moved into it, so the poller must take
  // job->endpoint.
  auto job = std::make_shared<Job>(
      Job{app, std::move(*endpoint), model_type, std::move(status_path), clock.now() + kDownloadLimit, reply});
  // The first query comes after a pause, as the start was just announced. Both closing callbacks
  // send an "error" event before the reply, so listeners also learn that the download ended.
  start_polling(std::make_shared<const Polling>(
      Polling{app.runtime, service.poll_lane(), Polling::Order::pause_then_ask, job->endpoint,
              [job, &clock] { return clock.now() >= job->deadline; }, [job] { return job->ask(); },
              [job] {
                emit_download_progress(job->app, job->model_type, 0, "下载超时", "error");
                job->reply(fail("模型 " + job->model_type + " 下载超时（已等待 7200 秒）"));
              },
              [job] {
                emit_download_progress(job->app, job->model_type, 0, std::string(kEngineGone), "error");
                job->reply(fail(std::string(kEngineGone)));
              }}));
}

}  // namespace pelkin::digital_human
