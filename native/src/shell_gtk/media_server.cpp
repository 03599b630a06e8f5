#include "media_server.h"

#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "config/asset_store.h"
#include "gobject_ptr.h"
#include "main_thread.h"

namespace pelkin {

namespace {

// A bounded range is read into memory, at most this much of it.
constexpr std::uint64_t kMaxBoundedRange = 16 * 1024 * 1024;

// Everything the answer needs, made on a worker; sent on the main thread.
struct MediaAnswer {
  int status = 404;
  const char* reason = "Not Found";
  std::string type = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers;
  GObjectPtr<GInputStream> body;  // none for an empty one
  std::uint64_t length = 0;
};

MediaAnswer failed() {
  MediaAnswer answer;
  answer.status = 500, answer.reason = "Internal Server Error";
  return answer;
}

// Up to `length` bytes from `offset`; fewer when the file ends sooner.
GBytes* read_at(int fd, std::uint64_t offset, std::uint64_t length) {
  std::string buffer(length, '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    ssize_t n = ::pread(fd, buffer.data() + got, buffer.size() - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return nullptr;
    if (n == 0) break;
    got += std::size_t(n);
  }
  return g_bytes_new(buffer.data(), got);
}

MediaAnswer prepare(const MediaFiles& media, const std::optional<std::string>& requested,
                    const std::string& range_header) {
  auto file = requested ? media.open(*requested) : Result<MediaFile>(fail("no path"));
  if (!file) return {};
  MediaAnswer answer;
  answer.status = 200, answer.reason = "OK", answer.type = content_type_for(file->path);
  answer.headers = {{"Accept-Ranges", "bytes"}};
  const std::uint64_t size = file->size;
  auto range = parse_byte_range(range_header, size);
  if (!range) {
    answer.status = 416, answer.reason = "Range Not Satisfiable";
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
    answer.status = 206, answer.reason = "Partial Content";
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
  webkit_uri_scheme_response_set_status(response, answer.status, answer.reason);
  webkit_uri_scheme_response_set_content_type(response, answer.type.c_str());
  if (!answer.headers.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void MediaServer::serve(WebKitURISchemeRequest* request) {
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  auto q = uri.find('?');
  auto requested = q == std::string_view::npos ? std::nullopt : query_value(uri.substr(q + 1), "path");
  const char* range = nullptr;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    range = soup_message_headers_get_one(headers, "Range");
  openers_.spawn([&media = media_, held = GObjectPtr<WebKitURISchemeRequest>::ref(request), requested,
                  range = std::string(range ? range : "")]() mutable {
    MediaAnswer answer = prepare(media, requested, range);
    // The request is WebKit's main-thread object: it is used, and let go of, there only.
    post_to_main([held = std::move(held), answer = std::move(answer)] { send(held.get(), answer); });
  });
}

}  // namespace pelkin
