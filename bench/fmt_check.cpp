// Formats each file at one setting and checks the output: the file must not
// be refused, its tokens must not change (comments included), a second pass
// must change nothing, no line break between its tokens may go, other blanks
// inside its lines must not change the output, no item may be printed as
// written because its layout was refused, and the layout must keep the
// properties the layout checker knows (vemra_fmtcheck). Prints one line per violation,
// `file:line: property: message`, then the count of each property, and
// exits 1 when a property of the gate was violated (every property unless
// --gate names some). Files are checked on every core at once.
//
// Usage: vemra_fmt_check [--width W] [--indent N] [--max N] [--gate P,...] FILE...
//   --max is the most padding alignment adds to line up a column.
#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vemra_fmt/format.hpp"
#include "vemra_fmtcheck/check.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/pool.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using vemra_fmtcheck::Properties;
using vemra_fmtcheck::Property;

struct Settings {
  vemra_fmt::Options options{100, 2, 12};
  Properties gate = vemra_fmtcheck::all_properties();
  bool refusals_gate = true;
  std::vector<std::string> files;
};

std::optional<Settings> settings(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool valued = a == "--width" || a == "--indent" || a == "--max" || a == "--gate";
    if (valued && i + 1 == argc) return std::nullopt;
    if (a == "--width") s.options.width = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--indent") s.options.indent = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--max") s.options.max_pad = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--gate") {
      s.gate.reset();
      s.refusals_gate = false;
      std::string_view list = argv[++i];
      while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name == "refused") s.refusals_gate = true;
        else if (std::optional<Property> p = vemra_fmtcheck::property(name)) s.gate.set(static_cast<size_t>(*p));
        else {
          fmt::print(stderr, "vemra_fmt_check: no property `{}`\n", name);
          return std::nullopt;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      }
    } else if (a.starts_with("--")) {
      return std::nullopt;
    } else {
      s.files.emplace_back(a);
    }
  }
  if (s.files.empty() || s.options.width == 0 || s.options.indent == 0) return std::nullopt;
  return s;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The file formatted, or why not.
vemra_fmt::Formatted formatted(const std::string& text, const vemra_fmt::Options& options, vemra_fmt::Report& report) {
  vemra_preproc::session::Session session;
  const vemra_text::span::SourceId id = session.add("in.sv", text);
  const vemra_parse::Parsed tree = vemra_parse::parse(session, id, {});
  return vemra_fmt::format(tree.root(), session.origins.text(id), options, &report);
}

uint32_t line_of(const std::string& text, uint32_t offset) {
  uint32_t line = 1;
  for (uint32_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Settings> s = settings(argc, argv);
  if (!s) {
    fmt::print(stderr, "usage: vemra_fmt_check [--width W] [--indent N] [--max N] [--gate P,...] FILE...\n");
    return 2;
  }
  // Files are formatted and checked on every core, and reported in the
  // order given.
  struct Found {
    bool refused = false;
    std::string lines;
    std::array<size_t, vemra_fmtcheck::PROPERTIES> counts{};
  };
  std::vector<Found> found(s->files.size());
  auto one = [&](size_t i) {
    const std::string& path = s->files[i];
    Found& f = found[i];
    const std::string text = read(path);
    vemra_fmt::Report report;
    const vemra_fmt::Formatted once = formatted(text, s->options, report);
    if (auto* why = std::get_if<vemra_fmt::transparency::Refusal>(&once)) {
      f.refused = true;
      f.lines = fmt::format("{}:{}: refused: {}\n", path, line_of(text, why->offset), why->message());
      return;
    }
    for (const vemra_fmtcheck::Violation& v : vemra_fmtcheck::check(text, std::get<std::string>(once), s->options,
                                                                    vemra_fmtcheck::all_properties(), report)) {
      ++f.counts[static_cast<size_t>(v.property)];
      f.lines += fmt::format("{}:{}: {}: {}\n", path, v.line, vemra_fmtcheck::name(v.property), v.message);
    }
  };
  const std::unique_ptr<vemra_pipeline::pool::Pool> pool = vemra_pipeline::pool::Pool::start(0, s->files.size());
  pool->run(s->files.size(), one);
  size_t refused = 0;
  std::array<size_t, vemra_fmtcheck::PROPERTIES> counts{};
  for (const Found& f : found) {
    fmt::print("{}", f.lines);
    refused += f.refused;
    for (size_t p = 0; p < vemra_fmtcheck::PROPERTIES; ++p) counts[p] += f.counts[p];
  }
  std::string summary = fmt::format("refused {}", refused);
  bool failed = s->refusals_gate && refused > 0;
  for (size_t p = 0; p < vemra_fmtcheck::PROPERTIES; ++p) {
    summary += fmt::format(", {} {}", vemra_fmtcheck::name(static_cast<Property>(p)), counts[p]);
    failed = failed || (s->gate.test(p) && counts[p] > 0);
  }
  fmt::print("width {}, indent {}: {} files: {}\n", s->options.width, s->options.indent, s->files.size(), summary);
  return failed ? 1 : 0;
}
