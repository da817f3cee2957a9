// The program's output streams. Standard output is one buffered writer of
// 8 KiB for the whole run, used by the main thread alone; standard error is
// written unbuffered. Writes report failures as values (the process ignores
// SIGPIPE, so a closed pipe is an error like any other).
#pragma once

#include <string>
#include <string_view>

#include "vemra/error.hpp"
#include "vemra_pipeline/outlet.hpp"

namespace vemra::io {

using error::Status;

// Writes all of `bytes` to a file descriptor, retrying on EINTR and short
// writes. Failure is the bare I/O error (Error::Io).
Status write_fd(int fd, std::string_view bytes);

// Unbuffered write to standard error.
inline Status write_stderr(std::string_view bytes) { return write_fd(2, bytes); }

// A buffered writer over a file descriptor (standard output in the program).
class Stdout {
 public:
  static constexpr size_t CAPACITY = 8192;

  explicit Stdout(int fd = 1);
  Stdout(const Stdout&) = delete;
  Stdout& operator=(const Stdout&) = delete;
  // Writes out what the buffer still holds; a failure here is ignored.
  ~Stdout();

  Status write(std::string_view bytes);
  // Writes out the buffer (the stream beneath is the descriptor itself, so
  // nothing more is held anywhere). On failure the unwritten bytes stay.
  Status flush();
  // After a fatal error: the destructor writes nothing.
  void abandon() { abandoned_ = true; }

 private:
  int fd_;
  bool abandoned_ = false;
  std::string buf_;
};

// Where a file's normal output goes: the run's standard output (main
// thread), or a byte buffer of a pool worker, which its outlet may hand on
// to the main thread while the file is in work.
class Writer {
 public:
  explicit Writer(Stdout& out) : out_(&out) {}
  explicit Writer(std::string& buffer) : buf_(&buffer) {}
  Writer(std::string& buffer, vemra_pipeline::driver::Outlet& outlet) : buf_(&buffer), outlet_(&outlet) {}

  Status write(std::string_view bytes) {
    if (buf_) {
      buf_->append(bytes);
      // The main thread's write of this output failed: the file ends here.
      if (outlet_ && !outlet_->wrote(*buf_)) return error::Error::bare(error::IoError::text("the output is closed"));
      return {};
    }
    return out_->write(bytes);
  }
  // Writes `chunk` and empties it once it holds a buffer's worth: a dump
  // built line by line then never holds a whole file's lines at once.
  Status write_full(std::string& chunk) {
    if (chunk.size() < Stdout::CAPACITY) return {};
    Status s = write(chunk);
    chunk.clear();
    return s;
  }

 private:
  Stdout* out_ = nullptr;
  std::string* buf_ = nullptr;
  vemra_pipeline::driver::Outlet* outlet_ = nullptr;
};

}  // namespace vemra::io
