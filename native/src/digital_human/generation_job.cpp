/*
 * Submits one video request to the local engine and answers the reply when the job ends. If the
 * submission itself fails, or its reply carries an error, a finished video or no task id, generate
 * answers at once; otherwise it hands a shared Job to start_polling, which calls ask() until it
 * returns true, the deadline passes or the engine is gone. Submission and status replies are read
 * through the same GenerationFields, so both can end in Job::finish.
 */
#include "generation_job.h"

#include "base/ascii.h"
#include "polling.h"
#include "progress_text.h"
#include "request.h"

namespace pelkin::digital_human {

namespace {

// The timeout text in generate spells out 3600 as well, so the two must change together.
constexpr std::chrono::seconds kGenerateLimit{3600};

// The keys that the submission reply and each status reply have in common.
struct GenerationFields {
  std::optional<std::string> status, message, error, video_path;
  std::optional<double> duration;
  std::optional<std::string> resolution, model_used;
  std::optional<double> processing_time;

  // Leaves finish() to the caller, which first reads its own extra key (task_id or progress) from
  // the same reader.
  void read(RecordReader& r) {
    r.optional("status", status).optional("message", message).optional("error", error);
    r.optional("video_path", video_path).optional("duration", duration).optional("resolution", resolution);
    r.optional("model_used", model_used).optional("processing_time", processing_time);
  }
};

struct GenerateResponse {
  GenerationFields fields;
  std::optional<std::string> task_id;
  static Result<GenerateResponse> from_json(const Json& value) {
    GenerateResponse g;
    RecordReader r(value, "GenerateResponse");
    g.fields.read(r);
    r.optional("task_id", g.task_id);
    TRY(r.finish());
    return g;
  }
};

struct GenerateStatus {
  GenerationFields fields;
  std::optional<double> progress;
  static Result<GenerateStatus> from_json(const Json& value) {
    GenerateStatus g;
    RecordReader r(value, "GenerateStatus");
    g.fields.read(r);
    r.optional("progress", g.progress);
    TRY(r.finish());
    return g;
  }
};

void emit_generate_progress(App& app, double progress, const std::string& message, const std::string& status) {
  app.shell.emit("dh-progress", Json{{"progress", progress}, {"message", message}, {"status", status}});
}

// What the job remembers of its request for the result.
struct Job {
  // Held by reference while the job is polled, long after generate has returned, so the App must
  // outlive the polling.
  App& app;
  EngineEndpoint endpoint;
  std::string task_id, model_type;
  std::optional<std::string> output_resolution;
  // Set only once polling is certain; a job that ends at submission keeps the default value and
  // never reads it.
  Clock::time_point deadline;
  Reply reply;

  // Requires f.video_path to be set; both callers check it first. Other absent fields fall back:
  // resolution to the requested one and then to an empty text, the model to the requested type,
  // the numbers to 0.
  void finish(const GenerationFields& f) const {
    app.media.allow(*f.video_path);  // the page plays it through the media address
    reply(Json{{"video_path", *f.video_path},
               {"duration", f.duration.value_or(0)},
               {"resolution", f.resolution.value_or(output_resolution.value_or(""))},
               {"model_used", f.model_used.value_or(model_type)},
               {"processing_time", f.processing_time.value_or(0)}});
  }

  // One status request; true when the job has ended.
  bool ask() const {
    auto [status, past_bounds] =
        poll_record<GenerateStatus>(endpoint, "/generate/status?task_id=" + percent_encode(task_id));
    if (!status) {
      // Only a failure past the polling bounds ends the job. Any other failed query is logged and
      // asked again after the next pause.
      if (past_bounds) {
        reply(std::move(status).take_error());
        return true;
      }
      diagnostic("查询生成状态失败（将重试）: " + status.error());
      return false;
    }
    const GenerationFields& f = status->fields;
    const double progress = status->progress.value_or(0);
    const std::string word = f.status.value_or("");
    // Sent before the status is judged, so the page also sees the last progress of a job that ends
    // here.
    emit_generate_progress(app, progress, f.message ? *f.message : percent_message("生成中... ", progress), word);
    // Only the comparison ignores case: for "Completed" the event above carries the word as the
    // engine wrote it, while "completed" is matched below.
    const std::string lower = ascii_lower(word);
    if (lower == "done" || lower == "success" || lower == "completed" || lower == "succeeded") {
      if (!f.video_path) {
        reply(fail("生成完成但未返回视频路径"));
      } else {
        finish(f);
      }
      return true;
    }
    if (lower == "failed" || lower == "error") {
      // The most specific text wins: the engine's error, then its message, then a fixed one.
      reply(fail(f.error.value_or(f.message.value_or("生成失败"))));
      return true;
    }
    // Any other word, a missing status included, counts as still running, so an unknown status is
    // polled until the deadline.
    return false;
  }
};

}  // namespace

Result<DigitalHumanRequest> DigitalHumanRequest::from_json(const Json& value) {
  DigitalHumanRequest d;
  RecordReader r(value, "DigitalHumanRequest");
  r.required("avatar_path", d.avatar_path).required("model_type", d.model_type);
  r.required("audio_source", d.audio_source).optional("tts_text", d.tts_text).optional("tts_voice", d.tts_voice);
  r.optional("audio_path", d.audio_path).optional("output_resolution", d.output_resolution).optional("fps", d.fps);
  TRY(r.finish());
  return d;
}

Json DigitalHumanRequest::to_json() const {
  auto text = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  return Json{{"avatar_path", avatar_path},
              {"model_type", model_type},
              {"audio_source", audio_source},
              {"tts_text", text(tts_text)},
              {"tts_voice", text(tts_voice)},
              {"audio_path", text(audio_path)},
              {"output_resolution", text(output_resolution)},
              {"fps", fps ? Json(*fps) : Json(nullptr)}};
}

void generate(App& app, DigitalHumanService& service, DigitalHumanRequest request, Reply reply) {
  auto endpoint = engine_endpoint(service, kNotRunning);
  if (!endpoint) return reply(std::move(endpoint).take_error());
  auto submitted = request_record<GenerateResponse>(*endpoint, Method::post, "/generate", request.to_json());
  if (!submitted) return reply(std::move(submitted).take_error());
  const GenerationFields& f = submitted->fields;
  emit_generate_progress(app, 0, f.message.value_or("已提交生成任务"), f.status.value_or("queued"));

  // The reply is copied, not moved, because the early returns below still use it. The endpoint is
  // moved, so from here on only job->endpoint is valid.
  auto job = std::make_shared<Job>(Job{app, std::move(*endpoint), submitted->task_id.value_or(""), request.model_type,
                                       request.output_resolution, Clock::time_point{}, reply});
  // Checked before the video path: a reply with both counts as failed.
  if (f.error) {
    emit_generate_progress(app, 0, *f.error, "error");
    return reply(fail(*f.error));
  }
  if (f.video_path) return job->finish(f);
  // The empty id stored in the job for a missing task_id is never polled, because this returns
  // first.
  if (!submitted->task_id) return reply(fail("生成任务未返回 task_id 或结果"));

  const Clock& clock = app.runtime.clock();
  job->deadline = clock.now() + kGenerateLimit;
  // The callbacks share ownership of the job, which keeps it alive between timers. The first
  // question waits for a pause, since the submission's own progress was reported just above.
  start_polling(std::make_shared<const Polling>(
      Polling{app.runtime, service.poll_lane(), Polling::Order::pause_then_ask, job->endpoint,
              [job, &clock] { return clock.now() >= job->deadline; }, [job] { return job->ask(); },
              [job] {
                emit_generate_progress(job->app, 0, "生成超时", "error");
                job->reply(fail("数字人生成超时（已等待 3600 秒）"));
              },
              [job] {
                emit_generate_progress(job->app, 0, std::string(kEngineGone), "error");
                job->reply(fail(std::string(kEngineGone)));
              }}));
}

}  // namespace pelkin::digital_human
