#pragma once
// One talking-avatar video made by the local engine: submitted, then followed
// until it is done, with `dh-progress` events on the way.
#include <cstdint>
#include <optional>
#include <string>

#include "lib/app.h"
#include "lib/reply.h"
#include "service.h"

namespace pelkin::digital_human {

struct DigitalHumanRequest {
  std::string avatar_path, model_type, audio_source;
  std::optional<std::string> tts_text, tts_voice, audio_path, output_resolution;
  std::optional<std::uint32_t> fps;
  static Result<DigitalHumanRequest> from_json(const Json& value);
  Json to_json() const;  // all eight keys, null where absent
};

// Answers `reply` with the finished video's record, or the job's error text.
void generate(App& app, DigitalHumanService& service, DigitalHumanRequest request, Reply reply);

}  // namespace pelkin::digital_human
