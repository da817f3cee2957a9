// The access walk: every place in one file where a symbol that name
// resolution found is read or written, with the construct that performs the
// access (a process, a continuous assignment, an instance, a declaration's
// initial value, a function or task, or something else). The linter's
// design rules judge the list; the walk only records.
//
// The walk visits the file's model alone, in source order, before the
// design is built, with the names of a first pass that keeps every answer
// (resolve.hpp): what the design decides (a target, the direction of an
// instance's or a called function's ports, what `.*` reaches) it records
// as left open. Once the design is built, `settle` gives the accesses,
// passing over the names that did not resolve to a symbol; it reads other
// files only for the ports of instantiated definitions and called
// subroutines, where their outlines keep them.
//
//   access::Walk w(h, scopes, file, first_pass_names);   // on the file's worker
//   w.scope(hir::FILE_SCOPE);
//   ... settle(design, file, w.recording, answers) ...  // once the design is built
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolve.hpp"
#include "vemra_sema/table.hpp"

namespace vemra_sema::access {

using design::Design;
using design::FileId;
using design::SymbolRef;
using vemra_text::span::Span;

// How an expression is used. A walk over the file alone may not know yet:
// then `deferred` says which of its deferred modes the design decides.
struct Mode {
  static constexpr uint32_t DECIDED = UINT32_MAX;
  bool read = false;
  bool write = false;
  bool certain = false;
  uint32_t deferred = DECIDED;
  // Passed to a `ref` port: the port shares the variable, so what the
  // other side writes is written by whatever writes the port there.
  bool reference = false;
  friend bool operator==(const Mode&, const Mode&) = default;
};
inline constexpr Mode READ{true, false, true};
inline constexpr Mode WRITE{false, true, true};
inline constexpr Mode READ_WRITE{true, true, true};
inline constexpr Mode REFERENCE{true, true, true, Mode::DECIDED, true};
// Ports without a direction, arguments that match no port, the object of a
// method call.
inline constexpr Mode UNCERTAIN{true, true, false};

// What performs an access: a tag and a 32-bit payload.
class Driver {
 public:
  enum class Tag : uint32_t {
    Process,           // payload: the StmtId of an always, initial or final block's statement
    ContinuousAssign,  // the ExprId of one assignment of a continuous assignment
    Instance,          // the SymbolId of an instance, for its port connections
    Declaration,       // the SymbolId of a symbol, for its initial value or default
    Subroutine,        // the SymbolId of a function or task, for its body
    Other,             // everything else; no payload
  };

  static Driver process(hir::StmtId s) { return {Tag::Process, hir::index(s)}; }
  static Driver continuous_assign(hir::ExprId e) { return {Tag::ContinuousAssign, hir::index(e)}; }
  static Driver instance(hir::SymbolId s) { return {Tag::Instance, hir::index(s)}; }
  static Driver declaration(hir::SymbolId s) { return {Tag::Declaration, hir::index(s)}; }
  static Driver subroutine(hir::SymbolId s) { return {Tag::Subroutine, hir::index(s)}; }
  static Driver other() { return {Tag::Other, 0}; }

  Tag tag() const { return tag_; }
  uint32_t payload() const { return payload_; }
  friend bool operator==(const Driver&, const Driver&) = default;

 private:
  Driver(Tag t, uint32_t p) : tag_(t), payload_(p) {}
  Tag tag_;
  uint32_t payload_;
};

// One read and/or write of one symbol.
struct Access {
  Driver driver;
  SymbolRef target;  // possibly in another file
  Span span;         // where the access is written
  bool read = false;
  bool write = false;
  bool whole = false;      // not through a select or member access, nor a name held as text
  bool certain = false;    // the mode is known
  bool reference = false;  // passed to a `ref` port (Mode::reference)
  friend bool operator==(const Access&, const Access&) = default;
};

// An access as a walk over the file alone records it, before the design is
// built: its target may be Pending (resolve.hpp), and the mode of a
// connection or an argument may wait for the ports the design finds
// (`Mode::deferred`). A record with `wildcards` stands for the `.*` connections
// of the instance that drives it, one access each once the design is
// built, all at `span`. `settle` turns the records into the accesses a walk
// over the built design gives, in the same order: a record whose target is
// then not a symbol gives none.
struct Recorded {
  static constexpr uint32_t DECIDED = Mode::DECIDED;

  Driver driver;
  resolve::Resolution target;  // Symbol (of the file) or Pending; Absent with `wildcards`
  Span span;
  Mode mode;  // `mode.deferred`: its entry in `Recording::deferred`, when the design decides it
  bool whole = false;
  bool wildcards = false;
  uint32_t star = 0;  // with `wildcards`: its entry in `Recording::stars`

  // Whether, once the design is built, the access may write its target
  // (and be certain to).
  bool may_write() const { return wildcards || mode.deferred != DECIDED || mode.write; }
  bool may_be_certain() const { return wildcards || mode.deferred != DECIDED || mode.certain; }
};

// Where a deferred mode's ports come from.
struct Source {
  enum class From : uint8_t {
    Definition,  // the design's definition named `name`: an instance's connections
    Subroutine,  // what `callee` resolves to, if a function or task: a call's arguments
    Method,      // the function or task `method` of the definition an instance `base` instantiates
  } from;
  hir::Str name{};    // Definition: the definition's name; Method: the instance's definition's, when known
  hir::Str method{};  // Method
  resolve::Resolution callee = resolve::Resolution::absent();  // Subroutine; Method: the instance
};

// One argument or connection whose mode a Source decides: by its position,
// or by the name it connects.
struct Deferred {
  uint32_t source;
  uint32_t position = 0;
  hir::Str name{};
  bool named = false;
};

// The `.*` connections of an instance, to be found once the design is.
struct Star {
  hir::ScopeId scope;
  hir::Str definition;
  hir::Opt<hir::SymbolId> local;    // the definition the file declares around the instance
  std::vector<hir::Str> connected;  // the ports connected by name
};

// What a walk over one file alone records.
struct Recording {
  std::vector<Recorded> accesses;  // in walk order
  std::vector<Source> sources;
  std::vector<Deferred> deferred;
  std::vector<Star> stars;
};

// A port list as the walk uses it: each port's name and the mode of its
// direction, in port order, found by position or by name. An instance may
// connect thousands of ports by name, so names are found through a table,
// made at the first lookup by name.
class Ports {
 public:
  void add(std::string_view name, Mode mode) { list_.emplace_back(name, mode); }
  size_t size() const { return list_.size(); }
  Mode at(size_t position) const { return list_[position].second; }
  // The mode of the first port of the name; none when no port has it.
  std::optional<Mode> named(std::string_view name) const;

 private:
  std::vector<std::pair<std::string_view, Mode>> list_;
  mutable std::optional<table::TextMap<Mode>> by_name_;
};

// The walk over one file alone, with the names of a first pass that keeps
// every answer: its model and scope tables are whole.
class Walk {
 public:
  Walk(const hir::Hir& h, const design::Scopes& scopes, FileId file, const resolve::Names& names);

  void scope(hir::ScopeId s);
  void stmt(hir::StmtId s);
  // One expression used in `mode`; whole is false under a select or a
  // member access.
  void part(hir::ExprId e, Mode mode, bool whole);
  void ty(const hir::Type& t);
  void timing(const hir::Timing& t);
  void events(hir::List<hir::Event> list);

  Recording recording;
  Driver driver = Driver::other();

 private:
  // Where the modes of an argument list come from.
  struct Modes {
    enum class From : uint8_t { Ports, Read, Uncertain, System, Method, Deferred } from;
    const Ports* ports = nullptr;  // for Ports
    std::string_view system{};     // for System: the task's name; for Method: the method's
    uint32_t source = 0;           // for Deferred: in `recording.sources`

    static Modes of(const Ports& p) { return {From::Ports, &p}; }
    static Modes reads() { return {From::Read}; }
    static Modes uncertain() { return {From::Uncertain}; }
    static Modes of_system(std::string_view name) { return {From::System, nullptr, name}; }
    static Modes of_method(std::string_view name) { return {From::Method, nullptr, name}; }
    static Modes deferred(uint32_t source) { return {From::Deferred, nullptr, {}, source}; }
  };
  // The mode of an argument by its position, or by its name.
  Mode at(const Modes& m, uint32_t position);
  Mode named(const Modes& m, hir::Str name);
  uint32_t defer(Source source);

  void symbol(hir::ScopeId s, hir::SymbolId id);
  void instance(hir::ScopeId s, hir::SymbolId id, const hir::SymbolKind::Instance& inst);
  void declaration(hir::SymbolId id, hir::ExprId value);
  void call(const hir::ExprKind::Call& c);
  void args(hir::List<hir::Arg> list, const Modes& modes);
  void name(hir::ExprId e, Mode mode, bool whole);
  void loose(hir::List<hir::Name> names);
  void reads(hir::List<hir::ExprId> list);
  void dims(hir::List<hir::Dim> list);
  void record(resolve::Resolution target, Span span, Mode mode, bool whole);
  // The walkers of the parts a statement or expression holds (`hir::walk`).
  struct StmtParts;
  struct ExprParts;

  const hir::Hir& hir_;
  const design::Scopes& scopes_;
  FileId file_;
  const resolve::Names& names_;
};

// The accesses a walk over the built design gives the file, from what the
// walk over it alone recorded and the answers of its first pass. Reads the
// design's models only where outlines keep them.
std::vector<Access> settle(const Design& design, FileId file, const Recording& recording,
                           const resolve::Answers& answers);

// Both steps at once, over a file of a built design whose models are whole.
std::vector<Access> accesses(const Design& design, FileId file);

}  // namespace vemra_sema::access

template <>
struct std::hash<vemra_sema::access::Driver> {
  size_t operator()(const vemra_sema::access::Driver& d) const noexcept {
    uint64_t x = (uint64_t{static_cast<uint32_t>(d.tag())} << 32) | d.payload();
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 32));
  }
};
