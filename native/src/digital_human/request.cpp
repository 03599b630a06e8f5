#include "request.h"

#include <limits>
#include <utility>

#include "base/utf8.h"
#include "polling.h"

namespace pelkin::digital_human {

Error decoding_failure(const std::string& url, const std::string& cause) {
  return fail("解析响应失败（" + url + "）: " + cause);
}

namespace {

// The engine's error bodies are a line or two; the pollers write the text to
// the log on every retry, so a long one is shown cut.
constexpr std::size_t kMaxErrorBodyShown = 8 * 1024;

// `body`, cut (at a character's start, should it be UTF-8) past the bound and marked so.
std::string shown_error_body(const std::string& body) {
  if (body.size() <= kMaxErrorBodyShown) return body;
  return body.substr(0, utf8_character_start(body, kMaxErrorBodyShown)) + "…（共 " + std::to_string(body.size()) +
         " 字节，已截断）";
}

Polled<Json> answer(const EngineEndpoint& endpoint, Method method, const std::string& path,
                    const std::optional<Json>& body, std::optional<std::chrono::milliseconds> timeout) {
  const std::string url = endpoint.base_url + path;
  const std::string_view name = method == Method::get ? "GET" : "POST";
  std::optional<std::string> text;
  if (body) text = to_text(*body);
  HttpReply reply = endpoint.client->send(name, url, text, timeout, {}, {.max_bytes = kMaxReplyBytes, .sink = nullptr});

  if (!reply.head_received) return {fail("请求 " + url + " 失败: " + reply.error.value_or("")), false};
  if (reply.status < 200 || reply.status > 299) {
    // A body that broke off counts as empty.
    const std::string shown = reply.error ? std::string() : shown_error_body(reply.body);
    return {fail("服务返回错误（" + std::string(name) + " " + std::to_string(reply.status) + " " +
                 std::string(reason_phrase(reply.status)) + "）: " + shown),
            false};
  }
  if (reply.too_large)
    return {decoding_failure(url, "响应超过 " + std::to_string(kMaxReplyBytes >> 20) + " MiB"), true};
  if (reply.error) return {decoding_failure(url, *reply.error), false};
  if (auto deep = check_json_depth(reply.body); !deep) return {decoding_failure(url, deep.error()), true};
  // The depth was measured just above.
  auto value = parse_json(reply.body, std::numeric_limits<std::size_t>::max());
  if (!value) return {decoding_failure(url, value.error()), false};
  return {std::move(*value), false};
}

}  // namespace

Outcome request_json(const EngineEndpoint& endpoint, Method method, const std::string& path,
                     const std::optional<Json>& body, std::optional<std::chrono::milliseconds> timeout) {
  return answer(endpoint, method, path, body, timeout).value;
}

Polled<Json> poll_json(const EngineEndpoint& endpoint, const std::string& path) {
  return answer(endpoint, Method::get, path, std::nullopt, kPollRequestTimeout);
}

}  // namespace pelkin::digital_human
