/*
 * Writes bytes to file descriptors until every byte is taken. write_fd retries after EINTR and
 * after short writes. Stdout collects small writes in one buffer of CAPACITY bytes and hands them
 * to flush when the next write would overflow it, or when it is destroyed unless abandoned.
 */
#include "vemra/io.hpp"

#include <unistd.h>
#include <cerrno>

namespace vemra::io {

using error::Error;
using error::IoError;

Status write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::bare(IoError::from_errno(errno));
    }
    // A write that takes zero bytes would repeat forever, so it ends the loop as an error.
    if (n == 0) return Error::bare(IoError::text("failed to write whole buffer"));
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Stdout::Stdout(int fd) : fd_(fd) { buf_.reserve(CAPACITY); }

Stdout::~Stdout() {
  if (!abandoned_) (void)flush();
}

Status Stdout::write(std::string_view bytes) {
  if (buf_.size() + bytes.size() <= CAPACITY) {
    buf_.append(bytes);
    return {};
  }
  if (Status s = flush(); !s.ok()) return s;
  // Once the buffer is empty, a write of at least CAPACITY bytes goes straight to the descriptor
  // and keeps its order after the flushed bytes; for example, 10000 bytes skip the buffer.
  if (bytes.size() >= CAPACITY) return write_fd(fd_, bytes);
  buf_.append(bytes);
  return {};
}

Status Stdout::flush() {
  std::string_view rest = buf_;
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      IoError e = n < 0 ? IoError::from_errno(errno) : IoError::text("failed to write whole buffer");
      // Only the bytes already written are dropped, so a later flush starts again at the first
      // unwritten byte.
      buf_.erase(0, buf_.size() - rest.size());
      return Error::bare(std::move(e));
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  buf_.clear();
  return {};
}

}  // namespace vemra::io
