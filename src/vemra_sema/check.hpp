// The design check of one file: names that nothing declares, packages and
// package members that do not exist (named, imported or exported), and
// instances whose definitions the design does not hold or do not take what
// they are given (ports and parameters by position and by name). Findings
// come back in the one order of a stage's findings, repeats dropped
// (vemra_text::diagnostic::sort). The instance findings of an instance
// inside a generate construct are warnings, since elaboration may never
// build it; everything else is an error.
//
// `check` reads the shared design and owns everything else, so any number
// of files of one design may be checked at once. The check also runs in two
// steps, so that a run need not keep every file's body until the design is
// built: `prepare` reads the file alone, on the worker that lowered it, after
// which `outline` may cut the file's model and scope tables to what the
// design reads; `finish` decides what was left open once the design is
// built. Both ways give the same findings.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolve.hpp"
#include "vemra_text/diagnostic.hpp"

namespace vemra_sema::check {

using vemra_text::diagnostic::Diagnostic;
using vemra_text::span::Span;

// A connection by name, `.p(x)` or `.p`, of an instance.
struct Connection {
  hir::Str name;  // in the instance's Hir
  Span span;
};

// What an instantiated definition takes in one connection list.
struct Takes {
  std::vector<std::string_view> names;   // its ports, or its parameters that are not local
  std::vector<std::string_view> locals;  // parameters that may not be overridden (none for ports)
  std::string_view kind;                 // "port" or "parameter"
  std::string_view definition;           // the instantiated name as the instance writes it
  bool complete = true;                  // the list was lowered completely

  // Appends the findings of one connection list of an instance in `h`: its
  // positional entries counted, its connections by name in order. Count
  // errors go at `count_at`.
  void given(const hir::Hir& h, uint64_t positional, std::span<const Connection> named, Span count_at,
             std::vector<Diagnostic>& out) const;
};

// The names an instantiated definition declares for its instances, in
// declaration order.
struct Instantiated {
  std::vector<std::string_view> ports;
  std::vector<std::string_view> params;  // not local
  std::vector<std::string_view> locals;  // local parameters of its body scope
};
Instantiated instantiated(const design::Design& d, design::SymbolRef definition);

// What the check of one file decides without the design, and what it needs
// of the file's body to decide the rest: no more than a few records per
// name the file leaves open.
struct Prepared {
  // A finding, or a name the design decides, in the order the check makes
  // them.
  struct Entry {
    enum class Kind : uint8_t {
      Found,     // a finding made already: `at` indexes `found`
      Name,      // undeclared if its question `at` says so
      Package,   // the same, where the name is the prefix of a `p::n`
      Prefix,    // the prefix of `scoped[at]`: an unknown package?
      Member,    // the member of `scoped[at]`: not in its package?
      Wildcard,  // `wildcards[at]`
    };
    Kind kind;
    uint32_t at;
    hir::Str text;  // of a Name
    Span span;      // of a Name
  };
  struct Scoped {  // a `p::n` whose `p` only the design decides
    hir::Str package;
    hir::Str member;
    Span package_span;
    Span member_span;
    resolve::Resolution prefix;  // Pending, or Unknown when the file declares `p` a definition
  };
  struct Wildcard {  // an instance connecting `.*` without positional entries
    hir::ScopeId scope;
    hir::Str definition;
    hir::Opt<hir::SymbolId> local;  // as for Instance
    Span star;
    uint32_t named_from = 0;  // its connections by name, in `connections`
    uint32_t named_count = 0;
  };
  // The first statement of a block or subroutine body held only as text.
  struct Unread {
    hir::ScopeId scope;
    Span at;
    hir::Kept kept;
  };
  // A scope whose members may leave names in it unchecked: the imports
  // before its first member kept as text, and that member.
  struct Members {
    hir::ScopeId scope;
    uint32_t imports_from = 0;  // in `imports`
    uint32_t imports_count = 0;
    bool opaque = false;  // it holds such a member
    Span at;
    hir::Kept kept = hir::Kept::Silent;
    vemra_syntax::SyntaxKind what = vemra_syntax::SyntaxKind::VERBATIM;  // of a Construct
  };
  // An instance or an import, in scope and member order.
  struct Item {
    hir::ScopeId scope;
    uint32_t at;  // in `instances`, or an ImportId
    bool instance;
  };
  struct Instance {
    hir::Str definition;
    hir::Opt<hir::SymbolId> local;  // the definition its own file declares around it
    Span written;
    Span whole;  // of the instance's name: where port counts go
    uint64_t positional_ports = 0;
    uint64_t positional_params = 0;
    uint32_t ports_from = 0;  // in `connections`
    uint32_t ports_count = 0;
    uint32_t params_from = 0;
    uint32_t params_count = 0;
  };

  resolve::Open open;
  std::vector<Entry> entries;
  std::vector<Diagnostic> found;
  std::vector<Scoped> scoped;
  std::vector<Wildcard> wildcards;
  std::vector<Unread> unread;
  std::vector<Members> members;
  std::vector<hir::ImportId> imports;
  std::vector<Item> items;
  std::vector<Instance> instances;
  std::vector<Connection> connections;
};

// The first step, on the file's model and scope tables alone.
Prepared prepare(const hir::Hir& h, const design::Scopes& scopes);
// Cuts the file's model and scope tables, once prepared, to what `finish`
// and other files' checks read: the model to its outline, the scope tables
// to those of packages and of the scopes around an instance connecting `.*`.
void outline(hir::Hir& h, design::Scopes& scopes, const Prepared& p);
// The second step, on the built design, whose model of the file may be the
// outline of the one prepared.
std::vector<Diagnostic> finish(const design::Design& d, design::FileId file, Prepared&& prepared);

// The findings of one file of the design: both steps at once, over whole
// models. Kept for the tests, which hold the two steps to it, and the
// benchmarks; the check command runs the two steps (the pipeline's design
// pass).
std::vector<Diagnostic> check(const design::Design& d, design::FileId file);

}  // namespace vemra_sema::check
