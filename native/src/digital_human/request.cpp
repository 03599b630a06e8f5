#include "request.h"

#include <utility>

namespace pelkin::digital_human {

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string_view reason_phrase(long status) {
  // The registered codes and their phrases (IANA HTTP status code registry).
  static constexpr std::pair<long, std::string_view> kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, phrase] : kPhrases)
    if (code == status) return phrase;
  return "<unknown status code>";
}

Error decoding_failure(const std::string& url, const std::string& cause) {
  return fail("解析响应失败（" + url + "）: " + cause);
}

Outcome request_json(const EngineEndpoint& endpoint, Method method, const std::string& path,
                     const std::optional<Json>& body, std::optional<std::chrono::milliseconds> timeout) {
  const std::string url = endpoint.base_url + path;
  const std::string_view name = method == Method::get ? "GET" : "POST";
  std::optional<std::string> text;
  if (body) text = to_text(*body);
  HttpReply reply = endpoint.client->send(name, url, text, timeout);

  if (!reply.head_received) return fail("请求 " + url + " 失败: " + reply.error.value_or(""));
  if (reply.status < 200 || reply.status > 299) {
    // A body that broke off counts as empty.
    const std::string shown = reply.error ? std::string() : reply.body;
    return fail("服务返回错误（" + std::string(name) + " " + std::to_string(reply.status) + " " +
                std::string(reason_phrase(reply.status)) + "）: " + shown);
  }
  if (reply.error) return decoding_failure(url, *reply.error);
  auto value = parse_json(reply.body);
  if (!value) return decoding_failure(url, value.error());
  return std::move(*value);
}

}  // namespace pelkin::digital_human
