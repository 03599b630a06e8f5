/*
 * Declares the records decoded from engine replies and the commands that fetch them. The model and
 * system records also have to_json, because they are passed on to the caller, while the speech
 * reply is reduced to a single string.
 */
#pragma once
// What the running engine tells about itself, and speech synthesis.
#include <optional>
#include <string>

#include "service.h"

namespace pelkin::digital_human {

struct ModelInfo {
  std::string id, name;
  bool installed = false;
  std::string size, description;
  static Result<ModelInfo> from_json(const Json& value);
  Json to_json() const;
};

struct SystemInfo {
  bool gpu_available = false;
  std::string gpu_name, vram_total, vram_free, cuda_version;
  bool ffmpeg_available = false;
  std::string python_version;
  static Result<SystemInfo> from_json(const Json& value);
  Json to_json() const;
};

// Each field may be absent, so decoding succeeds even with none of them; tts() then reports the
// failure.
struct TtsResponse {
  std::optional<std::string> audio_path, path, url;
  static Result<TtsResponse> from_json(const Json& value);
};

Outcome list_models(DigitalHumanService& service);
Outcome system_info(DigitalHumanService& service);
Outcome tts(DigitalHumanService& service, const std::string& text, const std::string& voice);

}  // namespace pelkin::digital_human
