// Reading files whole as UTF-8 text, and lexical path cleaning.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "vemra_text/text.hpp"

namespace vemra_text::files {

// Why a file could not be read: an operating-system error number, or (when
// `os_error` is 0) a message of our own.
struct ReadFailure {
  int os_error = 0;
  std::string_view message;

  // "{system message} (os error {n})", or the message of our own.
  std::string text() const;
  // Whether nothing is there to read: the path or one of its folders does
  // not exist.
  bool missing() const;
};

// What reading a file gave: a value made from its text, or why it could
// not be read. Every reader of files returns one.
template <class T>
class [[nodiscard]] Read {
 public:
  Read(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Read(ReadFailure why) : v_(std::in_place_index<1>, why) {}

  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const ReadFailure& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, ReadFailure> v_;
};

// What a read takes besides regular files.
enum class Accept : uint8_t {
  // Regular files only: what include search reads, which must never wait.
  Files,
  // Pipes and FIFOs too, read to their end: what the command line names, as
  // with `-f <(make-list)` or /dev/stdin.
  FilesAndPipes,
};

// Reads a file whole. Refuses directories and devices (reading them could
// block or never end), pipes unless accepted, texts of 4 GiB or more
// (offsets are 32-bit) and text that is not valid UTF-8.
Read<std::string> read_text(const std::string& path, Accept accept = Accept::Files);

// Where include files come from; the one interface with dynamic dispatch, so
// tests can serve files from memory.
class Reader {
 public:
  virtual ~Reader() = default;
  // The file's whole text, or why it cannot be read as UTF-8 text.
  virtual Read<std::string> read(const std::string& path) const = 0;
  // The same text with its line index, held in common: a reader that keeps
  // what it reads for the whole run gives every includer one text rather
  // than a copy each. By default, `read`'s text made into one.
  virtual Read<std::shared_ptr<const text::Text>> read_shared(const std::string& path) const;
};

// The reader over the file system: `read_text`.
class Disk final : public Reader {
 public:
  Read<std::string> read(const std::string& path) const override;
};

// Lexical cleaning: drops "." and empty components, folds "name/.." pairs,
// keeps leading ".." of relative paths, drops ".." right after the root.
// Never touches the file system; a path that cleans to nothing is "".
std::string clean(std::string_view path);

}  // namespace vemra_text::files
