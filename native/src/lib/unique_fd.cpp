/*
 * Hands a descriptor from one owner to the next, with -1 marking an owner that has nothing to
 * close.
 */
#include "unique_fd.h"

#include <unistd.h>

namespace pelkin {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace pelkin
