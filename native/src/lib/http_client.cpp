/*
 * Sends blocking HTTP requests through libcurl on pooled handles. send() takes a handle with
 * checkout(), sets its options afresh, performs the transfer and gives the handle back with
 * checkin(), which clears those options. Meanwhile libcurl calls on_header and on_body, which
 * record what arrives through a Transfer on send()'s stack. The outcome is then worked out from
 * those records and libcurl's own code. The mutex covers only the idle list, so requests on
 * different threads run side by side.
 */
#include "http_client.h"

#include <curl/curl.h>

#include <utility>

namespace pelkin {

namespace {

// Handles kept for reuse; more may exist while many requests run at once.
constexpr std::size_t kIdleHandles = 64;

void init_curl_once() {
  // curl_global_init need not be thread-safe, and clients may be made on several threads;
  // call_once makes later callers wait until the first has finished.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the two callbacks share for one request; it holds bare pointers to send()'s locals and
// arguments, so it is valid only during that call.
struct Transfer {
  CURL* curl;
  HttpReply* reply;
  const BodyOptions* options;
  bool final_head = false;    // the head being read is not an interim 1xx one
  std::size_t received = 0;   // bytes of body so far
  bool body_skipped = false;  // a reply that is not 2xx, stopped at its body on purpose
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    auto sp = line.find(' ');
    // Each status line starts a new head: "HTTP/1.1 100 Continue" has '1' after the space, so the
    // blank line ending that head does not count as the answer, while the one after "HTTP/1.1 200
    // OK" does.
    t->final_head = sp != std::string_view::npos && sp + 1 < line.size() && line[sp + 1] != '1';
  } else if (t->final_head && (line == "\r\n" || line == "\n")) {
    t->reply->head_received = true;
  }
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // `received` never passes the cap, so the subtraction cannot wrap, as adding `n` might. With a
  // cap of 100 and 90 received, 10 more bytes pass and 11 are refused whole; returning 0 makes
  // libcurl end the transfer with a write error.
  if (n > t->options->max_bytes - t->received) {
    t->reply->too_large = true;
    return 0;
  }
  t->received += n;
  if (!t->options->sink) {
    t->reply->body.append(data, n);
    return n;
  }
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    // Tells send() that the write error caused by returning 0 is intended, so an unwanted body
    // leaves `error` empty and the status usable.
    t->body_skipped = true;
    return 0;
  }
  return t->options->sink({data, n}) ? n : 0;
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes above 0x7F index kHex correctly: 0xE9 gives 14 and 9, hence "%E9".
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

HttpClient::HttpClient(Settings settings) : settings_(settings) { init_curl_once(); }

HttpClient::~HttpClient() {
  for (void* h : idle_) curl_easy_cleanup(static_cast<CURL*>(h));
}

void* HttpClient::checkout() const {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      void* h = idle_.back();
      idle_.pop_back();
      return h;
    }
  }
  return curl_easy_init();
}

void HttpClient::checkin(void* handle) const {
  // Reset keeps the handle's live connections.
  curl_easy_reset(static_cast<CURL*>(handle));
  {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kIdleHandles) {
      idle_.push_back(handle);
      return;
    }
  }
  // The idle list is full, so the handle is closed along with its connections, after the lock is
  // released.
  curl_easy_cleanup(static_cast<CURL*>(handle));
}

HttpReply HttpClient::send(std::string_view method, const std::string& url, const std::optional<std::string>& json_body,
                           std::optional<std::chrono::milliseconds> timeout, std::string_view accept,
                           const BodyOptions& body) const {
  HttpReply reply;
  CURL* curl = static_cast<CURL*>(checkout());
  if (!curl) {
    reply.error = "failed to create a transfer handle";
    return reply;
  }
  Transfer transfer{curl, &reply, &body};
  char error_text[CURL_ERROR_SIZE] = {};

  curl_slist* headers = nullptr;
  // A name with nothing after the colon removes a header libcurl would add itself: here the wait
  // for "100 Continue" before a large POST, and below the form content type of a POST without
  // JSON.
  headers = curl_slist_append(headers, "Expect:");
  headers = curl_slist_append(headers, json_body ? "Content-Type: application/json" : "Content-Type:");
  if (!accept.empty()) headers = curl_slist_append(headers, ("Accept: " + std::string(accept)).c_str());

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps "/../" and "/./" in the URL as written instead of letting libcurl fold them.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  if (settings_.public_network) {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  } else {
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Matches every host, so proxies named in the environment are not used either.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.value_or(settings_.timeout).count()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // The default cap, the largest size_t, does not fit the signed curl_off_t, so no limit is set
  // for it; on_body counts the bytes in either case, including those of replies without a
  // Content-Length.
  bool capped = body.max_bytes < static_cast<std::size_t>(std::numeric_limits<curl_off_t>::max());
  // A Content-Length past the cap fails before any of the body is read.
  if (capped) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(body.max_bytes));
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy this text; `json_body` outlives the transfer, and the explicit size
    // lets it hold NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json_body ? json_body->data() : "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body ? json_body->size() : 0));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  CURLcode code = curl_easy_perform(curl);
  // A Content-Length past the cap stops the transfer inside the head, after
  // its status line: the server did answer, with too large a body.
  if (code == CURLE_FILESIZE_EXCEEDED) reply.too_large = reply.head_received = true;
  if (reply.head_received) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // Tested first, as stopping at the cap in on_body also ends in a write error, whose text would
  // hide the reason.
  if (reply.too_large)
    reply.error = "the reply is larger than " + std::to_string(body.max_bytes) + " bytes";
  else if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.body_skipped))
    reply.error = error_text[0] ? std::string(error_text) : curl_easy_strerror(code);

  // The reset in checkin() drops the handle's pointers to `headers`, `transfer` and `error_text`,
  // so it comes before the list is freed.
  checkin(curl);
  curl_slist_free_all(headers);
  return reply;
}

}  // namespace pelkin
