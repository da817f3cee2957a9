/*
 * Finds vemra.toml (the --config path, or a search upwards from the working directory), parses it
 * with toml++, and decodes its tables into a File in the order they stand in the file. Decoding
 * stops at the first problem, which becomes one error message framing the offending line. `read`
 * is shared by both entry points: `fmt_options` lays the `fmt` values over the formatter's
 * defaults. `LintConfig::load` builds the shared layers and checks every `paths` entry once, so
 * that `for_file` can later apply matching entries per file without failing.
 */
#include "vemra/config.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "vemra/render.hpp"
#include "vemra_diag/terminal.hpp"
#include "vemra_lint/rule.hpp"
#include "vemra_text/files.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::config {

namespace {

using vemra_lint::config::Config;
using vemra_lint::config::Level;
using vemra_lint::config::UnknownRule;

constexpr std::string_view FILE_NAME = "vemra.toml";
// Used both when a value is not an integer and when it is negative, so both messages name the same
// expectation.
constexpr std::string_view UNSIGNED = "an unsigned 64-bit integer";

// ---- Paths -----------------------------------------------------------------

std::optional<std::string> current_dir(int& error) {
  // The buffer starts at 256 bytes and doubles on each ERANGE (256, 512, 1024, …) until getcwd
  // fits the path.
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) {
      // getcwd leaves a terminated string inside the oversized buffer, so the buffer is trimmed to
      // that length.
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    // Any failure other than a too-small buffer is handed back through `error` as its errno value.
    if (errno != ERANGE) {
      error = errno;
      return std::nullopt;
    }
    buf.resize(buf.size() * 2);
  }
}

// The components of an absolute path, made from `path` against `cwd`
// lexically: empty and "." components dropped, ".." kept.
std::vector<std::string_view> absolute_parts(std::string_view path, std::string_view cwd) {
  std::vector<std::string_view> parts;
  auto add = [&](std::string_view p) {
    size_t i = 0;
    // The bound is `<=` so the text after the last slash is still taken; "a//./b" yields "a" and
    // "b", and an empty view yields nothing.
    while (i <= p.size()) {
      size_t j = std::min(p.find('/', i), p.size());
      std::string_view c = p.substr(i, j - i);
      if (!c.empty() && c != ".") parts.push_back(c);
      i = j + 1;
    }
  };
  // Only a relative path is prefixed with the components of `cwd`; an absolute one ignores it.
  if (path.empty() || path[0] != '/') add(cwd);
  add(path);
  return parts;
}

std::string joined(std::span<const std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  // No components means the root itself; {"home", "u"} gives "/home/u".
  return out.empty() ? "/" : out;
}

// The nearest vemra.toml from `dir` upwards that is a regular file (links
// followed); anything else on the way is passed over.
std::optional<std::string> find_upwards(std::string dir) {
  for (;;) {
    // At the root the candidate is "/vemra.toml" rather than "//vemra.toml".
    std::string candidate = dir == "/" ? "/" + std::string(FILE_NAME) : dir + "/" + std::string(FILE_NAME);
    struct stat st;
    // stat follows links, so a link to a regular file counts; a directory named vemra.toml or an
    // entry stat cannot reach is skipped.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    if (dir == "/") return std::nullopt;
    // `dir` starts as the absolute working directory, so a slash is always found; "/a" has its
    // slash at 0 and steps up to "/".
    size_t slash = dir.rfind('/');
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
}

// ---- TOML problems ---------------------------------------------------------

// A problem met while decoding, with where it stands when the reader knows.
struct Problem {
  std::string message;
  std::optional<toml::source_region> at;
};

// The line of `text` with that 1-based number, without its line break.
std::string_view line_of(std::string_view text, size_t number) {
  size_t start = 0;
  // Lines are numbered from 1; a number past the last line gives an empty view.
  for (size_t n = 1; n < number; ++n) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  size_t end = std::min(text.find('\n', start), text.size());
  std::string_view line = text.substr(start, end - start);
  // A CRLF file would otherwise show the carriage return in the framed line.
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The reader's error text: five lines framing the place, or the message alone.
std::string error_text(std::string_view text, const Problem& p) {
  // Without a known position, only the message is returned, with no frame.
  if (!p.at || p.at->begin.line == 0) return p.message + "\n";
  const toml::source_position begin = p.at->begin, end = p.at->end;
  const std::string number = std::to_string(begin.line);
  const std::string gutter(number.size() + 1, ' ');
  const std::string_view line = line_of(text, begin.line);
  const size_t column = std::max<size_t>(begin.column, 1);
  // On one line the mark spans the region's columns; otherwise it runs to one past the line's last
  // character. For a 10-character line and column 4 that is 11 - 4 = 7; a column past the end
  // gives 0, raised to 1 below.
  size_t width = end.line == begin.line && end.column > begin.column
                     ? end.column - begin.column
                     : vemra_text::utf8::count(line) + 1 - std::min(column, vemra_text::utf8::count(line) + 1);
  width = std::max<size_t>(width, 1);
  // The line is shown escaped; the marks move by what the escapes add. A
  // long line is shown as a window around the problem, cut with "..." at
  // either end, as a report shows a source line.
  const size_t chars = vemra_text::utf8::count(line);
  size_t lo = 0, hi = chars;
  // A long line is cut to LINE_SHOWN characters starting LINE_CONTEXT before the column. `lo` is
  // then recomputed from `hi`, so a problem near the end still gets a full window.
  if (chars > vemra_diag::terminal::LINE_SHOWN) {
    lo = column - 1 > vemra_diag::terminal::LINE_CONTEXT ? column - 1 - vemra_diag::terminal::LINE_CONTEXT : 0;
    hi = std::min<size_t>(chars, lo + vemra_diag::terminal::LINE_SHOWN);
    lo = hi - std::min<size_t>(hi, vemra_diag::terminal::LINE_SHOWN);
  }
  // Counts character starts, so the result is the byte offset of a whole UTF-8 character; n at or
  // past the character count gives the line's byte length.
  auto offset = [&](size_t n) {  // of the character n, or the line's end
    size_t at = 0;
    for (size_t seen = 0; at < line.size(); ++at)
      if (vemra_text::utf8::starts_char(line[at]) && seen++ == n) break;
    return at;
  };
  // Width after escaping. Positions past the line's end, where a mark may extend beyond the text,
  // count one column each.
  auto shown_width = [&](size_t from, size_t to) {  // of the characters [from, to)
    const size_t a = offset(from), b = offset(to);
    return vemra_text::utf8::count(vemra_text::utf8::shown(line.substr(a, b - a))) +
           (to > chars ? to - std::max(from, chars) : 0);
  };
  const std::string_view cut_before = lo > 0 ? "..." : "", cut_after = hi < chars ? "..." : "";
  const size_t window = offset(lo);
  const std::string shown_line = std::string(cut_before) +
                                 vemra_text::utf8::shown(line.substr(window, offset(hi) - window)) +
                                 std::string(cut_after);
  // When the right end is cut, the carets stop at the window's last character.
  const size_t mark_end = cut_after.empty() ? column - 1 + width : std::min(column - 1 + width, hi);
  // One column for the space after "|", plus any leading "...", plus the escaped width of the
  // characters before the column.
  const size_t before = cut_before.size() + shown_width(lo, column - 1) + 1;
  const size_t marked = std::max<size_t>(shown_width(column - 1, mark_end), 1);
  return fmt::format("TOML parse error at line {}, column {}\n{}|\n{} | {}\n{}|{}{}\n{}\n", begin.line, column, gutter,
                     number, shown_line, gutter, std::string(before, ' '), std::string(marked, '^'), p.message);
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected(std::initializer_list<std::string_view> names) {
  std::vector<std::string> quoted;
  for (std::string_view n : names) quoted.push_back(fmt::format("`{}`", n));
  if (quoted.size() == 1) return quoted[0];
  if (quoted.size() == 2) return quoted[0] + " or " + quoted[1];
  return "one of " + fmt::format("{}", fmt::join(quoted, ", "));
}

std::string float_text(double d) {
  std::string s = fmt::format("{}", d);
  // fmt prints 1.0 as "1", so ".0" is added to read "floating point `1.0`". Text with an exponent
  // or a word such as "inf" is left as is.
  if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
  return s;
}

// How a value found where another belongs is named.
std::string found(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::string: {
      std::string out = "string ";
      render::elide_into(out, n.as_string()->get());
      return out;
    }
    case toml::node_type::integer: return fmt::format("integer `{}`", n.as_integer()->get());
    case toml::node_type::floating_point:
      return fmt::format("floating point `{}`", float_text(n.as_floating_point()->get()));
    case toml::node_type::boolean: return fmt::format("boolean `{}`", n.as_boolean()->get());
    case toml::node_type::array: return "sequence";
    case toml::node_type::table: return "map";
    // The date and time kinds reach here; only the matching pointer is non-null, so exactly one is
    // streamed.
    default: {
      std::ostringstream s;
      if (auto* d = n.as_date()) s << *d;
      if (auto* t = n.as_time()) s << *t;
      if (auto* dt = n.as_date_time()) s << *dt;
      return fmt::format("date-time `{}`", s.str());
    }
  }
}

// "no lint rule or group is called `{}`", the name cut as a word is.
std::string unknown(UnknownRule e) {
  // `e` is taken by value, so cutting its name changes only this copy.
  e.name = vemra_text::utf8::cut(e.name);
  return e.to_string();
}

Problem invalid_type(const toml::node& n, std::string_view wanted) {
  // The region is the value's own, so the carets mark the offending value.
  return {fmt::format("invalid type: {}, expected {}", found(n), wanted), n.source()};
}

Problem unknown_field(const toml::key& k, std::initializer_list<std::string_view> names) {
  // The region is the key's, so the carets mark the unknown key rather than its value.
  return {fmt::format("unknown field `{}`, expected {}", vemra_text::utf8::shown_word(k.str()), expected(names)),
          k.source()};
}

// A table's entries in the order they stand in the file (the reader keeps
// them ordered by key).
std::vector<std::pair<const toml::key*, const toml::node*>> in_file_order(const toml::table& t) {
  std::vector<std::pair<const toml::key*, const toml::node*>> out;
  for (const auto& [k, v] : t) out.emplace_back(&k, &v);
  // Entries are sorted by where their keys begin, line then column. The first problem reported is
  // therefore the earliest in the file, and `paths` entries keep file order.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    const toml::source_position x = a.first->source().begin, y = b.first->source().begin;
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return out;
}

// ---- Decoding --------------------------------------------------------------

// A list of names into `out`; without `out`, only its shape is checked.
std::optional<Problem> names(const toml::node& n, std::vector<std::string>* out) {
  const toml::array* a = n.as_array();
  // Either a non-array or any non-string element fails at that node, whether or not names are
  // collected.
  if (!a) return invalid_type(n, "a sequence");
  for (const toml::node& e : *a) {
    if (!e.is_string()) return invalid_type(e, "a string");
    if (out) out->push_back(e.as_string()->get());
  }
  return std::nullopt;
}

std::optional<Problem> levels(const toml::node& n, Levels& out, std::string_view record) {
  const toml::table* t = n.as_table();
  if (!t) return invalid_type(n, record);
  for (auto [k, v] : in_file_order(*t)) {
    std::vector<std::string>* list = k->str() == "allow"  ? &out.allow
                                     : k->str() == "warn" ? &out.warn
                                     : k->str() == "deny" ? &out.deny
                                                          : nullptr;
    // Any key other than the three stops decoding at that key.
    if (!list) return unknown_field(*k, {"allow", "warn", "deny"});
    if (auto p = names(*v, list)) return p;
  }
  return std::nullopt;
}

// The keys of the `fmt` table and the largest value each takes. Far beyond
// any real layout, and small enough that the formatter's work and output stay
// in proportion to the file: every line may carry its depth times `indent`
// spaces, and alignment pads a line up to `width`.
struct FmtKey {
  std::string_view name;
  // A pointer to member, so one loop writes whichever of the three fields the key names.
  std::optional<uint64_t> Fmt::*field;
  uint64_t most;
};
constexpr FmtKey FMT_KEYS[] = {
    {"width", &Fmt::width, 10000},
    {"indent", &Fmt::indent, 64},
    {"max-pad", &Fmt::max_pad, 10000},
};

std::optional<Problem> fmt_table(const toml::node& n, Fmt& out) {
  const toml::table* t = n.as_table();
  if (!t) return invalid_type(n, "struct Fmt");
  for (auto [k, v] : in_file_order(*t)) {
    const FmtKey* key =
        std::find_if(std::begin(FMT_KEYS), std::end(FMT_KEYS), [&](const FmtKey& f) { return f.name == k->str(); });
    if (key == std::end(FMT_KEYS)) return unknown_field(*k, {"width", "indent", "max-pad"});
    if (!v->is_integer()) return invalid_type(*v, UNSIGNED);
    int64_t i = v->as_integer()->get();
    // Negative values are rejected before the cast to uint64_t. `indent = -1` gives "invalid
    // value: integer `-1`, expected an unsigned 64-bit integer", and `indent = 65` gives "expected
    // an integer from 0 to 64".
    if (i < 0) return Problem{fmt::format("invalid value: integer `{}`, expected {}", i, UNSIGNED), v->source()};
    if (static_cast<uint64_t>(i) > key->most)
      return Problem{fmt::format("invalid value: integer `{}`, expected an integer from 0 to {}", i, key->most),
                     v->source()};
    out.*(key->field) = static_cast<uint64_t>(i);
  }
  return std::nullopt;
}

// The `lint` table into `out`; without `out`, only the shapes every
// command checks: its keys, its lists, and that `paths` is a table.
std::optional<Problem> lint_table(const toml::node& n, Lint* out) {
  const toml::table* t = n.as_table();
  if (!t) return invalid_type(n, "struct Lint");
  for (auto [k, v] : in_file_order(*t)) {
    const std::string_view key = k->str();
    if (key == "allow" || key == "warn" || key == "deny") {
      // With no `out`, `names` only checks the list's shape.
      std::vector<std::string>* list = !out             ? nullptr
                                       : key == "allow" ? &out->levels.allow
                                       : key == "warn"  ? &out->levels.warn
                                                        : &out->levels.deny;
      if (auto p = names(*v, list)) return p;
    } else if (key == "paths") {
      const toml::table* paths = v->as_table();
      // `paths` must be a table even when its entries are left undecoded.
      if (!paths) return invalid_type(*v, "a map");
      if (!out) continue;
      for (auto [pattern, value] : in_file_order(*paths)) {
        Levels l;
        // A bad entry does not fail the read. Its message, without the framed line, is kept in the
        // entry, so only `LintConfig::load` reports it.
        std::optional<Problem> p = levels(*value, l, "struct Levels");
        if (p) out->paths.push_back({std::string(pattern->str()), p->message + "\n"});
        else out->paths.push_back({std::string(pattern->str()), std::move(l)});
      }
    } else {
      return unknown_field(*k, {"allow", "warn", "deny", "paths"});
    }
  }
  return std::nullopt;
}

std::optional<Problem> decode(const toml::table& root, File& out, Decode what) {
  for (auto [k, v] : in_file_order(root)) {
    // `fmt` is decoded fully for every command; `lint` fills `out.lint` only under Decode::All.
    // Any other top-level key fails.
    std::optional<Problem> p = k->str() == "lint"  ? lint_table(*v, what == Decode::All ? &out.lint : nullptr)
                               : k->str() == "fmt" ? fmt_table(*v, out.fmt)
                                                   : unknown_field(*k, {"lint", "fmt"});
    if (p) return p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UnknownRule> Levels::apply(Config& config) const {
  const std::pair<const std::vector<std::string>*, Level> lists[] = {
      {&allow, Level::Allow}, {&warn, Level::Warn}, {&deny, Level::Deny}};
  // Group names are set first across all three lists, then plain names. With warn = [a group] and
  // allow = [one of its rules], the rule ends up allowed.
  for (bool groups : {true, false})
    for (const auto& [names, level] : lists)
      for (const std::string& name : *names)
        if (vemra_lint::rule::group_named(name).has_value() == groups)
          if (auto e = config.set(name, level)) return e;
  return std::nullopt;
}

error::Result<Loaded> read(const std::optional<std::string>& path, Decode what) {
  int cwd_error = 0;
  std::optional<std::string> cwd;
  std::string file;
  if (path) {
    file = *path;
  } else {
    // Without --config the working directory is needed first, to start the search.
    cwd = current_dir(cwd_error);
    if (!cwd) return error::Error::io(".", error::IoError::from_errno(cwd_error));
    std::optional<std::string> found = find_upwards(*cwd);
    // No file anywhere up the tree is not an error: the File is empty, so every later step uses
    // the defaults.
    if (!found) return Loaded{{}, {}, std::string(FILE_NAME)};
    file = *found;
  }
  const std::string name = error::shown_path(file);

  vemra_text::files::Read<std::string> read_text = vemra_text::files::read_text(file);
  // A read failure names the file by the path it was opened with, not by the shown name.
  if (!read_text.ok()) return error::Error::io(file, error::IoError::read(read_text.error()));
  const std::string& text = read_text.value();

  Loaded loaded{{}, {}, name};
  std::optional<Problem> problem;
  try {
    toml::table root = toml::parse(text);
    // Syntax errors arrive as parse_error and schema problems come from `decode`; both are framed
    // by `error_text` against the same text.
    problem = decode(root, loaded.file, what);
  } catch (const toml::parse_error& e) {
    problem = Problem{std::string(e.description()), e.source()};
  }
  if (problem) return error::Error::message(fmt::format("{}: {}", name, error_text(text, *problem)));

  // The working directory is fetched here only for a relative --config path, as the searched path
  // is already absolute.
  if (file[0] != '/' && !cwd) {
    cwd = current_dir(cwd_error);
    if (!cwd) return error::Error::io(file, error::IoError::from_errno(cwd_error));
  }
  // The root is the file's folder: cwd "/home/u" with "conf/vemra.toml" gives home, u, conf,
  // vemra.toml, and dropping the last gives "/home/u/conf". ".." components are kept, not
  // resolved.
  std::vector<std::string_view> parts = absolute_parts(file, cwd ? *cwd : std::string_view());
  if (!parts.empty()) parts.pop_back();
  loaded.root = joined(parts);
  return loaded;
}

error::Result<vemra_fmt::Options> fmt_options(const std::optional<std::string>& path) {
  // Decode::Fmt leaves the lint lists and `paths` entries undecoded, so an unknown rule name never
  // fails a format run.
  auto loaded = read(path, Decode::Fmt);
  if (!loaded.ok()) return std::move(loaded.error());
  const Fmt& f = loaded.value().file.fmt;
  vemra_fmt::Options o;
  // Each unset key keeps the value the Options type starts with.
  o.width = f.width.value_or(o.width);
  o.indent = f.indent.value_or(o.indent);
  o.max_pad = f.max_pad.value_or(o.max_pad);
  return o;
}

error::Result<LintConfig> LintConfig::load(const std::optional<std::string>& path, const Levels& command_line) {
  auto read_result = read(path);
  if (!read_result.ok()) return std::move(read_result.error());
  Loaded& loaded = read_result.value();

  LintConfig out;
  // The order matters: the defaults first, then the file's lists, then -A/-W/-D, each layer
  // overriding the names it sets.
  out.levels = Config::defaults();
  if (auto e = loaded.file.lint.levels.apply(out.levels))
    return error::Error::message(fmt::format("{}: {}", loaded.name, unknown(*e)));
  // A name from the command line has no file to point at, so the message suggests --list instead.
  if (auto e = command_line.apply(out.levels)) return error::Error::message(fmt::format("{}; see --list", unknown(*e)));

  for (PathEntry& entry : loaded.file.lint.paths) {
    auto fail = [&](std::string_view why) {
      return error::Error::message(
          fmt::format("{}: `{}`: {}", loaded.name, vemra_text::utf8::shown_word(entry.pattern), why));
    };
    // The pattern is checked before the stored reader message, so a bad pattern is reported first.
    auto compiled = glob::Pattern::compile(entry.pattern);
    if (auto* e = std::get_if<std::string>(&compiled)) return fail(vemra_text::utf8::shown(*e));
    if (auto* e = std::get_if<std::string>(&entry.levels)) return fail(*e);
    Levels& levels = std::get<Levels>(entry.levels);
    // Names are checked on a scratch copy, so one unknown name fails the load even if no file ever
    // matches the entry.
    Config scratch = Config::defaults();
    if (auto e = levels.apply(scratch)) return fail(unknown(*e));
    out.paths.emplace_back(std::move(std::get<glob::Pattern>(compiled)), std::move(levels));
  }
  out.root = std::move(loaded.root);
  int ignored = 0;
  // Failure here is ignored; `for_file` then leaves relative paths with the shared levels.
  out.cwd = current_dir(ignored);
  return out;
}

Config LintConfig::for_file(std::string_view path) const {
  Config c = levels;
  // Nothing to match, an empty path, or a relative path that cannot be made absolute all keep the
  // shared levels.
  if (paths.empty() || path.empty() || (path[0] != '/' && !cwd)) return c;
  std::vector<std::string_view> file = absolute_parts(path, cwd ? *cwd : std::string_view());
  std::vector<std::string_view> base = absolute_parts(root, {});
  // The match is component by component, so "/p/bc/x" is not under root "/p/b".
  if (file.size() < base.size() || !std::equal(base.begin(), base.end(), file.begin())) return c;
  // With root "/p" and cwd "/p", "src/x.vm" becomes "src/x.vm", which is what the patterns are
  // matched against.
  std::string relative;
  for (size_t i = base.size(); i < file.size(); ++i) {
    if (i > base.size()) relative += '/';
    relative += file[i];
  }
  for (const auto& [pattern, l] : paths)
    if (pattern.matches(relative)) (void)l.apply(c);
  return c;
}

}  // namespace vemra::config
