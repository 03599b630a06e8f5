/*
 * Reads facts about the engine and requests speech from it, over its local HTTP interface. Each
 * command first copies an endpoint under the service mutex, refusing when no engine is held, and
 * then sends its request without the lock. Replies pass through a from_json reader before anything
 * is returned, so a malformed reply becomes a decoding error rather than a half-filled record.
 */
#include "queries.h"

#include "records.h"
#include "request.h"

namespace pelkin::digital_human {

Result<ModelInfo> ModelInfo::from_json(const Json& value) {
  ModelInfo m;
  RecordReader r(value, "ModelInfo");
  r.required("id", m.id).required("name", m.name).required("installed", m.installed);
  r.required("size", m.size).required("description", m.description);
  TRY(r.finish());
  return m;
}

Json ModelInfo::to_json() const {
  return Json{{"id", id}, {"name", name}, {"installed", installed}, {"size", size}, {"description", description}};
}

Result<SystemInfo> SystemInfo::from_json(const Json& value) {
  SystemInfo i;
  RecordReader r(value, "SystemInfo");
  r.required("gpu_available", i.gpu_available).required("gpu_name", i.gpu_name);
  r.required("vram_total", i.vram_total).required("vram_free", i.vram_free);
  r.required("cuda_version", i.cuda_version).required("ffmpeg_available", i.ffmpeg_available);
  r.required("python_version", i.python_version);
  TRY(r.finish());
  return i;
}

Json SystemInfo::to_json() const {
  return Json{{"gpu_available", gpu_available},  {"gpu_name", gpu_name},         {"vram_total", vram_total},
              {"vram_free", vram_free},          {"cuda_version", cuda_version}, {"ffmpeg_available", ffmpeg_available},
              {"python_version", python_version}};
}

Result<TtsResponse> TtsResponse::from_json(const Json& value) {
  TtsResponse t;
  RecordReader r(value, "TtsResponse");
  r.optional("audio_path", t.audio_path).optional("path", t.path).optional("url", t.url);
  TRY(r.finish());
  return t;
}

namespace {

// request_record needs a type with a static from_json, and the reply here is a bare array, so this
// wrapper supplies one. A single bad item fails the whole list.
struct ModelList {
  std::vector<ModelInfo> models;
  static Result<ModelList> from_json(const Json& value) {
    auto models = TRY(decode_array<ModelInfo>(value));
    return ModelList{std::move(models)};
  }
};

}  // namespace

Outcome list_models(DigitalHumanService& service) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunning));
  auto list = TRY(request_record<ModelList>(endpoint, Method::get, "/models/list", std::nullopt, kQueryTimeout));
  return array_json(list.models);
}

Outcome system_info(DigitalHumanService& service) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunning));
  auto info = TRY(request_record<SystemInfo>(endpoint, Method::get, "/system/info", std::nullopt, kQueryTimeout));
  return info.to_json();
}

// Passes no time-out, unlike the look-ups above, so synthesis may take as long as the client's
// whole-request limit of 3600 s.
Outcome tts(DigitalHumanService& service, const std::string& text, const std::string& voice) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunning));
  auto reply = TRY(request_record<TtsResponse>(endpoint, Method::post, "/tts/synthesize",
                                               sort_keys(Json{{"voice", voice}, {"text", text}})));
  // The first field present wins, in this order: a reply with both path and url yields path.
  // Presence is what counts, so an empty string is also returned.
  for (const auto* found : {&reply.audio_path, &reply.path, &reply.url})
    if (*found) return Json(**found);
  return fail("TTS 合成未返回音频路径");
}

}  // namespace pelkin::digital_human
