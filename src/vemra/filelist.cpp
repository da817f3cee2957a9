/*
 * Reads EDA filelists into the file, include-directory and define lists of a Resolved. read_into
 * strips comments and splits each line into words at Unicode white space. It expands environment
 * references through substitute and then sorts each word: +incdir+ and +define+ payloads split by
 * plus, nested -f/-F filelists read by recursion, and plain files. The stack of canonical paths is
 * shared through the recursion to catch a filelist that includes itself and to cap nesting at
 * MAX_DEPTH. Words are joined to the filelist's own directory under -F and left relative to the
 * current directory otherwise.
 */
#include "vemra/filelist.hpp"

#include <climits>
#include <cstdlib>

#include <fmt/format.h>

#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::filelist {

using error::Error;
using error::IoError;
using error::Result;
using error::Status;

// Example: "a++b+" gives "a" and "b". The loop runs while i <= size so that a final part is still
// seen, and the empty pieces between adjacent '+' are skipped. An empty payload gives no parts.
std::vector<std::string> plus(std::string_view payload) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= payload.size()) {
    size_t j = payload.find('+', i);
    if (j == std::string_view::npos) j = payload.size();
    if (j > i) parts.emplace_back(payload.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// A word without '$' comes back unchanged. Otherwise it is copied piece by piece: $NAME takes the
// longest run of '_' and alphanumeric code points, and ${NAME} takes everything up to the first
// '}'. Each name is replaced by its environment value; with HOME=/h, "$HOME/x" traces to name
// "HOME", after=5, giving "/h/x".
Result<std::string> substitute(std::string_view path, uint64_t line, std::string_view word) {
  if (word.find('$') == std::string_view::npos) return std::string(word);
  std::string out;
  size_t i = 0;
  while (i < word.size()) {
    size_t d = word.find('$', i);
    if (d == std::string_view::npos) {
      out.append(word.substr(i));
      break;
    }
    out.append(word.substr(i, d - i));
    std::string_view name;
    size_t after;
    if (d + 1 < word.size() && word[d + 1] == '{') {
      size_t close = word.find('}', d + 2);
      if (close == std::string_view::npos)
        return Error::filelist(path, fmt::format("{} has no closing }}", vemra_text::utf8::shown_word(word)), line);
      name = word.substr(d + 2, close - d - 2);
      after = close + 1;
    } else {
      size_t e = d + 1;
      while (e < word.size()) {
        auto [c, len] = vemra_text::utf8::decode(word, e);
        if (c != '_' && !vemra_text::utf8::is_alphanumeric(c)) break;
        e += len;
      }
      name = word.substr(d + 1, e - d - 1);
      after = e;
    }
    // A bare '$', a '$' before a non-name character, or "${}" names no variable and is an error,
    // not a literal.
    if (name.empty())
      return Error::filelist(path, fmt::format("{} names no variable", vemra_text::utf8::shown_word(word)), line);
    std::string key(name);
    // A name holding a NUL byte cannot reach getenv, so it counts as unset. A value that is not
    // valid UTF-8 is refused the same way.
    const char* value = key.find('\0') == std::string::npos ? std::getenv(key.c_str()) : nullptr;
    if (!value || !vemra_text::utf8::valid(value))
      return Error::filelist(path,
                             fmt::format("${} is not set, and {} needs it", vemra_text::utf8::shown_word(name),
                                         vemra_text::utf8::shown_word(word)),
                             line);
    out += value;
    // Resuming after the name means a '$' inside a substituted value is never expanded again.
    i = after;
  }
  return out;
}

namespace {

// The text with comments removed; line breaks inside block comments stay.
std::string strip_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A line comment stops before its newline, so that line still ends and the line count stays
    // right.
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      size_t nl = text.find('\n', i);
      i = nl == std::string_view::npos ? text.size() : nl;
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      size_t end = close == std::string_view::npos ? text.size() : close + 2;
      // Only the newlines of a block comment are kept, so later line numbers still match the file.
      // An unclosed block comment runs to the end of the text.
      for (size_t k = i; k < end; ++k)
        if (text[k] == '\n') out += '\n';
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The words of one line, split at runs of Unicode white space.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < line.size();) {
    // Decoding by code point lets multi-byte white space separate words as well as ASCII spaces
    // do.
    auto [c, len] = vemra_text::utf8::decode(line, i);
    if (vemra_text::utf8::is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(line.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  if (start != std::string_view::npos) words.push_back(line.substr(start));
  return words;
}

// The path's parent as named: "lists/top.f" gives "lists", "top.f" gives "".
std::string parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  // A path directly under the root keeps "/" as its parent, so words joined to it stay absolute.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// A word as a path: taken unchanged when absolute, else joined to the base
// directory; cleaned either way.
std::string resolve_path(std::string_view base, std::string_view word) {
  if (!word.empty() && word[0] == '/') return vemra_text::files::clean(word);
  if (base.empty()) return vemra_text::files::clean(word);
  std::string joined(base);
  // The base ends in '/' only when it is "/" itself; this avoids a doubled slash there.
  if (joined.back() != '/') joined += '/';
  joined += word;
  return vemra_text::files::clean(joined);
}

// The path with symbolic links and dot components resolved, or the path as given when realpath
// fails (for example on a missing file), so the self-include check always has a key.
std::string canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  return path;
}

}  // namespace

Status read_into(const std::string& path, bool relative, sources::Resolved& into, std::vector<std::string>& stack) {
  // The canonical path is compared with every filelist still open, so a.f naming b.f naming a.f
  // stops at the second a.f. Depth is checked before the push, so at most MAX_DEPTH entries are
  // ever on the stack.
  std::string canon = canonical(path);
  for (const std::string& open : stack)
    if (open == canon) return Error::filelist(path, "this filelist includes itself", 0);
  if (stack.size() >= MAX_DEPTH)
    return Error::filelist(path, fmt::format("filelists nested more than {} deep", MAX_DEPTH), 0);
  stack.push_back(canon);

  // Named on the command line or in a filelist: a pipe is read too.
  vemra_text::files::Read<std::string> read =
      vemra_text::files::read_text(path, vemra_text::files::Accept::FilesAndPipes);
  if (!read.ok()) return Error::io(path, IoError::read(read.error()));
  const std::string& text = read.value();

  // Computed once per filelist; under -f it is empty and words resolve as written, against the
  // current directory.
  const std::string base = relative ? parent(path) : std::string();
  const std::string stripped = strip_comments(text);
  std::string_view rest = stripped;
  // Lines are numbered from 1 over the stripped text, whose newlines match the file's. A last line
  // with no newline is still read before the break.
  for (uint64_t line_no = 1;; ++line_no) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    // A trailing carriage return is dropped so that CRLF files split the same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> words = words_of(line);
    for (size_t w = 0; w < words.size(); ++w) {
      Result<std::string> sub = substitute(path, line_no, words[w]);
      if (!sub.ok()) return std::move(sub.error());
      const std::string& word = sub.value();
      // Options are tested on the substituted word, so a variable may expand to +incdir+ or -f.
      // The payload after the 8-byte prefix is split at '+', and each directory resolves against
      // the base.
      if (word.starts_with("+incdir+")) {
        for (const std::string& dir : plus(std::string_view(word).substr(8)))
          into.incdirs.push_back(resolve_path(base, dir));
      } else if (word.starts_with("+define+")) {
        for (std::string& def : plus(std::string_view(word).substr(8))) {
          // Each define is checked before it is kept; the problem text, if any, becomes the
          // reported reason.
          if (auto why = sources::define_problem(def))
            return Error::filelist(path, fmt::format("{}: {}", vemra_text::utf8::shown_word(def), *why), line_no);
          into.defines.push_back(std::move(def));
        }
      } else if (word == "-f" || word == "-F") {
        // -f or -F needs its operand on the same line. The operand is substituted and resolved
        // against this filelist's base, and -F makes the nested filelist resolve against its own
        // directory.
        if (w + 1 == words.size()) return Error::filelist(path, fmt::format("{} names no file", word), line_no);
        Result<std::string> operand = substitute(path, line_no, words[++w]);
        if (!operand.ok()) return std::move(operand.error());
        std::string nested = resolve_path(base, operand.value());
        // The nested call shares into and stack, so its entries land in order between this line's
        // words.
        if (Status s = read_into(nested, word == "-F", into, stack); !s.ok()) return s;
      } else if (word.starts_with('+') || word.starts_with('-')) {
        return Error::filelist(
            path,
            fmt::format("{} is not one of the options a filelist may carry here", vemra_text::utf8::shown_word(word)),
            line_no);
      } else {
        into.files.push_back(resolve_path(base, word));
      }
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  // Popping on the way out lets a sibling include the same filelist again; only one still open
  // counts as a cycle.
  stack.pop_back();
  return {};
}

}  // namespace vemra::filelist
