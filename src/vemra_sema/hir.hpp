// The design-level representation of one file: every declaration as a
// symbol in a tree of lexical scopes, each scope's contents as members in
// source order, and procedural code, expressions and types in arenas. It
// holds no syntax node or token, only spans, 32-bit ids and texts in the
// file's own string pool. It is not an elaborated design: nothing is
// evaluated, substituted, unrolled or followed. What lowering does not take
// apart is kept as the list of names written inside it (an opaque record).
//
// Ids index the arenas of the same Hir; an element's id is the arena's
// length when it was appended, and a statement or expression comes after
// the statements and expressions inside it. Variable-length parts (member
// lists, argument lists, name lists, dimensions...) are `List<T>` ranges of
// the Hir's list arenas, and texts are `Str` ranges of its string pool, so
// a finished Hir is a handful of flat vectors. Records refer to each other
// by id only; they are read through `hir[id]`, `hir[list]` and `hir[str]`,
// which treat an id from elsewhere as a broken invariant (fatal). Spans are
// `PackedSpan`s, read as `Span`s through `hir[span]`.
//
// Tagged unions (`TypeKind`, `Dim`, `Timing`, `Arg`, `ExprKind`, `StmtKind`,
// `SymbolKind`, `Member`) hold a std::variant `v` whose alternatives are
// nested structs in the order given, with `is<T>()`, `as<T>()` and
// `index()`.
//
// A Hir is built by one call of `vemra_sema::lower::lower` and never
// changed afterwards; any number of threads may read it at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vemra_syntax/kind.hpp"
#include "vemra_text/span.hpp"

namespace vemra_sema::hir {

using vemra_syntax::SyntaxKind;
using vemra_text::span::Span;

enum class ScopeId : uint32_t {};
enum class SymbolId : uint32_t {};
enum class StmtId : uint32_t {};
enum class ExprId : uint32_t {};
// A type held by pointer: an enum's base, a type used as an expression, a
// function's return type.
enum class TypeId : uint32_t {};
// Records held by pointer, so that the rare large one does not size every
// expression, member or symbol: a timing control in an assignment or a net
// declaration, a loop header, an import, the second bound of a select.
enum class TimingId : uint32_t {};
enum class RangeId : uint32_t {};
enum class ForId : uint32_t {};
enum class ImportId : uint32_t {};
// One name of the names arena: the member named by `.name`, `::name` or a
// tagged expression, the definition an instance names, held by id for the
// same reason.
enum class NameId : uint32_t {};

template <class Id>
requires std::is_enum_v<Id>
constexpr uint32_t index(Id id) { return static_cast<uint32_t>(id); }

// An optional id in four bytes: ids never reach UINT32_MAX, which stands for
// none. It reads as std::optional does and converts to and from it.
template <class Id>
requires std::is_enum_v<Id>
class Opt {
 public:
  constexpr Opt() = default;
  constexpr Opt(std::nullopt_t) {}
  constexpr Opt(Id id) : raw_(index(id)) {}
  constexpr Opt(const std::optional<Id>& o) : raw_(o ? index(*o) : NONE) {}

  constexpr bool has_value() const { return raw_ != NONE; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr Id operator*() const { return Id{raw_}; }
  constexpr Id value_or(Id other) const { return has_value() ? Id{raw_} : other; }
  constexpr operator std::optional<Id>() const { return has_value() ? std::optional<Id>{Id{raw_}} : std::nullopt; }
  friend constexpr bool operator==(const Opt&, const Opt&) = default;
  friend constexpr bool operator==(const Opt& o, std::nullopt_t) { return !o.has_value(); }

 private:
  static constexpr uint32_t NONE = UINT32_MAX;
  uint32_t raw_ = NONE;
};

// Scope 0: the file (compilation-unit) scope.
inline constexpr ScopeId FILE_SCOPE{0};

// A span in eight bytes rather than twelve: its start, and its view and
// length packed in one word. Nearly every span of a file fits; one whose
// view or length does not is kept whole in the Hir's `long_spans`, which
// `start` then indexes. Read as a `Span` through `hir[span]`; `Hir::pack`
// makes one.
class PackedSpan {
 public:
  constexpr PackedSpan() = default;

 private:
  friend struct Hir;
  constexpr PackedSpan(uint32_t start, uint32_t rest) : start_(start), rest_(rest) {}

  static constexpr uint32_t LONG = UINT32_MAX;
  static constexpr uint32_t MAX_VIEW = 0xFFFE;
  static constexpr uint32_t MAX_LEN = 0xFFFF;

  uint32_t start_ = 0;
  uint32_t rest_ = 0;  // view << 16 | length, or LONG: start_ indexes the long spans
};

// A text of the Hir's string pool.
struct Str {
  uint32_t start = 0;
  uint32_t len = 0;
  friend bool operator==(const Str&, const Str&) = default;
};

// A range of one of the Hir's list arenas.
template <class T>
struct List {
  uint32_t first = 0;
  uint32_t count = 0;

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  friend bool operator==(const List&, const List&) = default;
};

// The accessors of a tagged union over its variant `v`; a union converts
// from any of its alternatives.
#define VEMRA_SEMA_UNION(Self)                                                                   \
  Self() = default;                                                                              \
  template <class T>                                                                             \
  requires(!std::is_same_v<std::remove_cvref_t<T>, Self>) Self(T&& x) : v(std::forward<T>(x)) {} \
  size_t index() const { return v.index(); }                                                     \
  template <class T>                                                                             \
  bool is() const {                                                                              \
    return std::holds_alternative<T>(v);                                                         \
  }                                                                                              \
  template <class T>                                                                             \
  const T* as() const {                                                                          \
    return std::get_if<T>(&v);                                                                   \
  }                                                                                              \
  template <class T>                                                                             \
  T* as() {                                                                                      \
    return std::get_if<T>(&v);                                                                   \
  }

// An identifier kept by its text (an escaped identifier without its
// backslash and the white space that ends it) and the span of its token.
struct Name {
  Str text;
  PackedSpan span;
};

enum class ScopeKind : uint8_t {
  File,        // scope 0
  Definition,  // a module, interface, program or package body
  Subroutine,  // a function or task body
  Generate,    // a generate arm or block, a loop-generate body
  Block,       // a procedural begin/end or fork/join block
  Loop,        // the header of a for, foreach or loop-generate
};

struct Dim {
  struct Range {  // [left:right]
    ExprId left;
    ExprId right;
  };
  struct Size {  // [n]; also three or more operands, as one opaque expression
    ExprId expr;
  };
  struct Unsized {};  // []
  std::variant<Range, Size, Unsized> v;
  VEMRA_SEMA_UNION(Dim)
};

struct Field;

struct TypeKind {
  struct Implicit {  // no data type, or only signing and dimensions
    std::optional<SyntaxKind> signing;
  };
  struct Builtin {  // one type keyword
    std::optional<SyntaxKind> signing;
    SyntaxKind keyword;
  };
  struct Named {  // a Name, System, Member, Scoped or Call expression
    ExprId name;
  };
  struct Enum {
    TypeId base;
    List<SymbolId> members;  // the EnumMember symbols
  };
  struct Aggregate {
    SyntaxKind keyword;  // STRUCT_KW or UNION_KW
    List<Field> fields;
  };
  struct TypeOf {  // type(operand)
    ExprId expr;
  };
  struct Opaque {
    List<Name> names;
  };
  std::variant<Implicit, Builtin, Named, Enum, Aggregate, TypeOf, Opaque> v;
  VEMRA_SEMA_UNION(TypeKind)
};

// A data type as written: packed dimensions, then the declarator's unpacked
// ones when the type was joined with a declarator.
struct Type {
  List<Dim> dims;
  TypeKind kind;
};

// A named member of a struct or union: its type alone. Nothing looks a
// member up by name in its type (a member select keeps the name it is
// written with), so a model of many structs does not keep their members'
// names and places.
struct Field {
  Type ty;
};

struct Event {
  Opt<ExprId> iff;
  ExprId expr;
  std::optional<SyntaxKind> edge;  // POSEDGE_KW, NEGEDGE_KW or EDGE_KW
};

struct Timing {
  struct Delay {  // #d, ##n
    ExprId expr;
    SyntaxKind op;  // HASH or HASH_HASH
  };
  struct Events {  // @e, @(e1 or e2)
    List<Event> events;
  };
  struct Star {};  // @*, @(*)
  struct Repeat {  // repeat (n) @(...)
    List<Event> events;
    ExprId count;
  };
  std::variant<Delay, Events, Star, Repeat> v;
  VEMRA_SEMA_UNION(Timing)
};

// One entry of a parameter override list, port connection list or call.
struct Arg {
  struct Named {  // .name(expr), .name()
    Name name;
    Opt<ExprId> value;
  };
  struct Ordered {  // positional; no value for an empty entry
    Opt<ExprId> value;
  };
  struct Implicit {  // .name
    Name name;
  };
  struct Wildcard {  // .*
    PackedSpan span;
  };
  std::variant<Named, Ordered, Implicit, Wildcard> v;
  VEMRA_SEMA_UNION(Arg)
};

// The second bound of a ranged select and how it reads.
struct Range {
  ExprId bound;   // the second bound, or the width
  SyntaxKind op;  // COLON, PLUS_COLON or MINUS_COLON
};

struct PatternItem {
  Opt<ExprId> key;  // none for a positional item
  ExprId value;
};

struct ExprKind {
  struct Name {  // an identifier; its span is the expression's
    Str text;
  };
  struct System {  // $unit, $bits: the text with its $
    Str text;
  };
  struct Keyword {  // this, super, new, null, $, default, void, a type keyword, signing
    SyntaxKind kind;
  };
  struct Literal {  // the literal's tokens joined without trivia
    Str text;
  };
  struct Unary {
    ExprId operand;
    SyntaxKind op;
  };
  struct Postfix {
    ExprId operand;
    SyntaxKind op;  // PLUS_PLUS or MINUS_MINUS
  };
  struct Binary {
    ExprId lhs;
    ExprId rhs;
    SyntaxKind op;
  };
  struct Conditional {
    ExprId cond;
    ExprId then;
    ExprId else_;
  };
  struct Select {  // base[index], base[index op bound]
    ExprId base;
    ExprId index;
    Opt<RangeId> range;  // none for a bit-select
  };
  struct Member {  // base.name
    NameId name;
    ExprId base;
  };
  struct Scoped {  // prefix::member
    NameId member;
    ExprId prefix;
  };
  struct Call {
    List<Arg> args;
    ExprId callee;
  };
  struct Concat {
    List<ExprId> items;
  };
  struct Replication {
    ExprId count;
    ExprId operand;  // a Concat
  };
  struct Stream {
    Opt<ExprId> size;
    ExprId operand;  // a Concat
    SyntaxKind dir;  // LT_LT or GT_GT
  };
  struct Pattern {
    List<PatternItem> items;
    Opt<ExprId> ty;  // the type before '{
  };
  struct Cast {
    ExprId target;  // the type, size or signing before '
    ExprId operand;
  };
  struct Inside {
    ExprId expr;
    List<ExprId> set;
  };
  struct Assignment {
    ExprId lhs;
    ExprId rhs;
    SyntaxKind op;       // EQ, LT_EQ or a compound operator
    bool timed = false;  // it has a timing control: `Hir::timing_of` the expression
  };
  struct Tagged {
    NameId member;
    Opt<ExprId> value;
  };
  struct Type {  // a data type used where an expression stands
    TypeId ty;
  };
  struct Opaque {
    List<hir::Name> names;
  };
  std::variant<Name, System, Keyword, Literal, Unary, Postfix, Binary, Conditional, Select, Member, Scoped, Call,
               Concat, Replication, Stream, Pattern, Cast, Inside, Assignment, Tagged, Type, Opaque>
      v;
  VEMRA_SEMA_UNION(ExprKind)
};

struct Expr {
  ExprKind kind;
  PackedSpan span;
};

// What a member or statement kept as names is, which decides the names it
// may declare in the scope that holds it. The first four are text the
// analysis does not read, which may declare any name; the others declare
// only what they say.
enum class Kept : uint8_t {
  Text,       // kept as written: the grammar does not cover it
  Macro,      // a usage of a macro that is not defined, kept as written
  Include,    // an include directive whose file was not read
  LeftOut,    // the definitions and packages of a file left out of the design
  Construct,  // an item lowering does not take apart
  Gate,       // a gate instance: its instance names
  Terminal,   // the names a gate instance reads: implicit nets where those are allowed
  Primitive,  // a user-defined primitive: its own name, the first written
  Silent,     // an assertion, specify block, defparam or bind: no name of the scope
};

// Whether a member kept so may declare any name of its scope.
constexpr bool declares_anything(Kept k) { return k <= Kept::Construct; }

struct CaseItem {
  List<ExprId> exprs;  // empty for default
  Opt<StmtId> stmt;
  // The block scope declaring what the item's patterns bind (`.v` in a
  // `case ... matches`), in which its expressions and statement are read.
  Opt<ScopeId> scope;
};

// The header of a for loop or a loop-generate; variables declared in it are
// symbols of the header scope.
struct For {
  List<ExprId> init;
  List<ExprId> step;
  Opt<ExprId> cond;
};

struct StmtKind {
  struct Empty {};
  struct Expr {
    ExprId expr;
  };
  struct Block {
    List<StmtId> stmts;
    ScopeId scope;
    std::optional<SyntaxKind> join;  // for fork: END_KW, JOIN_KW, JOIN_ANY_KW or JOIN_NONE_KW
  };
  struct If {
    Opt<StmtId> then;
    Opt<StmtId> else_;
    ExprId cond;
  };
  struct Case {
    List<CaseItem> items;
    Opt<ExprId> selector;
    SyntaxKind keyword;  // CASE_KW, CASEX_KW, CASEZ_KW or RANDCASE_KW
  };
  struct For {
    ForId header;
    ScopeId scope;  // the header scope
    Opt<StmtId> body;
  };
  struct Foreach {
    Opt<StmtId> body;
    ScopeId scope;  // the loop scope, which declares the loop variables
    ExprId array;
  };
  struct Loop {
    Opt<ExprId> cond;  // the count for repeat
    Opt<StmtId> body;
    SyntaxKind keyword;  // WHILE_KW, DO_KW, REPEAT_KW or FOREVER_KW
  };
  struct Timed {
    hir::Timing timing;
    Opt<StmtId> body;
  };
  struct Wait {
    Opt<ExprId> cond;
    Opt<StmtId> body;
  };
  struct Disable {  // none for disable fork
    Opt<ExprId> target;
  };
  struct Return {
    Opt<ExprId> value;
  };
  struct Break {};
  struct Continue {};
  struct Trigger {
    ExprId event;
  };
  struct ProceduralAssign {
    ExprId expr;
    SyntaxKind keyword;  // ASSIGN_KW, DEASSIGN_KW, FORCE_KW or RELEASE_KW
  };
  struct Assert {
    Opt<StmtId> pass;
    Opt<StmtId> fail;
    ExprId cond;
    SyntaxKind keyword;  // ASSERT_KW, ASSUME_KW or COVER_KW
  };
  struct Opaque {
    List<Name> names;
    Kept kept = Kept::Silent;  // Text or Macro: it may declare any name of its block
  };
  std::variant<Empty, Expr, Block, If, Case, For, Foreach, Loop, Timed, Wait, Disable, Return, Break, Continue, Trigger,
               ProceduralAssign, Assert, Opaque>
      v;
  VEMRA_SEMA_UNION(StmtKind)
};

struct Stmt {
  StmtKind kind;
  PackedSpan span;
};

// The payload of nets and variables.
struct Data {
  Type ty;
  Opt<TimingId> delay;  // the delay written in a net declaration
  Opt<ExprId> init;
};

struct SymbolKind {
  struct Definition {       // a module, interface, program, package or checker
    List<SymbolId> ports;   // in port order
    List<SymbolId> params;  // see `lower::Lower::definition`
    ScopeId scope;
    // MODULE_KW, MACROMODULE_KW, INTERFACE_KW, PROGRAM_KW, PACKAGE_KW, or
    // CHECKER_KW for a checker, kept as written: its ports and parameters
    // are not known, and its body is held only as the names in it.
    SyntaxKind keyword;
    bool ports_known = true;
    bool params_known = true;
    bool implicit_nets = true;  // an undeclared name may stand for an implicit net
    // Where its text is first not fully known (an include not read, a macro
    // not defined), an index in `Hir::unknown_text`; UINT32_MAX when known.
    uint32_t unknown_text = UINT32_MAX;
  };
  struct Class {
    List<Name> names;  // written in the class, its own name excluded
  };
  struct Port {
    Type ty;
    Opt<ExprId> default_;
    std::optional<SyntaxKind> direction;  // INPUT_KW, OUTPUT_KW, INOUT_KW or REF_KW
    std::optional<SyntaxKind> net;        // a net-type keyword or VAR_KW
  };
  struct Parameter {
    Type ty;
    Opt<ExprId> default_;
    bool local = false;    // cannot be overridden by an instance
    bool is_type = false;  // a type parameter
  };
  struct Net {
    Data data;
    SyntaxKind keyword;
  };
  struct Variable {
    Data data;
  };
  struct Genvar {
    Opt<ExprId> init;
  };
  struct Typedef {
    Type ty;
  };
  struct EnumMember {
    Opt<ExprId> value;
  };
  struct Subroutine {
    List<SymbolId> ports;
    List<StmtId> stmts;
    Opt<TypeId> ret;  // none for a task
    ScopeId scope;
    SyntaxKind keyword;  // FUNCTION_KW or TASK_KW
  };
  struct Instance {
    List<Arg> params;   // the parameter overrides
    List<Dim> dims;     // an instance array's dimensions
    List<Arg> ports;    // the port connections
    NameId definition;  // the instantiated name as written
  };
  struct Block {  // a named generate or procedural block
    ScopeId scope;
  };
  struct Label {  // the label of a statement that is not a block
    StmtId stmt;
  };
  struct Other {  // a construct kept by its names: nettype, let, modport, ...
    List<Name> names;
  };
  std::variant<Definition, Class, Port, Parameter, Net, Variable, Genvar, Typedef, EnumMember, Subroutine, Instance,
               Block, Label, Other>
      v;
  VEMRA_SEMA_UNION(SymbolKind)
};

struct Symbol {
  SymbolKind kind;
  Str name;
  PackedSpan span;  // of the declaring identifier
};

// One item of an import or export declaration.
struct Import {
  Str package;  // "*" for a star
  PackedSpan package_span;
  std::optional<Str> item;  // none for a star
  PackedSpan item_span;
  bool export_ = false;
};

struct GenerateArm {
  List<ExprId> conditions;  // empty for else and default
  ScopeId scope;            // a Generate scope
};

struct Member {
  struct Symbol {
    SymbolId id;
  };
  struct Import {
    ImportId id;
  };
  struct ContinuousAssign {
    List<ExprId> assigns;  // Assignment expressions
  };
  struct Process {  // always, initial, final
    StmtId stmt;
    PackedSpan keyword_span;
    SyntaxKind keyword;
  };
  struct IfGenerate {
    List<GenerateArm> arms;
  };
  struct CaseGenerate {
    ExprId selector;
    List<GenerateArm> arms;
  };
  struct LoopGenerate {
    ScopeId body;
    ForId header;
    ScopeId header_scope;
  };
  struct Scope {  // a generate block written directly in the scope
    ScopeId id;
  };
  struct Opaque {  // empty for an include directive whose file was not read
    List<Name> names;
    PackedSpan span;  // the construct; for an include, its directive
    Kept kept = Kept::Text;
    // The construct's node kind, which names it where it hides names of
    // its scope (a Construct).
    SyntaxKind what = SyntaxKind::VERBATIM;
  };
  std::variant<Symbol, Import, ContinuousAssign, Process, IfGenerate, CaseGenerate, LoopGenerate, Scope, Opaque> v;
  VEMRA_SEMA_UNION(Member)
};

// A bind directive instantiates a definition inside its target, so the
// names its connections and parameter values read are the target's, not
// those of the scope it is written in (which keeps it as an opaque member).
struct Bind {
  std::optional<Str> target;  // the target definition's name; none for an instance path
  Str bound;                  // the definition it instantiates
  List<Name> names;           // `.p(x)`, `(x)` and `#(.P(x))` give x; `.p` gives p
  bool all_ports = false;     // `.*`: every port of `bound`, by its name
};

struct Scope {
  List<Member> members;  // source order
  Opt<ScopeId> parent;
  Opt<SymbolId> owner;  // the symbol that names the scope
  ScopeKind kind = ScopeKind::File;
};

#undef VEMRA_SEMA_UNION

struct Hir {
  std::vector<Scope> scopes;  // scope 0 always exists
  std::vector<Symbol> symbols;
  std::vector<Stmt> stmts;
  std::vector<Expr> exprs;
  std::vector<Type> types;
  std::vector<Timing> timings;
  std::vector<For> fors;
  std::vector<Import> imports;
  std::vector<Range> ranges;
  // The timing control of each assignment that has one, by the
  // assignment's expression, in expression order; few have one, so an
  // expression does not hold room for it.
  struct Timed {
    ExprId assignment;
    TimingId timing;
  };
  std::vector<Timed> assignment_timings;

  // The arenas behind List<T>.
  std::vector<Member> members;
  std::vector<SymbolId> symbol_lists;
  std::vector<StmtId> stmt_lists;
  std::vector<ExprId> expr_lists;
  std::vector<Name> names;
  std::vector<Arg> args;
  std::vector<Dim> dims;
  std::vector<Field> fields;
  std::vector<Event> events;
  std::vector<CaseItem> case_items;
  std::vector<GenerateArm> arms;
  std::vector<PatternItem> pattern_items;
  // The places whose text is not known that definitions point at.
  std::vector<Span> unknown_text;
  // The file's bind directives, in source order; dropped by `outline`.
  std::vector<Bind> binds;

  // The string pool behind Str.
  std::vector<char> pool;
  // The spans too long, or in too late a view, to pack.
  std::vector<Span> long_spans;

  const Scope& operator[](ScopeId id) const { return at(scopes, index(id)); }
  const Symbol& operator[](SymbolId id) const { return at(symbols, index(id)); }
  const Stmt& operator[](StmtId id) const { return at(stmts, index(id)); }
  const Expr& operator[](ExprId id) const { return at(exprs, index(id)); }
  const Type& operator[](TypeId id) const { return at(types, index(id)); }
  const Timing& operator[](TimingId id) const { return at(timings, index(id)); }
  const For& operator[](ForId id) const { return at(fors, index(id)); }
  const Import& operator[](ImportId id) const { return at(imports, index(id)); }
  const Range& operator[](RangeId id) const { return at(ranges, index(id)); }
  // The timing control of an assignment expression; none when it has none.
  Opt<TimingId> timing_of(ExprId assignment) const;
  const Name& operator[](NameId id) const { return at(names, index(id)); }
  std::string_view operator[](Str s) const {
    if (s.start > pool.size() || s.len > pool.size() - s.start) [[unlikely]]
      out_of_range();
    return {pool.data() + s.start, s.len};
  }
  Span operator[](PackedSpan p) const {
    if (p.rest_ == PackedSpan::LONG) return at(long_spans, p.start_);
    return Span{vemra_text::span::SourceId{p.rest_ >> 16}, p.start_, p.start_ + (p.rest_ & 0xFFFF)};
  }
  // The span packed, or kept whole when it does not fit.
  PackedSpan pack(Span s) {
    const uint32_t view = vemra_text::span::raw(s.source);
    if (view <= PackedSpan::MAX_VIEW && s.len() <= PackedSpan::MAX_LEN) return {s.start, view << 16 | s.len()};
    long_spans.push_back(s);
    return {static_cast<uint32_t>(long_spans.size() - 1), PackedSpan::LONG};
  }
  template <class T>
  std::span<const T> operator[](List<T> l) const {
    const std::vector<T>& a = arena<T>();
    if (l.first > a.size() || l.count > a.size() - l.first) out_of_range();
    return {a.data() + l.first, l.count};
  }

  // A scope's members.
  std::span<const Member> members_of(ScopeId id) const { return (*this)[(*this)[id].members]; }
  // A symbol's name.
  std::string_view name_of(SymbolId id) const { return (*this)[(*this)[id].name]; }

  // Appends a list to its arena.
  template <class T>
  List<T> add(std::span<const T> items) {
    std::vector<T>& a = arena<T>();
    List<T> l{static_cast<uint32_t>(a.size()), static_cast<uint32_t>(items.size())};
    a.insert(a.end(), items.begin(), items.end());
    return l;
  }
  // Gives back the room the arenas do not use.
  void shrink();
  // Cuts the model to its outline: what other files' lookups read of it
  // (scopes, symbols, imports, symbol lists, texts and long spans, of the
  // members the local parameters of definitions, and the names instances
  // instantiate). Procedural code,
  // expressions, types, the other members and the lists only they use are
  // dropped, and ids into them dangle: only the design's lookups and the
  // second step of the check may read an outline.
  void outline();
  // Heap bytes held, capacity included.
  size_t memory_bytes() const;

  template <class T>
  std::vector<T>& arena() {
    return const_cast<std::vector<T>&>(std::as_const(*this).arena<T>());
  }
  template <class T>
  const std::vector<T>& arena() const {
    if constexpr (std::is_same_v<T, Member>) return members;
    else if constexpr (std::is_same_v<T, SymbolId>) return symbol_lists;
    else if constexpr (std::is_same_v<T, StmtId>) return stmt_lists;
    else if constexpr (std::is_same_v<T, ExprId>) return expr_lists;
    else if constexpr (std::is_same_v<T, Name>) return names;
    else if constexpr (std::is_same_v<T, Arg>) return args;
    else if constexpr (std::is_same_v<T, Dim>) return dims;
    else if constexpr (std::is_same_v<T, Field>) return fields;
    else if constexpr (std::is_same_v<T, Event>) return events;
    else if constexpr (std::is_same_v<T, CaseItem>) return case_items;
    else if constexpr (std::is_same_v<T, GenerateArm>) return arms;
    else {
      static_assert(std::is_same_v<T, PatternItem>, "no list arena holds this type");
      return pattern_items;
    }
  }

 private:
  template <class T>
  static const T& at(const std::vector<T>& v, uint32_t i) {
    if (i >= v.size()) [[unlikely]]
      out_of_range();
    return v[i];
  }
  [[noreturn]] static void out_of_range();
};

// Visiting a tagged union exhaustively: `visit(u, Cases{...})` calls the
// case that takes the alternative `u` holds. The cases name every
// alternative by its own type (`Skip<A, B>` names those passed over), and a
// catch-all is refused, so a kind added to a union fails to compile at
// every walk that visits it until the walk says what to do with it.
template <class... F>
struct Cases : F... {
  using F::operator()...;
};
template <class... F>
Cases(F...) -> Cases<F...>;

template <class T>
struct SkipOne {
  void operator()(const T&) const {}
};
template <class... T>
struct Skip : SkipOne<T>... {
  using SkipOne<T>::operator()...;
};

namespace detail {
struct NoAlternative {};
}  // namespace detail

template <class Union, class V>
void visit(const Union& u, V&& cases) {
  static_assert(!std::is_invocable_v<V&, const detail::NoAlternative&>,
                "name each alternative a walk handles: a catch-all case would hide a new one");
  std::visit(
      [&]<class T>(const T& x) {
        static_assert(std::is_invocable_v<V&, const T&>, "a walk does not say what to do with this alternative");
        cases(x);
      },
      u.v);
}

// The parts of each statement and expression kind, beside the kinds: the
// one place that says what each holds, so that a walk says only what it
// does differently. A kind added to StmtKind or ExprKind fails to compile
// here until its parts are given, and every walk then reaches them.
//
// `walk(h, stmt, in, w, own)` walks a statement read in scope `in`: the
// case of `own` (a `Cases` naming each kind it takes, as `visit` asks)
// that takes the statement's kind, or else its parts, in source order, on
// the walker `w`:
//   w.expr(ExprId e, ScopeId in)           an expression it holds
//   w.stmt(StmtId s, ScopeId in)           a statement directly inside it
//   w.open(ScopeId s)                      a scope it opens, before anything read in it
//   w.timing(const Timing& t, ScopeId in)  its timing control
//   w.names(List<Name> n, ScopeId in)      the names an opaque statement keeps
// where `in` is the scope the part is read in: the statement's own, or one
// it opens (a block's, a loop header's, a foreach's loop variables, the
// `.v` a case item's patterns bind). `parts` gives the parts alone.
//
// `walk(h, expr, w, own)` and `parts(h, expr, w)` do the same for an
// expression, whose parts are read in its own scope:
//   w.expr(ExprId e)           an operand, index, bound, callee or item
//   w.type(const Type& t)      the data type an expression stands for
//   w.timing(const Timing& t)  an assignment's timing control, after its sides
//   w.args(List<Arg> a)        a call's arguments, after its callee
//   w.names(List<Name> n)      the names an opaque expression keeps
namespace detail {

template <class W>
void stmt_if(W& w, Opt<StmtId> s, ScopeId in) {
  if (s) w.stmt(*s, in);
}
template <class W>
void expr_if(W& w, Opt<ExprId> e, ScopeId in) {
  if (e) w.expr(*e, in);
}
template <class W>
void exprs(const Hir& h, W& w, List<ExprId> list, ScopeId in) {
  for (ExprId e : h[list]) w.expr(e, in);
}

template <class W>
void parts(const Hir&, const StmtKind::Empty&, ScopeId, W&) {}
template <class W>
void parts(const Hir&, const StmtKind::Break&, ScopeId, W&) {}
template <class W>
void parts(const Hir&, const StmtKind::Continue&, ScopeId, W&) {}
template <class W>
void parts(const Hir&, const StmtKind::Expr& x, ScopeId in, W& w) {
  w.expr(x.expr, in);
}
template <class W>
void parts(const Hir& h, const StmtKind::Block& x, ScopeId, W& w) {
  w.open(x.scope);
  for (StmtId s : h[x.stmts]) w.stmt(s, x.scope);
}
template <class W>
void parts(const Hir&, const StmtKind::If& x, ScopeId in, W& w) {
  w.expr(x.cond, in);
  stmt_if(w, x.then, in);
  stmt_if(w, x.else_, in);
}
template <class W>
void parts(const Hir& h, const StmtKind::Case& x, ScopeId in, W& w) {
  expr_if(w, x.selector, in);
  for (const CaseItem& item : h[x.items]) {
    if (item.scope) w.open(*item.scope);
    exprs(h, w, item.exprs, item.scope.value_or(in));
    stmt_if(w, item.stmt, item.scope.value_or(in));
  }
}
template <class W>
void parts(const Hir& h, const StmtKind::For& x, ScopeId, W& w) {
  const For& header = h[x.header];
  w.open(x.scope);
  exprs(h, w, header.init, x.scope);
  expr_if(w, header.cond, x.scope);
  exprs(h, w, header.step, x.scope);
  stmt_if(w, x.body, x.scope);
}
template <class W>
void parts(const Hir&, const StmtKind::Foreach& x, ScopeId in, W& w) {
  w.expr(x.array, in);
  w.open(x.scope);
  stmt_if(w, x.body, x.scope);
}
template <class W>
void parts(const Hir&, const StmtKind::Loop& x, ScopeId in, W& w) {
  expr_if(w, x.cond, in);
  stmt_if(w, x.body, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Timed& x, ScopeId in, W& w) {
  w.timing(x.timing, in);
  stmt_if(w, x.body, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Wait& x, ScopeId in, W& w) {
  expr_if(w, x.cond, in);
  stmt_if(w, x.body, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Disable& x, ScopeId in, W& w) {
  expr_if(w, x.target, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Return& x, ScopeId in, W& w) {
  expr_if(w, x.value, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Trigger& x, ScopeId in, W& w) {
  w.expr(x.event, in);
}
template <class W>
void parts(const Hir&, const StmtKind::ProceduralAssign& x, ScopeId in, W& w) {
  w.expr(x.expr, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Assert& x, ScopeId in, W& w) {
  w.expr(x.cond, in);
  stmt_if(w, x.pass, in);
  stmt_if(w, x.fail, in);
}
template <class W>
void parts(const Hir&, const StmtKind::Opaque& x, ScopeId in, W& w) {
  w.names(x.names, in);
}

template <class W, class... E>
void operands(W& w, E... e) {
  (w.expr(e), ...);
}
template <class W>
void operand_if(W& w, Opt<ExprId> e) {
  if (e) w.expr(*e);
}

template <class W>
void parts(const Hir&, ExprId, const ExprKind::Name&, W&) {}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::System&, W&) {}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Keyword&, W&) {}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Literal&, W&) {}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Unary& x, W& w) {
  operands(w, x.operand);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Postfix& x, W& w) {
  operands(w, x.operand);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Binary& x, W& w) {
  operands(w, x.lhs, x.rhs);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Conditional& x, W& w) {
  operands(w, x.cond, x.then, x.else_);
}
template <class W>
void parts(const Hir& h, ExprId, const ExprKind::Select& x, W& w) {
  operands(w, x.base, x.index);
  if (x.range) w.expr(h[*x.range].bound);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Member& x, W& w) {
  operands(w, x.base);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Scoped& x, W& w) {
  operands(w, x.prefix);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Call& x, W& w) {
  operands(w, x.callee);
  w.args(x.args);
}
template <class W>
void parts(const Hir& h, ExprId, const ExprKind::Concat& x, W& w) {
  for (ExprId e : h[x.items]) w.expr(e);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Replication& x, W& w) {
  operands(w, x.count, x.operand);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Stream& x, W& w) {
  operand_if(w, x.size);
  operands(w, x.operand);
}
template <class W>
void parts(const Hir& h, ExprId, const ExprKind::Pattern& x, W& w) {
  operand_if(w, x.ty);
  for (const PatternItem& item : h[x.items]) {
    operand_if(w, item.key);
    operands(w, item.value);
  }
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Cast& x, W& w) {
  operands(w, x.target, x.operand);
}
template <class W>
void parts(const Hir& h, ExprId, const ExprKind::Inside& x, W& w) {
  operands(w, x.expr);
  for (ExprId e : h[x.set]) w.expr(e);
}
template <class W>
void parts(const Hir& h, ExprId id, const ExprKind::Assignment& x, W& w) {
  operands(w, x.lhs, x.rhs);
  if (x.timed) w.timing(h[*h.timing_of(id)]);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Tagged& x, W& w) {
  operand_if(w, x.value);
}
template <class W>
void parts(const Hir& h, ExprId, const ExprKind::Type& x, W& w) {
  w.type(h[x.ty]);
}
template <class W>
void parts(const Hir&, ExprId, const ExprKind::Opaque& x, W& w) {
  w.names(x.names);
}

}  // namespace detail

template <class W, class Own>
void walk(const Hir& h, StmtId id, ScopeId in, W&& w, const Own& own) {
  static_assert(!std::is_invocable_v<const Own&, const detail::NoAlternative&>,
                "name each kind a walk takes itself: a catch-all case would take a new one");
  std::visit(
      [&]<class T>(const T& x) {
        constexpr bool given = requires { detail::parts(h, x, in, w); };
        static_assert(given, "give this statement kind its parts above");
        if constexpr (std::is_invocable_v<const Own&, const T&>) own(x);
        else if constexpr (given) detail::parts(h, x, in, w);
      },
      h[id].kind.v);
}
template <class W>
void parts(const Hir& h, StmtId id, ScopeId in, W&& w) {
  walk(h, id, in, w, Cases{});
}

template <class W, class Own>
void walk(const Hir& h, ExprId id, W&& w, const Own& own) {
  static_assert(!std::is_invocable_v<const Own&, const detail::NoAlternative&>,
                "name each kind a walk takes itself: a catch-all case would take a new one");
  std::visit(
      [&]<class T>(const T& x) {
        constexpr bool given = requires { detail::parts(h, id, x, w); };
        static_assert(given, "give this expression kind its parts above");
        if constexpr (std::is_invocable_v<const Own&, const T&>) own(x);
        else if constexpr (given) detail::parts(h, id, x, w);
      },
      h[id].kind.v);
}
template <class W>
void parts(const Hir& h, ExprId id, W&& w) {
  walk(h, id, w, Cases{});
}

// A statement walker that follows the statements directly inside one
// alone, calling `f(StmtId)` on each.
template <class F>
struct Statements {
  F f;
  void stmt(StmtId s, ScopeId) const { f(s); }
  void expr(ExprId, ScopeId) const {}
  void open(ScopeId) const {}
  void timing(const Timing&, ScopeId) const {}
  void names(List<Name>, ScopeId) const {}
};
template <class F>
Statements(F) -> Statements<F>;

// The import or export a member holds, or null.
inline const Import* import_of(const Hir& h, const Member& m) {
  const Member::Import* i = m.as<Member::Import>();
  return i ? &h[i->id] : nullptr;
}

// The names a member kept as names may declare in its scope: all it holds,
// its first alone (a primitive), or none (a construct declaring nothing
// there). A gate's terminals are implicit nets only where those are
// allowed, which the caller decides.
std::span<const Name> may_declare(const Hir& h, const Member::Opaque& o);

// Whether a scope lies inside a generate construct: walking outwards, the
// first scope that is no subroutine or procedural block decides (Generate
// or Loop: inside).
bool in_generate(const Hir& h, ScopeId scope);

// The definition whose body holds the scope: the owner of the first scope,
// walking outwards, that a module, interface, program or package owns.
std::optional<SymbolId> enclosing_definition(const Hir& h, ScopeId scope);

}  // namespace vemra_sema::hir
