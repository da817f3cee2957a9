// The access walk: every place in one file where a symbol that name
// resolution found is read or written, with the construct that performs the
// access (a process, a continuous assignment, an instance, a declaration's
// initial value, a function or task, or something else). The linter's
// design rules judge the list; the walk only records.
//
// The walk visits the file's model in source order and uses the file's
// Names for every name; names that resolved to anything but a symbol are
// passed over. It reads other files only for the directions of the ports of
// instantiated definitions and called subroutines.
//
//   access::Walk w(design, file, names);
//   w.scope(hir::FILE_SCOPE);
//   ... w.accesses ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_sema/design.hpp"
#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolve.hpp"

namespace vemra_sema::access {

using design::Design;
using design::FileId;
using design::SymbolRef;
using vemra_text::span::Span;

// How an expression is used.
struct Mode {
  bool read = false;
  bool write = false;
  bool certain = false;
  friend bool operator==(const Mode&, const Mode&) = default;
};
inline constexpr Mode READ{true, false, true};
inline constexpr Mode WRITE{false, true, true};
inline constexpr Mode READ_WRITE{true, true, true};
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
  bool whole = false;    // not through a select or member access, nor a name held as text
  bool certain = false;  // the mode is known
  friend bool operator==(const Access&, const Access&) = default;
};

// An access as a walk over the file alone records it, before the design is
// built (`Walk::Record`): its target may be Pending (resolve.hpp), and the
// mode of a connection or an argument may wait for the ports the design
// finds (`deferred`). A record with `wildcards` stands for the `.*`
// connections of the instance that drives it, one access each once the
// design is built, all at `span`. Once built, `settle` turns the records
// into the accesses a walk over the built design gives, in the same order:
// a record whose target is not a symbol then records nothing.
struct Recorded {
  static constexpr uint32_t DECIDED = UINT32_MAX;

  Driver driver;
  resolve::Resolution target;  // Symbol (of any file) or Pending
  Span span;
  Mode mode;                       // unless deferred
  uint32_t deferred = DECIDED;     // else: which of the file's deferred modes decides it
  bool whole = false;
  bool wildcards = false;

  // Whether, once the design is built, the access may write its target
  // (and be certain to).
  bool may_write() const { return wildcards || deferred != DECIDED || mode.write; }
  bool may_be_certain() const { return wildcards || deferred != DECIDED || mode.certain; }
};

// A port list as the walk uses it: each port's name and the mode of its
// direction, in port order.
using Ports = std::vector<std::pair<std::string_view, Mode>>;

// The ports of the function or task a call's callee resolved to; none when
// it is not a known subroutine.
std::optional<Ports> subroutine_ports(const Design& design, const resolve::Names& names, hir::ExprId callee);

class Walk {
 public:
  Walk(const Design& design, FileId file, const resolve::Names& names);

  void scope(hir::ScopeId s);
  void stmt(hir::StmtId s);
  // One expression used in `mode`; whole is false under a select or a
  // member access.
  void part(hir::ExprId e, Mode mode, bool whole);
  void ty(const hir::Type& t);
  void timing(const hir::Timing& t);
  void events(hir::List<hir::Event> list);

  std::vector<Access> accesses;  // in the order recorded
  Driver driver = Driver::other();

 private:
  // Where the modes of an argument list come from.
  struct Modes {
    enum class From : uint8_t { Ports, Read, Uncertain, System, Method } from;
    const Ports* ports = nullptr;  // for Ports
    std::string_view system{};     // for System: the task's name; for Method: the method's

    static Modes of(const Ports& p) { return {From::Ports, &p}; }
    static Modes reads() { return {From::Read}; }
    static Modes uncertain() { return {From::Uncertain}; }
    static Modes of_system(std::string_view name) { return {From::System, nullptr, name}; }
    static Modes of_method(std::string_view name) { return {From::Method, nullptr, name}; }
    // The mode of an argument by its position, or by its name.
    Mode at(uint32_t position) const;
    Mode named(std::string_view name) const;
  };

  void symbol(hir::ScopeId s, hir::SymbolId id);
  void instance(hir::ScopeId s, hir::SymbolId id, const hir::SymbolKind::Instance& inst);
  void declaration(hir::SymbolId id, hir::ExprId value);
  void call(const hir::ExprKind::Call& c);
  void args(hir::List<hir::Arg> list, const Modes& modes);
  void name(hir::ExprId e, Mode mode, bool whole);
  void loose(hir::List<hir::Name> names);
  void reads(hir::List<hir::ExprId> list);
  void dims(hir::List<hir::Dim> list);
  void record(SymbolRef target, Span span, Mode mode, bool whole);

  const Design& design_;
  const hir::Hir& hir_;
  FileId file_;
  const resolve::Names& names_;
};

}  // namespace vemra_sema::access

template <>
struct std::hash<vemra_sema::access::Driver> {
  size_t operator()(const vemra_sema::access::Driver& d) const noexcept {
    uint64_t x = (uint64_t{static_cast<uint32_t>(d.tag())} << 32) | d.payload();
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 32));
  }
};
