// The design-rule pass: the rules that look at the analysed design rather
// than at one file's tree (drivers and unused declarations). It runs in two
// steps, so a run need not keep each file's body until the design is built:
// `prepare`, on the worker that lowered the file, resolves its names as far
// as the file alone settles them, walks its reads and writes and records
// what each rule reads of the body; `outline` then cuts the model to what
// the design and `finish` read. Once the design is built, a Linter gathers
// the few facts about other files a rule needs, and `finish` answers what
// the first step left open, runs every design rule the file's levels
// enable, drops what the file's waivers cover and sorts the rest by source,
// start offset and code. The lint command runs them through the pipeline's
// design pass (vemra_pipeline::design::Lint). `lint` is both steps at once,
// over whole models, kept for the tests, which hold the two steps to it.
//
//   Prepared p = Linter::prepare(hir, scopes, file, origins, levels);  // per file, on its worker
//   Linter::outline(hir, scopes, p);
//   const Linter linter(design, records);                              // once
//   auto found = linter.finish(file, std::move(p), origins, waivers, levels);  // any worker
//
// The Linter borrows the design, which must outlive it; both are only read
// after construction, so any number of files are finished at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vemra_lint/config.hpp"
#include "vemra_lint/rule.hpp"
#include "vemra_lint/rules/drivers_record.hpp"
#include "vemra_lint/rules/unused_record.hpp"
#include "vemra_lint/waiver.hpp"
#include "vemra_sema/access.hpp"
#include "vemra_sema/design.hpp"
#include "vemra_sema/resolve.hpp"
#include "vemra_text/diagnostic.hpp"
#include "vemra_text/origins.hpp"

namespace vemra_lint {

using vemra_sema::design::FileId;
using vemra_sema::design::SymbolRef;

// What other files' design rules read of one file's body: the names it
// writes after a dot and holds as text (sorted, each once; texts of the
// file's model), per symbol the package whose body declares it directly
// (`rule::PrepareCx::NO_PACKAGE` for none; empty for a file without
// packages), and the packages whose bodies hold a member kept as text.
struct Facts {
  std::vector<std::string_view> members;
  std::vector<std::string_view> held;
  std::vector<uint32_t> package_of;
  std::vector<vemra_sema::hir::SymbolId> opaque_packages;
  // The file's bind directives: the target definition's name (empty for
  // an instance path), the definition bound, whether `.*` connects its
  // ports, and the names the bind reads in the target.
  struct Bind {
    std::string_view target, bound;
    bool all_ports = false;
    std::vector<std::string_view> names;
  };
  std::vector<Bind> binds;
};

// What the design-rule pass keeps of one file from its first step, so the
// run need not keep the file's body until the design is built: what its
// names and accesses leave to the design, and what each rule recorded.
struct Prepared {
  vemra_sema::resolve::Open open;
  // The accesses that may drive what one driver at most may write (a
  // process, continuous assignment or instance that writes it) or whose
  // modes the design decides, in walk order; the others only say what is
  // read and written.
  vemra_sema::access::Recording recording;
  // Per symbol of the file: READ and WRITTEN by an access not kept above.
  std::vector<uint8_t> uses;
  // The same for targets the design decides, each (target, bits) once.
  std::vector<std::pair<vemra_sema::resolve::Resolution, uint8_t>> pending_uses;
  static constexpr uint8_t READ = 1, WRITTEN = 2;
  Facts facts;  // taken by the Linter
  rules::unused::Record unused;
  rules::drivers::Record drivers;
};

class Linter {
 public:
  // The first step on one file, on its whole model and scope tables, on
  // the worker that lowered it: `file` is the FileId it will have in the
  // design, and the config its levels.
  static Prepared prepare(const vemra_sema::hir::Hir& h, const vemra_sema::design::Scopes& scopes, FileId file,
                          const vemra_text::origins::Origins& origins, const config::Config& config);
  // Cuts the file's model and scope tables, once prepared, to what
  // `finish` and other files' rules read.
  static void outline(vemra_sema::hir::Hir& h, vemra_sema::design::Scopes& scopes, const Prepared& prepared);

  // Over a design whose files were prepared, in file order: their facts
  // are taken from the records, which go on to `finish`.
  Linter(const vemra_sema::design::Design& design, std::span<Prepared* const> prepared);
  // Over a design of whole models, whose facts it gathers itself: for
  // `lint`, which only the tests use.
  explicit Linter(const vemra_sema::design::Design& design);

  // One file's design findings, sorted stably by (source, start, code),
  // from its first step. The origins are the table the file was expanded
  // in; the waivers were read from the file as written.
  std::vector<vemra_text::diagnostic::Diagnostic> finish(FileId file, Prepared&& prepared,
                                                         const vemra_text::origins::Origins& origins,
                                                         const waiver::Waivers& waivers,
                                                         const config::Config& config) const;
  // Both steps at once, over a design of whole models; kept for the tests.
  std::vector<vemra_text::diagnostic::Diagnostic> lint(FileId file, const vemra_text::origins::Origins& origins,
                                                       const waiver::Waivers& waivers,
                                                       const config::Config& config) const;

  // Whether something the design holds only loosely may use the name: it
  // is written after a dot somewhere in the design, or held as text (a
  // construct the design does not take apart) somewhere in this file,
  // where resolution may not have reached it. Text in another file excuses
  // nothing here: a common name held there (a clock, a reset) would hide
  // every file's unused one.
  bool maybe_used(FileId file, std::string_view name) const;
  // Whether a bind directive into the definition (a module, interface or
  // program of the file) connects the name: it reads the definition's
  // symbol of that name. A bind whose target is an instance path may bind
  // into any definition; one that connects `.*` to a definition the design
  // does not hold whole may connect any name.
  bool bound(FileId file, vemra_sema::hir::SymbolId definition, std::string_view name) const;

  // The name of the package whose body declares the symbol directly.
  std::optional<std::string_view> package_of(SymbolRef symbol) const;
  // Whether the package's body holds a member kept as text, which may
  // declare anything.
  bool opaque_package(SymbolRef package) const { return opaque_packages_.contains(package); }

  const vemra_sema::design::Design& design() const { return design_; }

 private:
  // One note per definition of the file whose text is not fully known,
  // which the undriven and unused rules pass over, saying so and naming
  // the macro not defined or the file not included; none when no such
  // rule runs, or waivers at that place cover every one that does.
  void unchecked(FileId file, const vemra_text::origins::Origins& origins, const waiver::Waivers& waivers,
                 const config::Config& config, std::vector<vemra_text::diagnostic::Diagnostic>& out) const;

  // Joins one file's facts; its lists go as they are joined.
  void join(size_t file, Facts&& facts);

  const vemra_sema::design::Design& design_;
  // Texts borrow the design's string pools.
  std::unordered_map<std::string_view, std::vector<uint32_t>> opaque_names_;  // -> the files holding it, ascending
  std::unordered_set<std::string_view> member_names_;
  // Per file, per symbol: the package whose body declares it, as a symbol
  // of the same file; empty for a file without packages.
  std::vector<std::vector<uint32_t>> package_of_;
  std::unordered_set<SymbolRef> opaque_packages_;
  // By bind target's name (empty for an instance path): the names binds
  // connect there, and the targets where they may connect any.
  std::unordered_map<std::string_view, std::unordered_set<std::string_view>> bound_;
  std::unordered_set<std::string_view> bound_anything_;
};

}  // namespace vemra_lint

namespace vemra_lint::rule {

// The context of the design rules' first step on one file: its whole model
// and its names as a first pass over the file alone resolves them, Pending
// where the design decides (resolve.hpp), read on the worker that lowered
// it before the design is built.
struct PrepareCx {
  const vemra_sema::hir::Hir& hir;
  const vemra_sema::resolve::Names& names;
  std::span<const vemra_sema::access::Recorded> accesses;  // in walk order
  const vemra_text::origins::Origins& origins;
  const config::Config& config;
  FileId file;  // the file's symbols are SymbolRefs of this file
  // Per symbol, the package of the file whose body declares it (NO_PACKAGE
  // if none); empty for a file without packages.
  std::span<const uint32_t> package_of;
  static constexpr uint32_t NO_PACKAGE = UINT32_MAX;

  // Whether the file's levels enable the rule.
  bool enabled(std::string_view rule) const;
  bool expanded(vemra_text::span::Span span) const { return origins.view(span.source).through; }
};

// The context of one call of one design rule on one file.
struct DesignCx {
  const Linter& linter;
  const vemra_text::origins::Origins& origins;  // where the file was expanded
  // The accesses of the file's own symbols that may drive what one driver
  // at most may write (by a process, a continuous assignment or an
  // instance) or whose modes the design decided, in walk order.
  std::span<const vemra_sema::access::Access> accesses;
  // Per symbol of the file: whether any access reads it, and writes it.
  const std::vector<bool>& read;
  const std::vector<bool>& written;
  const Rule& rule;
  std::vector<Diagnostic>& out;  // this rule's findings, empty when it starts
  FileId file;
  Severity severity;
  // What the first step recorded of the file, and the final values of
  // the Pending resolutions it holds.
  const Prepared& prepared;
  const vemra_sema::resolve::Answers& answers;

  // The file's model: its outline, when the run cut it to one.
  const vemra_sema::hir::Hir& hir() const { return linter.design().file(file); }
  // Whether the span lies in text seen through a macro expansion.
  bool expanded(vemra_text::span::Span span) const { return origins.view(span.source).through; }
  // A finding of this rule, appended to `out` and handed back for labels.
  Diagnostic& report(vemra_text::span::Span at, std::string message);
};

}  // namespace vemra_lint::rule
