// The front end's one run-error type and the result values built on it.
// Problems found in the input are diagnostics; everything that makes a run
// (or one file of it) fail is an Error, returned up to the entry point, which
// alone prints it as "vemra: {}".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "vemra_text/files.hpp"

namespace vemra::error {

// A failed operating-system operation: an error number, or (when `os` is 0)
// a text of our own.
struct IoError {
  int os = 0;
  std::string own;

  static IoError from_errno(int number) { return IoError{number, {}}; }
  static IoError text(std::string message) { return IoError{0, std::move(message)}; }
  // Why a file could not be read, as the readers of vemra_text say it.
  static IoError read(const vemra_text::files::ReadFailure& why) {
    return IoError{why.os_error, why.os_error ? std::string() : std::string(why.message)};
  }
  // Why a file could not be written back.
  static IoError write(const vemra_text::files::WriteFailure& why) {
    return why.message.empty() ? from_errno(why.os_error) : text(why.text());
  }

  // The only kind ever tested: a write to a closed pipe.
  bool broken_pipe() const;
  // "{system message} (os error {n})", or the text of our own.
  std::string to_string() const;
};

// A path as a message shows it: whole (escaped as utf8::shown does) when the
// system could open a path that long; a longer one names no file, and is
// cut as a word of the input is (utf8::shown_word).
std::string shown_path(std::string_view path);

class Error {
 public:
  struct IoAt {
    std::string path;  // raw bytes; shown with invalid UTF-8 replaced
    IoError error;
  };
  struct Message {
    std::string text;
  };
  struct Filelist {
    std::string path;
    std::string message;
    uint64_t line = 0;  // 1-based; 0 means the filelist as a whole
  };
  struct Silent {};
  struct Io {
    IoError error;
  };

  static Error io(std::string_view path, IoError e) { return Error(IoAt{std::string(path), std::move(e)}); }
  static Error message(std::string text) { return Error(Message{std::move(text)}); }
  static Error filelist(std::string_view path, std::string message, uint64_t line) {
    return Error(Filelist{std::string(path), std::move(message), line});
  }
  static Error silent() { return Error(Silent{}); }
  // A failed write of the program's own output, or a failed flush.
  static Error bare(IoError e) { return Error(Io{std::move(e)}); }

  template <class V>
  bool is() const {
    return std::holds_alternative<V>(v_);
  }
  template <class V>
  const V& as() const {
    return std::get<V>(v_);
  }

  // The text shown after "vemra: "; empty for Silent.
  std::string to_string() const;

 private:
  using Variant = std::variant<IoAt, Message, Filelist, Silent, Io>;
  // Built in place from the alternative: moving a whole variant trips a false
  // may-be-uninitialized warning in some optimised builds.
  template <class V>
  explicit Error(V v) : v_(std::in_place_type<V>, std::move(v)) {}
  Variant v_;
};

// A value or the error that stopped it. [[nodiscard]]: an error is never
// dropped by accident.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  Error& error() { return std::get<1>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : e_(std::move(e)), failed_(true) {}

  bool ok() const { return !failed_; }
  Error& error() { return e_; }
  const Error& error() const { return e_; }

 private:
  Error e_ = Error::silent();
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace vemra::error

template <>
struct fmt::formatter<vemra::error::Error> : fmt::formatter<std::string_view> {
  template <typename Ctx>
  auto format(const vemra::error::Error& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.to_string(), ctx);
  }
};
