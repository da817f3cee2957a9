// Name resolution: for every name written in one file of a design, which
// declaration it stands for, in two steps, so that a run need not keep the
// file's body until the design is built. A first pass walks the file's
// model alone, from the file scope down, and ends as the file's Names: one
// Resolution per name expression and the names lowering held only as text,
// each decided where the file's own declarations settle it and Pending
// where the design must: its question is kept with the plan of how its
// lookup goes on (`Open`). Once the design is built, `Answers` made from
// that record answer the questions exactly as one walk over the whole
// design would, and find the ports each `.*` connection reaches.
//
// Resolution is tolerant: where the design keeps something only as names,
// imports something it cannot follow, or the language may supply the name,
// the outcome is Unknown, which nobody reports. A name is Undeclared only
// when no scope on its way out, no import, no definition of the design and
// no construct held as names could supply it. Implicit nets, which a
// continuous assignment or a port connection declares by first use, are
// recognised before anything else is resolved.
//
// A Resolver belongs to one thread; the design it reads is shared. The walk
// recurses along the model, which the parser's nesting limit bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolution.hpp"
#include "vemra_sema/table.hpp"

namespace vemra_sema::resolve {

using design::Design;
using design::FileId;
using design::SymbolRef;
using hir::ExprId;
using hir::ScopeId;
using hir::SymbolId;
using vemra_text::span::Span;

// Names no declaration is needed for: they resolve to Unknown.
inline constexpr std::string_view BUILTIN_NAMES[] = {"mailbox", "process", "randomize", "semaphore", "weak_reference"};

// A name held only as text: one of a construct kept as names, or of an
// implicit `.p` connection.
struct Loose {
  hir::Str name;  // in the file's Hir
  Span span;
  Resolution resolution;
};

// What a `.*` connection reaches: a port of the definition not connected by
// name, and what its name resolves to in the instance's scope.
struct Wildcard {
  SymbolRef port;
  Resolution resolution;
};

// The names of one file, resolved.
struct Names {
  // One per expression of the file: set (not Absent) for every Name and
  // Scoped expression the walk reaches, and for the prefix of a `p::n` whose
  // `p` names a package.
  std::vector<Resolution> resolutions;
  std::vector<Loose> loose;  // in the order met

  Resolution at(ExprId e) const;
  // The resolution of the loose entry recorded last at exactly this span.
  std::optional<Resolution> loose_at(Span span) const;

  table::Table<uint32_t> loose_index;  // span -> the last entry of `loose` there
};

// How a lookup a first pass left open goes on from the first scope whose
// answer needs the design: one step per scope further out that may answer
// it, so that answering reads no name table of the file.
struct Step {
  enum : uint8_t {
    LOCAL = 1,     // an undecided implicit net of the name is declared here
    IMPORTS = 2,   // the scope imports packages
    MAYBE = 4,     // a construct kept as names here may declare the name
    DECLARED = 8,  // the scope declares the name: the lookup ends here
  };
  ScopeId scope;
  hir::Opt<SymbolId> declared;  // with DECLARED
  uint8_t what = 0;
};

struct Plan {
  uint32_t first = 0;  // in Env::steps
  uint32_t count = 0;
  bool maybe = false;  // a scope before the first step may declare the name unseen
};

// A lookup a first pass could not finish without the design: the name as
// seen from a scope of the file.
struct Question {
  ScopeId scope;
  hir::Str name;  // in the file's Hir
  Plan plan;
};

// A name that a continuous assignment or a port connection may declare as
// an implicit net, in the order such names are met.
struct Candidate {
  ScopeId scope;
  hir::Str name;
  ExprId expr;
  Plan plan;  // after a first pass: how its lookup goes on
};

// A name that a construct kept as names may declare in its scope.
struct Excused {
  ScopeId scope;
  hir::Str name;
};

// What a file's lookups need of its body: the scopes that may declare names
// the model does not hold, the names excused per scope, and the candidates
// for implicit nets. Small, so it outlives the body it was read from.
struct Env {
  std::vector<bool> opaque;  // per scope
  std::vector<Excused> excused;
  std::vector<Candidate> candidates;
  std::vector<Step> steps;  // of the plans of a first pass
};

// How a Pending resolution of a first pass that keeps every answer is
// answered: its `question()` indexes `Open::questions`, or with PREFIX or
// WHOLE `Open::scoped`; with TOLERANT an undeclared answer is Unknown, as
// for a name read where an undeclared one is let pass.
struct Pending {
  enum : uint32_t {
    TOLERANT = 1,
    PREFIX = 2,  // the prefix of a `p::n`
    WHOLE = 4,   // a `p::n` as a whole
  };
};

// What a first pass leaves open for the design to decide.
struct Open {
  Env env;
  std::vector<Question> questions;  // a Pending resolution's index
  // A `p::n` whose prefix may name a package of the design: the prefix as
  // looked up in its scope (a definition of the file, or Pending).
  struct Scoped {
    ExprId expr;
    Resolution prefix;
    hir::Str package;  // the prefix's text
    hir::Str member;
  };
  std::vector<Scoped> scoped;
  // An instance connecting `.*`, whose definition only the design finds.
  struct Wildcards {
    SymbolId instance;
    ScopeId scope;
  };
  std::vector<Wildcards> wildcards;
};

class Resolver;

// The final values of the resolutions a first pass kept, once the design is
// built: what one walk over the whole design gives each name. Answers read
// the file's model only where its outline keeps it.
class Answers {
 public:
  // For names a walk over the built design resolved: nothing is Pending.
  Answers();
  // For the resolutions a first pass that keeps every answer left in
  // `open`.
  Answers(const Design& design, FileId file, Open open);
  Answers(Answers&&) noexcept;
  Answers& operator=(Answers&&) noexcept;
  ~Answers();

  // `r` itself unless it is Pending; else its answer.
  Resolution operator()(Resolution r) const;
  // The `.*` ports of an instance in `scope` of the file instantiating
  // `definition` (its own nested definition `local`, if the file declares
  // one around it) whose names `connected` does not hold, each with what
  // its name resolves to in the scope; none when the design holds no such
  // definition.
  std::vector<Wildcard> wildcards(ScopeId scope, std::string_view definition, hir::Opt<SymbolId> local,
                                  std::span<const std::string_view> connected) const;

 private:
  std::unique_ptr<Resolver> resolver_;
  std::vector<Open::Scoped> scoped_;
  // Per entry of `scoped_`: the answers of its prefix and of the whole.
  mutable std::vector<std::pair<Resolution, Resolution>> scoped_answers_;
};

class Resolver {
 public:
  // The first pass over a file alone, while other files are still read:
  // every lookup the file decides by itself is made, and one that needs the
  // design is Pending, its question in `open`, as are `p::n` names that may
  // name a package and `.*` connections. Of the loose names only those that
  // could be undeclared are kept; a name that could only be unknown is
  // Unknown. Its symbols are given as of FileId 0: a first pass is read for
  // what it leaves open.
  Resolver(const hir::Hir& h, const design::Scopes& scopes, Open& open);
  // A first pass that keeps every answer, for a walk that records what
  // each name stands for before the design is built: every lookup that
  // needs the design is Pending with its question asked (tolerant ones
  // too), every loose name is kept, and every `p::n` whose prefix may name
  // a package is Pending (`Pending::PREFIX` and `Pending::WHOLE`). Its
  // symbols are given as of `file`.
  struct KeepAll {};
  Resolver(const hir::Hir& h, const design::Scopes& scopes, Open& open, FileId file, KeepAll);
  // Answers a first pass's questions once the design is built; the file's
  // model may be its outline, which keeps the name tables of the scopes
  // from which `lookup` is called.
  Resolver(const Design& design, FileId file, Open open);

  // Walks the whole file, for a first pass (not for answering).
  Names run() &&;

  // What the name stands for, looked up from the scope outwards.
  Resolution lookup(ScopeId scope, std::string_view name) const;
  // When answering: the answer to a first pass's question.
  Resolution answer(uint32_t question) const;

 private:
  // The opaque scopes, excused names and candidates of the file's body.
  Env environment() const;
  void take(Env env);
  // A first pass's lookup: a symbol declared in the file, else Pending.
  Resolution first_lookup(ScopeId scope, std::string_view name) const;
  // How a first pass's lookup goes on where it needs the design.
  Plan plan(ScopeId scope, std::string_view name) const;
  // The lookup a plan describes, on the design.
  Resolution follow(const Plan& plan, std::string_view name) const;
  // The question of a first pass's lookup, asked once per scope and name.
  Resolution ask(ScopeId scope, std::string_view name) const;
  // `r` as the lookup of the name from the scope, its question asked when
  // it is Pending: for an answer that is kept.
  Resolution kept(ScopeId scope, std::string_view name, Resolution r) const;
  void scope(ScopeId s);
  void symbol(ScopeId s, SymbolId id);
  void stmt(ScopeId s, hir::StmtId id);
  void expr(ScopeId s, ExprId e, bool tolerant = false);
  void exprs(ScopeId s, hir::List<ExprId> list);
  void scoped(ScopeId s, ExprId e, const hir::ExprKind::Scoped& k);
  void name(ScopeId s, ExprId e, bool tolerant);
  void args(ScopeId s, hir::List<hir::Arg> list);
  void timing(ScopeId s, const hir::Timing& t);
  void ty(ScopeId s, const hir::Type& t);
  void dims(ScopeId s, hir::List<hir::Dim> list);
  void opaque(ScopeId s, hir::List<hir::Name> names);
  void loose(const hir::Name& n, Resolution r);
  // The walkers of the parts a statement or expression holds (`hir::walk`).
  struct StmtParts;
  struct ExprParts;
  void wildcards(ScopeId s, SymbolId instance, const hir::SymbolKind::Instance& inst);
  std::optional<ExprId> local(ScopeId s, std::string_view name) const;
  // Whether an undeclared name in the scope may be an implicit net.
  bool implicit_allowed(ScopeId s) const;
  // Whether the member's names are read as written: a gate's terminals
  // where implicit nets are not allowed.
  bool strict(ScopeId s, const hir::Member::Opaque& o) const;

  struct Local {  // an implicit net: its scope, name and first occurrence
    ScopeId scope;
    hir::Str name;
    ExprId expr;
  };

  bool excused(ScopeId s, std::string_view name) const;
  void file_local(const Candidate& c);

  // One scope's own answer for a name: its declaration, implicit net or
  // import; none when the lookup goes on outwards, with `maybe` set when the
  // scope may declare the name unseen.
  std::optional<Resolution> at(ScopeId s, std::string_view name, bool& maybe) const;
  // The answer past the file scope: a definition of the design, else
  // unknown or undeclared.
  Resolution beyond(std::string_view name, bool maybe) const;
  // The answer from a scope outwards, kept: the lookups from every block of
  // a definition pass through the definition and the file scope alike.
  // Used once implicit nets are known, since they change the answers.
  Resolution outward(ScopeId s, std::string_view name) const;

  struct Outward {
    ScopeId scope;
    std::string_view name;  // in a Hir of the design, which outlives the walk
    Resolution resolution = Resolution::absent();
  };

  friend class Answers;

  const Design* design_;  // none in a first pass
  const hir::Hir& hir_;
  const design::Scopes& scopes_;
  FileId file_;
  bool settled_ = false;  // implicit nets are known
  mutable table::Table<Outward> outward_;
  std::vector<bool> opaque_;    // per scope: it may declare names the model does not hold
  table::Table<Local> locals_;  // in a first pass: the candidates left undecided
  table::Table<Excused> excused_;
  Open* open_ = nullptr;                  // in a first pass
  bool keep_all_ = false;                 // a first pass that keeps every answer
  std::vector<Question> questions_;       // when answering
  std::vector<Step> steps_;               // when answering
  mutable table::Table<uint32_t> asked_;  // (scope, name) -> its question
  Names names_;
};

}  // namespace vemra_sema::resolve
