// Reading files whole as UTF-8 text, and lexical path cleaning.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra_text::files {

// Why a file could not be read: an operating-system error number, or (when
// `os_error` is 0) a message of our own.
struct ReadFailure {
  int os_error = 0;
  std::string_view message;

  // "{system message} (os error {n})", or the message of our own.
  std::string text() const;
};

// Reads a regular file whole. Refuses directories, devices and FIFOs (reading
// them could block or never end), files of 4 GiB or more (offsets are 32-bit)
// and text that is not valid UTF-8. Returns false and fills `why` on failure.
bool read_text(const std::string& path, std::string& out, ReadFailure& why);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool valid_utf8(std::string_view bytes);

// Where include files come from; the one interface with dynamic dispatch, so
// tests can serve files from memory.
class Reader {
 public:
  virtual ~Reader() = default;
  // The file's whole text, or nothing when it cannot be read as UTF-8 text.
  virtual std::optional<std::string> read(const std::string& path) const = 0;
};

// The reader over the file system; reasons for failure are dropped.
class Disk final : public Reader {
 public:
  std::optional<std::string> read(const std::string& path) const override;
};

// Lexical cleaning: drops "." and empty components, folds "name/.." pairs,
// keeps leading ".." of relative paths, drops ".." right after the root.
// Never touches the file system; a path that cleans to nothing is "".
std::string clean(std::string_view path);

}  // namespace vemra_text::files
