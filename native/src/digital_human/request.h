#pragma once
// The shared engine request: one method and path under the endpoint's base
// URL, an optional JSON body, and the reply as JSON or as a record. Each of
// the three failure texts names the phase that failed.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "lib/http_client.h"
#include "lib/json_decode.h"
#include "service.h"

namespace pelkin::digital_human {

enum class Method { get, post };

// Bounds of one engine request in place of the client's whole-request 3600 s:
// a look-up answers within seconds; only the work itself (speech, script
// optimisation, a generation or download that answers when done) keeps it.
inline constexpr std::chrono::milliseconds kHealthTimeout{3'000};
inline constexpr std::chrono::milliseconds kQueryTimeout{30'000};

// The engine's records are small; a reply body past this is refused rather
// than held, whatever answers on the engine's port.
inline constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;

// The decoding failure of a reply from `url`.
Error decoding_failure(const std::string& url, const std::string& cause);

// `timeout` bounds this one request in place of the client's whole-request time-out.
Outcome request_json(const EngineEndpoint& endpoint, Method method, const std::string& path,
                     const std::optional<Json>& body = std::nullopt,
                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// A reply from `url` read as the record T.
template <class T>
Result<T> read_record(const std::string& url, const Json& value) {
  auto record = T::from_json(value);
  if (!record) return decoding_failure(url, record.error());
  return record;
}

// The typed form: T::from_json reads the reply.
template <class T>
Result<T> request_record(const EngineEndpoint& endpoint, Method method, const std::string& path,
                         const std::optional<Json>& body = std::nullopt,
                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
  auto value = TRY(request_json(endpoint, method, path, body, timeout));
  return read_record<T>(endpoint.base_url + path, value);
}

// One status request of a job's poller (GET within the poll time-out). `past_bounds` is set when the
// engine answered but the reply is past the program's bounds (longer than kMaxReplyBytes, nested
// deeper than kMaxJsonDepth): asking again brings the same, so the job ends with the text rather
// than asking until its deadline. Any other failure leaves the poller to ask again.
template <class T>
struct Polled {
  Result<T> value;
  bool past_bounds;
};

Polled<Json> poll_json(const EngineEndpoint& endpoint, const std::string& path);

template <class T>
Polled<T> poll_record(const EngineEndpoint& endpoint, const std::string& path) {
  auto polled = poll_json(endpoint, path);
  if (!polled.value) return {std::move(polled.value).take_error(), polled.past_bounds};
  return {read_record<T>(endpoint.base_url + path, *polled.value), false};
}

}  // namespace pelkin::digital_human
