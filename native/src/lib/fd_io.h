#pragma once
// Reading and writing descriptors, one way for the whole program: a system
// call that a signal interrupted is made again, and a failure is told in the
// system's own words. Functions marked "after fork" allocate nothing and take
// no lock, so a child forked from a threaded process may call them.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace pelkin {

// The system's text for an error number (thread-safe, unlike strerror).
std::string error_text(int number = errno);

// Makes `call` (a system call answering -1 with errno) again while a signal
// interrupts it; its last answer. After fork.
template <class Call>
auto retrying(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// Reads once. After fork.
ssize_t read_some(int fd, void* buffer, std::size_t size);
// Writes all of `bytes`; false once the peer is gone or a write fails (errno
// tells why). After fork.
bool write_all(int fd, std::string_view bytes);
// Sends all of `bytes` to a socket without raising SIGPIPE; false once the
// peer is gone. After fork.
bool send_all(int fd, std::string_view bytes);

}  // namespace pelkin
