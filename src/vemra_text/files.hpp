// Reading files and standard input whole, as UTF-8 text or as the bytes of a
// source file, writing a file back in place, and lexical path cleaning.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
  std::string message;
  // The file was read, but its bytes are refused: `message` says which byte
  // and where.
  bool bytes = false;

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

// What a read makes of bytes that are not UTF-8.
enum class Bytes : uint8_t {
  // Refused: filelists, the configuration.
  Utf8,
  // Kept: a source file may hold such bytes in its comments and strings,
  // which only its tokens tell; vemra_preproc::session::refused judges them.
  Any,
};

// Reads a file whole. Refuses directories and devices (reading them could
// block or never end), pipes unless accepted, texts of 4 GiB or more
// (offsets are 32-bit) and, unless `bytes` keeps them, text that is not
// valid UTF-8.
Read<std::string> read_text(const std::string& path, Accept accept = Accept::Files, Bytes bytes = Bytes::Utf8);

// Reads standard input to its end, with the limits of `read_text`: under
// 4 GiB, valid UTF-8 unless `bytes` keeps what is not.
Read<std::string> read_stdin(Bytes bytes = Bytes::Utf8);

// The refusal of a source text for the byte at `offset`, which is not UTF-8
// and lies outside every comment and string: "byte 0xA9 at line 3, column
// 12 is not UTF-8, and lies outside any comment or string".
ReadFailure stray_byte(const text::Text& text, uint32_t offset);

// Why a file could not be written back: an operating-system error number
// with what was being done (`message`, may be empty), or (when `os_error` is
// 0) a message of our own.
struct WriteFailure {
  int os_error = 0;
  std::string message;

  // "{message}: {system message} (os error {n})", without "{message}: " when
  // it is empty; or the message of our own.
  std::string text() const;
};

// Replaces the whole contents of the file at `path` (of the file a symbolic
// link points to) with `text`, keeping its mode, owner and group; nothing is
// returned on success. On failure the file holds what it held.
//
// Refused, the file untouched: what is not a regular file; a file the
// process may not write (`access` with W_OK on the effective ids: no write
// permission, a read-only file system); and a file whose mode grants no one
// write permission, also for the superuser, whom permission bits do not
// stop but who should not rewrite a file its owner marked read-only.
//
// The new text goes into a temporary file beside it (see `Temporary`),
// which is then given the file's owner, group and mode and renamed over it:
// a reader sees the old text or the new, never a mix, and a process killed
// at any point leaves one whole file. Three kinds of file are instead
// written through, so that they stay one file with their owner: a file with
// several hard links (every name sees the new text, as with an editor), a
// file whose owner or group the process cannot give a new file (one it may
// write but does not own), and a file in a folder where the process may not
// make a file (its temporary file then goes to the system's temporary
// folder; when it cannot go there either, the file is refused). For those
// the complete new text is first written to the temporary file (a full disk
// then fails before the file is touched; space for the file is reserved
// where the file system can), then over the file with SIGINT, SIGTERM and
// SIGHUP held off until it is done. Should that write fail part-way, the
// temporary file is kept and named in the failure.
[[nodiscard]] std::optional<WriteFailure> write_back(const std::string& path, std::string_view text);

// A file being made beside another: "NAME.XXXXXX.vemra-tmp" in the folder of
// the file NAME, so that a user who finds one knows what it is and may
// remove it. Created empty with mode 0600. Removed when the object goes,
// unless renamed or kept, and also when SIGINT, SIGTERM or SIGHUP ends the
// process first: the first Temporary installs handlers for those signals
// that remove every live one, then end the process by the same signal. A
// signal the process ignores stays ignored; only SIGKILL (or a crash) can
// leave one behind.
class Temporary {
 public:
  static std::variant<Temporary, WriteFailure> beside(const std::string& target);
  Temporary(Temporary&& other) noexcept;
  Temporary& operator=(Temporary&&) = delete;
  Temporary(const Temporary&) = delete;
  ~Temporary();

  int fd() const { return fd_; }
  const std::string& path() const;
  // Writes all of `text` at the end; errno on failure, else 0.
  int write(std::string_view text);
  // Closes it and renames it over `target`; errno on failure (it is then
  // removed), else 0.
  int rename_over(const std::string& target);
  // Leaves it on disk when the object goes: it holds what a failure report
  // names.
  void keep();

 private:
  struct Name;
  Temporary(int fd, std::unique_ptr<Name> name);
  void drop();
  int fd_ = -1;
  std::unique_ptr<Name> path_;
};

// Where include files come from; the one interface with dynamic dispatch, so
// tests can serve files from memory.
class Reader {
 public:
  virtual ~Reader() = default;
  // The file's whole text, or why it cannot be read. Bytes that are not
  // UTF-8 are the includer's to judge (vemra_preproc::session::Checked).
  virtual Read<std::string> read(const std::string& path) const = 0;
  // The same text with its line index, held in common: a reader that keeps
  // what it reads for the whole run gives every includer one text rather
  // than a copy each. By default, `read`'s text made into one.
  virtual Read<std::shared_ptr<const text::Text>> read_shared(const std::string& path) const;
};

// The reader over the file system: `read_text`, keeping every byte.
class Disk final : public Reader {
 public:
  Read<std::string> read(const std::string& path) const override;
};

// Lexical cleaning: drops "." and empty components, folds "name/.." pairs,
// keeps leading ".." of relative paths, drops ".." right after the root.
// Never touches the file system; a path that cleans to nothing is "".
std::string clean(std::string_view path);

}  // namespace vemra_text::files
