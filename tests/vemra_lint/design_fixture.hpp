// Small designs for the design-rule tests: each file read once as the lint
// command reads it (includes served from memory), expanded, parsed and
// lowered, its waivers read from its tree as written, and all of them joined into one
// design with its linter. Rows of marked snippets check one design rule the
// way rows.hpp checks a syntax rule.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "support/memory.hpp"
#include "vemra_lint/linter.hpp"
#include "vemra_lint/syntax_pass.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_pipeline/design.hpp"
#include "vemra_pipeline/file.hpp"

namespace vemra_lint::design_fixture {

using Sources = std::vector<std::pair<std::string, std::string>>;
using Includes = std::map<std::string, std::string>;

struct Analysed {
  struct File {
    vemra_pipeline::design::Lowered lowered;  // its origins map the findings
    waiver::Waivers waivers;
  };
  std::vector<File> files;
  std::unique_ptr<vemra_sema::design::Design> design;
  std::unique_ptr<Linter> linter;

  explicit Analysed(const Sources& sources, const Includes& includes = {}) : sources_(sources), includes_(includes) {
    files = read(sources, includes);
    std::vector<vemra_pipeline::design::Lowered*> lowered;
    for (File& f : files) lowered.push_back(&f.lowered);
    design = std::make_unique<vemra_sema::design::Design>(vemra_pipeline::design::join(lowered));
    linter = std::make_unique<Linter>(*design);
  }

  // Both steps over the whole models; the findings must be those of the
  // design pass the lint command runs, each file prepared on its own with
  // the levels and cut to its outline before the design is built.
  std::vector<vemra_text::diagnostic::Diagnostic> lint(size_t file, const config::Config& c) const {
    std::vector<vemra_text::diagnostic::Diagnostic> found = linter->lint(
        vemra_sema::design::FileId{static_cast<uint32_t>(file)}, *files[file].lowered.origins, files[file].waivers, c);
    EXPECT_EQ(outlined(file, c), found) << "linted from outlines";
    return found;
  }

  // The file's findings from the design pass the lint command runs, every
  // file read again at the levels `c`.
  std::vector<vemra_text::diagnostic::Diagnostic> outlined(size_t file, const config::Config& c) const {
    namespace design = vemra_pipeline::design;
    const std::vector<config::Config> levels(sources_.size(), c);
    const design::Lint pass{levels};
    std::vector<design::Designed<design::Lint>> files;
    for (uint32_t i = 0; i < sources_.size(); ++i) {
      auto f = open(sources_[i].first, sources_[i].second, includes_);
      waiver::Waivers waivers = waivers_of(f);
      files.push_back(design::read(f, vemra_sema::design::FileId{i}, pass));
      files.back().prepared->waivers = std::move(waivers);
    }
    std::vector<vemra_text::diagnostic::Diagnostic> found;
    design::Report<design::Lint> report;
    report.found = [&](size_t i, design::Designed<design::Lint>&, std::vector<vemra_text::diagnostic::Diagnostic>&& d) {
      if (i == file) found = std::move(d);
      return uint64_t{0};
    };
    report.start = [] { return true; };
    report.write = [](size_t, design::Designed<design::Lint>&) { return true; };
    vemra_pipeline::driver::Workers workers;
    EXPECT_TRUE(design::run(files, pass, report, 1, workers).has_value());
    return found;
  }

 private:
  static vemra_pipeline::file::File open(const std::string& path, const std::string& text, const Includes& includes) {
    vemra_preproc::build::Build b;
    b.includes.quoted = {"."};
    return vemra_pipeline::file::of_text(path, text, b, std::make_unique<vemra_test::Memory>(includes));
  }

  // Read from the file's tree as written, as the syntax pass reads them.
  static waiver::Waivers waivers_of(vemra_pipeline::file::File& file) {
    const vemra_parse::Parsed written = file.parse(vemra_pipeline::file::Form::Written).tree;
    std::vector<vemra_text::diagnostic::Diagnostic> reported;
    return waiver::Waivers::read(file.syntax(written), reported);
  }

  static std::vector<File> read(const Sources& sources, const Includes& includes) {
    std::vector<File> out;
    for (const auto& [path, text] : sources) {
      auto file = open(path, text, includes);
      File f;
      f.waivers = waivers_of(file);
      f.lowered = vemra_pipeline::design::lower(file, file.parse(vemra_pipeline::file::Form::Expanded).tree);
      out.push_back(std::move(f));
    }
    return out;
  }

  Sources sources_;
  Includes includes_;

 public:
  // "code@start..end" per finding, at the place it is reported, prefixed
  // with the file's path when that is not `path`.
  std::vector<std::string> shown(size_t file, const config::Config& c, std::string_view path) const {
    std::vector<std::string> out;
    const auto& origins = *files[file].lowered.origins;
    for (const auto& d : lint(file, c)) {
      auto at = origins.reported_at(d.span);
      const std::string* in = origins.path(origins.buffer(at.source).id);
      std::string where = in && *in == path ? "" : (in ? *in : std::string("?")) + ":";
      out.push_back(where + std::string(d.code.text()) + "@" + std::to_string(at.start) + ".." +
                    std::to_string(at.end));
    }
    return out;
  }
};

// A design rule's row: the last file holds the marks of the rule's expected
// findings. The rule alone must find exactly those; every other design rule,
// but those of `also`, must find nothing in the last file.
struct Row {
  std::string_view rule;
  std::string_view text;  // the last file, marked
  Sources before = {};    // files ahead of it
  std::vector<std::string_view> also = {};
  Includes includes = {};
};

inline void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.rule) + " over:\n" + std::string(row.text));
    fixture::Marked m = fixture::marked(row.text);
    Sources sources = row.before;
    sources.emplace_back("t.sv", m.text);
    Analysed run(sources, row.includes);
    std::vector<std::string> want;
    for (auto [s, e] : m.spans)
      want.push_back(std::string(row.rule) + "@" + std::to_string(s) + ".." + std::to_string(e));
    const size_t last = sources.size() - 1;
    EXPECT_EQ(run.shown(last, fixture::only({row.rule}), "t.sv"), want);
    config::Config others = vemra_test::every_rule_at(config::Level::Allow);
    for (size_t i = 0; i < rule::RULE_COUNT; ++i) {
      const rule::Rule& r = rule::RULES[i];
      bool skip = r.name == row.rule || r.check.kind != rule::CheckKind::Design;
      for (auto a : row.also) skip = skip || r.name == a;
      if (!skip) others.levels[i] = config::Level::Warn;
    }
    EXPECT_EQ(run.shown(last, others, "t.sv"), std::vector<std::string>{});
  }
}

// What a design rule's one finding in `text` says: its message and labels
// (as "start..end text").
struct Said {
  std::string_view rule;
  std::string_view text;
  std::string message;
  std::vector<std::string> labels = {};
};

inline void expect_said(const std::vector<Said>& rows) {
  for (const Said& r : rows) {
    SCOPED_TRACE(std::string(r.rule) + " over:\n" + std::string(r.text));
    Analysed run(Sources{{"t.sv", std::string(r.text)}});
    auto found = run.lint(0, fixture::only({r.rule}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, r.message);
    EXPECT_FALSE(found[0].pointing_text);
    EXPECT_TRUE(found[0].notes.empty());
    std::vector<std::string> labels;
    for (const auto& l : found[0].labels)
      labels.push_back(std::to_string(l.span.start) + ".." + std::to_string(l.span.end) + " " + l.message);
    EXPECT_EQ(labels, r.labels);
  }
}

}  // namespace vemra_lint::design_fixture
