#include "media_server.h"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "config/asset_store.h"
#include "gobject_ptr.h"
#include "lib/fd_io.h"
#include "lib/http_client.h"
#include "main_thread.h"

namespace pelkin {

namespace {

// A bounded range is read into memory, at most this much of it.
constexpr std::uint64_t kMaxBoundedRange = 16 * 1024 * 1024;
// A request the lane of its file system has not answered by then is answered
// with a time-out; the lane keeps its place until the file system returns.
constexpr guint kAnswerDeadlineMs = 10000;
// Requests that may wait on one lane; more are refused at once, so a lane that
// hangs gathers no endless queue.
constexpr std::size_t kLaneRequests = 16;

// Everything the answer needs, made on a worker; sent on the main thread.
struct MediaAnswer {
  int status = 404;
  std::string type = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  GObjectPtr<GInputStream> body;  // none for an empty one
  std::uint64_t length = 0;
};

MediaAnswer answer_with(int status) {
  MediaAnswer answer;
  answer.status = status;
  return answer;
}

MediaAnswer failed() { return answer_with(500); }

// Up to `length` bytes from `offset`; fewer when the file ends sooner.
GBytes* read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  std::string buffer(length, '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    ssize_t n = retrying([&] { return ::pread(fd, buffer.data() + got, buffer.size() - got, off_t(offset + got)); });
    if (n < 0) return nullptr;
    if (n == 0) break;
    got += std::size_t(n);
  }
  return g_bytes_new(buffer.data(), got);
}

MediaAnswer prepare(const MediaFiles& media, const std::string& requested, const std::string& range_header) {
  auto file = media.open(requested);
  if (!file) return {};
  MediaAnswer answer;
  answer.status = 200, answer.type = content_type_for(file->path);
  answer.headers = {{"Accept-Ranges", "bytes"}};
  const std::uint64_t size = file->size;
  auto range = parse_byte_range(range_header, size);
  if (!range) {
    answer.status = 416;
    answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return answer;
  }
  ByteRange r = range->value_or(ByteRange{0, size ? size - 1 : 0});
  if (*range && r.last + 1 < size) {
    r.last = std::min(r.last, r.first + kMaxBoundedRange - 1);
    GBytes* bytes = read_at(file->fd.get(), r.first, r.last - r.first + 1);
    if (!bytes || g_bytes_get_size(bytes) == 0) {
      if (bytes) g_bytes_unref(bytes);
      return failed();
    }
    r.last = r.first + g_bytes_get_size(bytes) - 1;
    answer.body = GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
  } else {
    // The rest of the file is read by WebKit from the very descriptor that was checked.
    if (::lseek(file->fd.get(), off_t(r.first), SEEK_SET) < 0) return failed();
    answer.body = GObjectPtr<GInputStream>(g_unix_input_stream_new(file->fd.release(), TRUE));
  }
  if (*range) {
    answer.status = 206;
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                                                     "/" + std::to_string(size));
    answer.length = r.last - r.first + 1;
  } else {
    answer.length = size;
  }
  return answer;
}

void send(WebKitURISchemeRequest* request, const MediaAnswer& answer) {
  GObjectPtr<GInputStream> body = answer.body ? answer.body : GObjectPtr<GInputStream>(g_memory_input_stream_new());
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body.get(), gint64(answer.length));
  webkit_uri_scheme_response_set_status(response, answer.status, std::string(reason_phrase(answer.status)).c_str());
  webkit_uri_scheme_response_set_content_type(response, answer.type.c_str());
  if (!answer.headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// A request on its way to an answer, on the main thread: answered once, by its
// lane or by the deadline, whichever comes first.
class PendingAnswer {
 public:
  static std::shared_ptr<PendingAnswer> start(WebKitURISchemeRequest* request) {
    auto pending = std::shared_ptr<PendingAnswer>(new PendingAnswer(request));
    // The timer holds the request too: it answers even if the lane never does.
    pending->timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, kAnswerDeadlineMs, on_deadline,
                                         new std::shared_ptr<PendingAnswer>(pending), forget);
    return pending;
  }

  void finish(const MediaAnswer& answer) {
    if (answered_) return;
    answered_ = true;
    if (timer_) g_source_remove(std::exchange(timer_, 0));
    send(request_.get(), answer);
  }

 private:
  explicit PendingAnswer(WebKitURISchemeRequest* request)
      : request_(GObjectPtr<WebKitURISchemeRequest>::ref(request)) {}

  static gboolean on_deadline(gpointer data) {
    PendingAnswer& pending = **static_cast<std::shared_ptr<PendingAnswer>*>(data);
    pending.timer_ = 0;
    pending.finish(answer_with(504));
    return G_SOURCE_REMOVE;
  }
  static void forget(gpointer data) { delete static_cast<std::shared_ptr<PendingAnswer>*>(data); }

  GObjectPtr<WebKitURISchemeRequest> request_;  // WebKit's main-thread object: used, and let go of, there only
  guint timer_ = 0;
  bool answered_ = false;
};

}  // namespace

MediaServer::Lane& MediaServer::lane_for(dev_t device) {
  auto& lane = lanes_[device];
  if (!lane) lane = std::make_unique<Lane>();
  return *lane;
}

void MediaServer::serve(WebKitURISchemeRequest* request) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  auto q = uri.find('?');
  auto requested = q == std::string_view::npos ? std::nullopt : query_value(uri.substr(q + 1), "path");
  auto admitted = requested ? media_.admitted(*requested) : std::nullopt;
  if (!admitted) return send(request, MediaAnswer{});
  Lane& lane = lane_for(admitted->device);
  if (lane.taken >= kLaneRequests) return send(request, answer_with(503));
  const char* range = nullptr;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    range = soup_message_headers_get_one(headers, "Range");
  ++lane.taken;
  lane.workers.spawn([&media = media_, &lane, pending = PendingAnswer::start(request),
                      requested = std::move(*requested), range = std::string(range ? range : "")]() mutable {
    MediaAnswer answer = prepare(media, requested, range);
    post_to_main([&lane, pending = std::move(pending), answer = std::move(answer)] {
      --lane.taken;
      pending->finish(answer);
    });
  });
}

}  // namespace pelkin
