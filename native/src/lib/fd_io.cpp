/*
 * Wraps read, write and send so that interrupted calls are made again and partial writes continue
 * until all bytes are out.
 */
#include "fd_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace pelkin {

namespace {

template <class Put>
bool put_all(std::string_view bytes, Put put) {
  // A call may take fewer bytes than offered: if 4 of 10 go out, the next round offers the other
  // 6. Empty input succeeds without a call.
  while (!bytes.empty()) {
    ssize_t n = retrying([&] { return put(bytes.data(), bytes.size()); });
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string error_text(int number) {
  char buffer[256];
  return ::strerror_r(number, buffer, sizeof buffer);
}

ssize_t read_some(int fd, void* buffer, std::size_t size) {
  return retrying([&] { return ::read(fd, buffer, size); });
}

bool write_all(int fd, std::string_view bytes) {
  return put_all(bytes, [fd](const char* data, std::size_t size) { return ::write(fd, data, size); });
}

bool send_all(int fd, std::string_view bytes) {
  return put_all(bytes, [fd](const char* data, std::size_t size) { return ::send(fd, data, size, MSG_NOSIGNAL); });
}

}  // namespace pelkin
