/*
 * Carries out the preprocess command. run opens every input, passes each file through `one`, and
 * for the tokens and directives forms ends with a summed count line. `one` opens the file under
 * the build, hands it to the writer its emit form selects, then renders the diagnostics that
 * writer left in `found` and adds their error count to the sink. Each writer builds its output as
 * a string and writes it to sink.out. With quiet, every writer still counts, and all but origins
 * still expand, so diagnostics and totals are kept while the listings are dropped.
 */
#include "vemra/cmd/preprocess.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra/render.hpp"
#include "vemra/sources.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra::cmd::preprocess {

namespace {

using vemra_preproc::tokens::Input;
using vemra_text::diagnostic::Diagnostic;
namespace directive = vemra_preproc::directive;

// The text, then spaces up to `width` characters: counted as characters,
// whatever columns a terminal would give them.
void padded(std::string& out, std::string_view text, size_t width) {
  // Width is counted in UTF-8 characters, not bytes: "ab" at width 5 gets three spaces. Text as
  // long as the width or longer is kept whole, so a long field pushes the later columns right.
  out += text;
  const size_t chars = vemra_text::utf8::count(text);
  if (chars < width) out.append(width - chars, ' ');
}

// "line:col" of a token, right-aligned in 7 characters, then two spaces.
void position(std::string& out, const vemra_text::origins::Origins& origins, const Input& input, uint32_t token) {
  // The pair is built first and then aligned as one string, so "12:3" becomes "   12:3" followed
  // by two spaces. A pair longer than seven characters is not cut.
  auto lc = origins.line_col(input.id(), input.token(token).start);
  ::fmt::format_to(std::back_inserter(out), "{:>7}  ", ::fmt::format("{}:{}", lc.line, lc.col));
}

// A one-line summary of a directive's operands, chosen by the operand alternative the directive
// holds.
std::string detail(const Input& input, const directive::Directive& d) {
  struct Visit {
    const Input& input;
    std::string operator()(const directive::Define& def) const {
      std::string out = vemra_text::utf8::shown(input.text(def.name.index));
      // The formals are optional, which keeps the two forms apart: with no list only the name is
      // printed, while an empty list still prints "()", so `A` and `A()` read differently.
      if (def.formals) {
        out += '(';
        for (size_t i = 0; i < def.formals->size(); ++i) {
          if (i > 0) out += ", ";
          out += vemra_text::utf8::shown(input.text((*def.formals)[i].name.index));
        }
        out += ')';
      }
      out += " = ";
      render::elide_into(out, text(input, def.body));
      return out;
    }
    std::string operator()(const directive::Name& n) const { return vemra_text::utf8::shown(input.text(n.name.index)); }
    // An include name is shown in one of three ways: a literal as its token is written, an angled
    // name rebuilt with brackets around the tokens between them, or otherwise the macro tokens
    // that name the file.
    std::string operator()(const directive::IncludeName& name) const {
      if (const auto* lit = std::get_if<directive::Literal>(&name))
        return vemra_text::utf8::shown(input.text(lit->token.index));
      if (const auto* ang = std::get_if<directive::Angled>(&name))
        return "<" + vemra_text::utf8::shown(text(input, ang->tokens)) + ">";
      return vemra_text::utf8::shown(text(input, std::get<directive::Macro>(name).tokens));
    }
    std::string operator()(const directive::Bare&) const { return {}; }
    std::string operator()(const directive::Text& t) const { return render::elide(text(input, t.text)); }
    std::string operator()(const directive::Missing&) const { return "<malformed>"; }
  };
  return std::visit(Visit{input}, d.operands);
}

// Lists the directives and macro usages found by scanning the file's own tokens, without expanding
// them.
Result<Counts> directives(Sink& sink, File& file, bool quiet) {
  const Input input = file.session.input(file.source);
  vemra_preproc::Scan scan = vemra_preproc::scan_seeded(input, {});
  Counts counts;
  uint64_t malformed = 0;
  std::string out;
  for (const vemra_preproc::Item& item : scan.items) {
    if (const auto* usage = std::get_if<vemra_preproc::macros::Usage>(&item)) {
      ++counts.references;
      // Quiet skips only the row. The count above still rises, so the closing totals match a run
      // that is not quiet.
      if (quiet) continue;
      position(out, file.session.origins, input, usage->range.first);
      ::fmt::format_to(std::back_inserter(out), "{:<20} {}", "macro",
                       vemra_text::utf8::shown(input.text(usage->name.index)));
      // Arguments are printed only for a usage written with them, each flattened by render::flat.
      // `F` and `F()` therefore print differently.
      if (usage->args) {
        out += '(';
        for (size_t i = 0; i < usage->args->size(); ++i) {
          if (i > 0) out += ", ";
          out += render::flat(text(input, (*usage->args)[i]));
        }
        out += ')';
      }
      out += '\n';
      continue;
    }
    const auto& d = std::get<directive::Directive>(item);
    ++counts.directives;
    // missing() gives how many operands could not be read. These are summed rather than stopping
    // the loop, so every directive is still listed.
    malformed += d.missing();
    if (quiet) continue;
    position(out, file.session.origins, input, d.range.first);
    ::fmt::format_to(std::back_inserter(out), "{:<20} {}\n", directive::name(d.kind), detail(input, d));
  }
  // The listing is written before the malformed check. A file with bad directives still prints in
  // full and then fails with one message, such as "2 malformed directive(s)", and defined is left
  // unset.
  if (Status s = sink.out.write(out); !s.ok()) return std::move(s.error());
  if (malformed > 0) return Error::message(::fmt::format("{} malformed directive(s)", malformed));
  // defined is the size of the scan's macro table. It is taken only once the listing has been
  // written.
  counts.defined = scan.macros.size();
  return counts;
}

Result<Counts> expanded_text(Sink& sink, File& file, bool quiet, std::vector<Diagnostic>& found) {
  vemra_preproc::expand::Expanded e = file.expand();
  // The diagnostics are moved out before the quiet check, so a quiet run still reports them
  // through one().
  found = std::move(e.diagnostics);
  if (!quiet) {
    std::string text = vemra_preproc::expand::render(file.session.origins, e.tokens);
    if (Status s = sink.out.write(text); !s.ok()) return std::move(s.error());
  }
  return Counts{};
}

Result<Counts> expanded_tokens(Sink& sink, File& file, bool quiet, std::vector<Diagnostic>& found) {
  vemra_preproc::expand::Expanded e = file.expand();
  found = std::move(e.diagnostics);
  Counts counts;
  // The count is taken before the quiet return, so quiet runs still feed the totals line.
  counts.tokens = e.tokens.size();
  if (quiet) return counts;
  std::string out;
  for (const auto& t : e.tokens) {
    ::fmt::format_to(std::back_inserter(out), "{:<16} ", vemra_syntax::kind::name(t.kind));
    render::elide_into(out, file.session.origins.slice(t.span));
    out += '\n';
    // Each row is offered to write_full as soon as it is added, and the buffer goes to write once
    // more after the loop.
    if (Status s = sink.out.write_full(out); !s.ok()) return std::move(s.error());
  }
  if (Status s = sink.out.write(out); !s.ok()) return std::move(s.error());
  return counts;
}

Result<Counts> origins(Sink& sink, File& file, bool quiet, std::vector<Diagnostic>& found) {
  // Quiet returns before expanding, so in this form a quiet run finds and reports no diagnostics.
  if (quiet) return Counts{};
  vemra_preproc::expand::Expanded e = file.expand();
  found = std::move(e.diagnostics);
  const vemra_text::origins::Origins& o = file.session.origins;
  std::string out;
  for (const auto& t : e.tokens) {
    // Only tokens whose source view is marked `through` get a row; all other tokens are skipped.
    if (!o.view(t.span.source).through) continue;
    std::string place = "<synthesised>";
    // A token from a source with a path is placed as path:line:col. One from a source without a
    // path is placed as "<synthesised>".
    if (const std::string* path = o.path(t.span.source)) {
      auto lc = o.line_col(t.span.source, t.span.start);
      place = ::fmt::format("{}:{}:{}", vemra_text::utf8::shown(*path), lc.line, lc.col);
    }
    std::string quoted;
    render::quote_into(quoted, o.slice(t.span));
    std::string chain;
    for (const auto& x : o.trace(t.span)) {
      // The trace's names are joined in the order trace returns them, with " < " between them, as
      // in "A < B".
      if (!chain.empty()) chain += " < ";
      chain += vemra_text::utf8::shown(o.slice(x.name));
    }
    // The columns are 28, 16 and 20 characters wide, counted by padded. A longer field is not cut.
    padded(out, place, 28);
    out += ' ';
    padded(out, vemra_syntax::kind::name(t.kind), 16);
    out += ' ';
    padded(out, quoted, 20);
    out += " through ";
    out += chain;
    out += '\n';
    if (Status s = sink.out.write_full(out); !s.ok()) return std::move(s.error());
  }
  if (Status s = sink.out.write(out); !s.ok()) return std::move(s.error());
  return Counts{};
}

// Lists the macro table the expansion leaves behind, one row per entry. Rows are grouped by the
// file that defines each macro, with command-line definitions first.
Result<Counts> table(Sink& sink, File& file, bool quiet, std::vector<Diagnostic>& found) {
  vemra_preproc::expand::Expanded e = file.expand();
  found = std::move(e.diagnostics);
  if (quiet) return Counts{};
  const vemra_text::origins::Origins& o = file.session.origins;
  struct Row {
    std::string group, name, line;
  };
  std::vector<Row> rows;
  for (const auto& [key, entry] : e.macros.map) {
    vemra_text::span::SourceId id = o.buffer(entry.name.id).id;
    auto cached = file.session.tokens.find(id);
    // An entry whose defining buffer has no cached tokens is dropped, because its name cannot be
    // read back without them.
    if (cached == file.session.tokens.end()) continue;
    Input input(o.text(id), *cached->second, id);
    const std::string* path = o.path(id);
    Row row;
    // The group is the defining file's path, made valid UTF-8 lossily, or "<synthesised>" for a
    // buffer that has no path.
    row.group = path ? vemra_text::utf8::lossy(*path) : std::string("<synthesised>");
    row.name = vemra_text::utf8::shown(input.text(entry.name.index));
    std::string shape;
    // The shape suffix is "/2" for a function macro of arity two, "/?" for a conflicting entry,
    // and nothing otherwise.
    if (const auto* f = std::get_if<vemra_preproc::macros::Function>(&entry.shape))
      shape = ::fmt::format("/{}", f->arity);
    else if (std::holds_alternative<vemra_preproc::macros::Conflicting>(entry.shape)) shape = "/?";
    auto lc = o.line_col(id, input.token(entry.name.index).start);
    // A body that defines one of its formals names the macro where the
    // argument is written: the body is read from the define's own text.
    std::string body;
    // When the body lies in another buffer, it is read from there if that buffer's tokens are
    // cached; otherwise the body stays empty.
    if (entry.body.id == entry.name.id) {
      body = text(input, entry.body);
    } else if (auto in_body = file.session.tokens.find(o.buffer(entry.body.id).id);
               in_body != file.session.tokens.end()) {
      const vemra_text::span::SourceId bid = o.buffer(entry.body.id).id;
      body = text(Input(o.text(bid), *in_body->second, bid), entry.body);
    }
    row.line = ::fmt::format("{:>7}  {}{} = {}", lc.line, row.name, shape, render::flat(body));
    while (!row.line.empty() && (row.line.back() == ' ' || row.line.back() == '\t')) row.line.pop_back();
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // The command-line group sorts before every file group. The rest sort by group, then name,
    // then whole line. Line numbers are right-aligned to seven places, so text order is numeric
    // order: "      9" comes before "     10".
    bool ca = a.group == vemra_preproc::session::COMMAND_LINE, cb = b.group == vemra_preproc::session::COMMAND_LINE;
    if (ca != cb) return ca;
    if (a.group != b.group) return a.group < b.group;
    if (a.name != b.name) return a.name < b.name;
    return a.line < b.line;
  });
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    // After the sort, each group is contiguous, so its heading is written once.
    if (i == 0 || rows[i].group != rows[i - 1].group) out += vemra_text::utf8::shown(rows[i].group) + "\n";
    out += rows[i].line + "\n";
  }
  if (Status s = sink.out.write(out); !s.ok()) return std::move(s.error());
  return Counts{};
}

}  // namespace

// Copies the span's text into a string the caller owns, independent of the Input.
std::string text(const Input& input, vemra_preproc::tokens::TokenSpan span) { return std::string(input.text(span)); }

// Opens one file and runs the selected form on it. If a writer fails, that failure is returned at
// once, before any diagnostics are shown.
Result<Counts> one(Sink& sink, const std::string& path, Emit emit, const vemra_preproc::build::Build& build,
                   bool quiet) {
  auto opened = open(path, build);
  if (!opened.ok()) return std::move(opened.error());
  File& file = opened.value();
  // Starts as an empty count, so a form the switch does not list leaves zeros.
  Result<Counts> counts = Counts{};
  std::vector<Diagnostic> found;  // what the expansion found, when one ran
  switch (emit) {
    case Emit::Text: counts = expanded_text(sink, file, quiet, found); break;
    case Emit::Tokens: counts = expanded_tokens(sink, file, quiet, found); break;
    case Emit::Origins: counts = origins(sink, file, quiet, found); break;
    // The directives form fills no diagnostics, so `found` stays empty for it.
    case Emit::Directives: counts = directives(sink, file, quiet); break;
    case Emit::Table: counts = table(sink, file, quiet, found); break;
  }
  if (!counts.ok()) return counts;
  auto errors = render::diagnostics(io::Writer(sink.diagnostics), file.session.origins, found);
  if (!errors.ok()) return std::move(errors.error());
  // Only the error count that render returns is added to the sink's running total.
  sink.errors += errors.value();
  return counts;
}

Status run(const Preprocess& pp, Ctx ctx) {
  // The prefix passed to inputs is "// " (a line comment in the expanded source) in the text form,
  // and empty otherwise.
  auto opened = inputs(ctx, pp.sources, pp.build, {.prefix = pp.emit == Emit::Text ? "// " : ""});
  if (!opened.ok()) return std::move(opened.error());
  const Inputs& in = opened.value();
  const bool quiet = ctx.run.quiet;
  auto outcome = in.each<Counts>(
      ctx.out, [&](Sink& sink, const std::string& path) { return one(sink, path, pp.emit, in.build, quiet); });
  if (!outcome.ok()) return std::move(outcome.error());
  const Outcome<Counts>& o = outcome.value();
  // The totals line is written only when at least one file finished and the form counts something.
  // Text, origins and table runs end without it.
  if (!o.done.empty() && (pp.emit == Emit::Tokens || pp.emit == Emit::Directives)) {
    Counts sum;
    for (const Counts& c : o.done) {
      sum.tokens += c.tokens;
      sum.directives += c.directives;
      sum.references += c.references;
      sum.defined += c.defined;
    }
    // Unless quiet, a blank line separates the totals from the listing; with quiet, the totals are
    // all that is printed. For example, two files of 10 and 5 tokens end with "15 token(s)".
    std::string line = quiet ? "" : "\n";
    if (pp.emit == Emit::Tokens) ::fmt::format_to(std::back_inserter(line), "{}, {} token(s)\n", o.files(), sum.tokens);
    else
      ::fmt::format_to(std::back_inserter(line), "{}, {} directive(s), {} macro reference(s), {} macro(s) defined\n",
                       o.files(), sum.directives, sum.references, sum.defined);
    if (Status s = ctx.out.write(line); !s.ok()) return s;
  }
  return o.finish();
}

}  // namespace vemra::cmd::preprocess
