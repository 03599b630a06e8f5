#pragma once
// The cloud pipeline: the run command, the background poller that reports
// the run through events, and the cancel command.
#include <optional>
#include <string>

#include "lib/app.h"
#include "pipeline_polls.h"
#include "service.h"

namespace pelkin::digital_human {

struct PipelineRunRequest {
  std::string script, avatar_path;
  std::optional<std::string> voice, tts_rate, tts_volume, tts_pitch, provider_id, model_name, resolution;
  std::optional<bool> enable_script_optimization;
  std::optional<std::string> script_style, llm_api_key;
  std::optional<bool> add_watermark, add_subtitles;
  std::optional<Json> extra_params;
  static Result<PipelineRunRequest> from_json(const Json& value);
  Json to_json() const;  // all fifteen keys, null where absent
};

// Submits the run, starts its poller and answers the engine's task id, status and message.
Outcome pipeline_run(App& app, DigitalHumanService& service, PipelinePolls& polls, const PipelineRunRequest& request);

// Polls the run's status from a background chain of timers until the engine
// reports "completed" or "failed", the deadline passes, the engine run of
// `endpoint` is over, or the task is cancelled.
void start_pipeline_poller(App& app, DigitalHumanService& service, PipelinePolls& polls, const EngineEndpoint& endpoint,
                           std::string task_id);

// Asks the engine to cancel the task; once it has, the task's pollers report
// nothing more and end.
Outcome pipeline_cancel(DigitalHumanService& service, PipelinePolls& polls, const std::string& task_id);

}  // namespace pelkin::digital_human
