/*
 * Records every read and write of a resolved symbol in one file, tagged with the construct that
 * performs it, then settles those records against the built design. `Walk::scope` descends
 * members, symbols, statements and expressions. `part` carries a mode down an expression, `args`
 * gives each argument a mode from a `Modes` source, and `record` appends to `recording.accesses`
 * under the current `driver`. Modes the file alone cannot decide become a `Source` (via `defer`)
 * plus one `Deferred` per argument, indexed by `Mode::deferred`. `settle` resolves each source
 * once, maps targets through the answers, expands `.*` records into one access per port, and drops
 * targets that are not symbols.
 */
#include "vemra_sema/access.hpp"

#include <algorithm>

namespace vemra_sema::access {

using hir::Arg;
using hir::ExprId;
using hir::ExprKind;
using hir::Member;
using hir::StmtKind;
using hir::SymbolKind;
using hir::TypeKind;
using resolve::Resolution;
using vemra_syntax::SyntaxKind;

namespace {

// The mode a port's direction gives its connection.
Mode port_mode(const hir::Symbol& s) {
  // A symbol that is not a port, or a port written without a direction, gets UNCERTAIN.
  const SymbolKind::Port* p = s.kind.as<SymbolKind::Port>();
  if (!p || !p->direction) return UNCERTAIN;
  switch (*p->direction) {
    case SyntaxKind::INPUT_KW: return READ;
    case SyntaxKind::OUTPUT_KW: return WRITE;
    case SyntaxKind::REF_KW: return REFERENCE;
    // Any direction keyword other than input, output and ref reads and writes its connection.
    default: return READ_WRITE;
  }
}

// Keeps the list's order, so position N of a call or connection matches the Nth port; names come
// from `h.name_of`.
Ports ports_of(const hir::Hir& h, hir::List<hir::SymbolId> list) {
  Ports out;
  for (hir::SymbolId p : h[list]) out.add(h.name_of(p), port_mode(h[p]));
  return out;
}

// Whether a system task or function writes the argument at this position.
bool system_writes(std::string_view name, uint32_t position) {
  // Every name in the lists below is longer than four characters, so shorter names return false
  // before any comparison.
  if (name.size() <= 4) return false;
  // For example `$cast(dest, src)` asks position 0, which is written; position 1 is read.
  for (std::string_view first : {"$cast", "$fread", "$fgets", "$swrite", "$random", "$sformat", "$urandom"})
    if (name == first) return position == 0;
  // `$readmemh("file", mem)` writes position 1, the memory, and reads the file name at position 0.
  for (std::string_view second : {"$readmemb", "$readmemh", "$value$plusargs"})
    if (name == second) return position == 1;
  // `$fscanf(fd, fmt, a, b)` writes positions 2 and 3 and reads the descriptor and format.
  if (name == "$fscanf" || name == "$sscanf") return position >= 2;
  // Every `$dist_` function writes only its first argument.
  if (name.starts_with("$dist_")) return position == 0;
  return false;
}

// The mode of a method's argument when the design does not hold the
// method's declaration: the built-in methods that write an argument (a
// mailbox's get and peek, an associative array's first, last, next and
// prev, randomize with a list of variables) write it, not certainly; those
// that only read theirs read them; any other method, a class's whose body
// the design keeps as text, may write its arguments.
Mode method_mode(std::string_view name, uint32_t position) {
  for (std::string_view w : {"get", "try_get", "peek", "try_peek", "first", "last", "next", "prev"})
    if (name == w) return position == 0 ? UNCERTAIN : READ;
  for (std::string_view r :
       {"push_back", "push_front", "insert", "put", "try_put", "delete", "exists", "num", "size", "display"})
    if (name == r) return READ;
  // Names matching neither list, randomize included, give UNCERTAIN at every position.
  return UNCERTAIN;
}

}  // namespace

// The name table is built lazily on the first lookup by name, from the ports added so far, and
// reused afterwards; `by_name_` is mutable so a const Ports can build it.
std::optional<Mode> Ports::named(std::string_view name) const {
  if (!by_name_) {
    by_name_.emplace();
    by_name_->reserve(list_.size());
    for (const auto& [port, mode] : list_) by_name_->insert(port, mode);
  }
  const Mode* m = by_name_->find(name);
  return m ? std::optional<Mode>(*m) : std::nullopt;
}

Walk::Walk(const hir::Hir& h, const design::Scopes& scopes, FileId file, const resolve::Names& names)
    : hir_(h), scopes_(scopes), file_(file), names_(names) {}

// Returns the new source's index, which `Modes::deferred` and each `Deferred::source` hold until
// `settle` reads `recording.sources` by it.
uint32_t Walk::defer(Source source) {
  recording.sources.push_back(source);
  return static_cast<uint32_t>(recording.sources.size() - 1);
}

Mode Walk::at(const Modes& m, uint32_t position) {
  switch (m.from) {
    // Arguments past the last port are UNCERTAIN: with 3 ports, position 3 gives UNCERTAIN.
    case Modes::From::Ports: return position < m.ports->size() ? m.ports->at(position) : UNCERTAIN;
    case Modes::From::Read: return READ;
    case Modes::From::Uncertain: return UNCERTAIN;
    case Modes::From::System: return system_writes(m.system, position) ? READ_WRITE : READ;
    case Modes::From::Method: return method_mode(m.system, position);
    // Each deferred argument gets its own `Deferred` entry; the returned Mode has read, write and
    // certain all false and only its index set, so it says nothing until `settle` replaces it.
    case Modes::From::Deferred:
      recording.deferred.push_back({m.source, position});
      return Mode{.deferred = static_cast<uint32_t>(recording.deferred.size() - 1)};
  }
  return UNCERTAIN;
}

// A deferred lookup by name records position 0 with `named` set, so `settle` looks the name up
// instead; modes that are not Ports ignore the name and answer as for position 0.
Mode Walk::named(const Modes& m, hir::Str name) {
  if (m.from == Modes::From::Deferred) {
    recording.deferred.push_back({m.source, 0, name, true});
    return Mode{.deferred = static_cast<uint32_t>(recording.deferred.size() - 1)};
  }
  if (m.from != Modes::From::Ports) return at(m, 0);
  // A name that matches no port gives UNCERTAIN.
  return m.ports->named(hir_[name]).value_or(UNCERTAIN);
}

void Walk::record(resolve::Resolution target, Span span, Mode mode, bool whole) {
  // Names resolved to neither a file symbol nor Pending are dropped here; `settle` drops Pending
  // ones that end up as non-symbols.
  if (!target.is(Resolution::Tag::Symbol) && !target.is(Resolution::Tag::Pending)) return;
  recording.accesses.push_back({driver, target, span, mode, whole, false});
}

// Names kept only as text are resolved by their span and recorded UNCERTAIN and not whole.
void Walk::loose(hir::List<hir::Name> names) {
  for (const hir::Name& n : hir_[names]) {
    const Span at = hir_[n.span];
    if (std::optional<Resolution> r = names_.loose_at(at)) record(*r, at, UNCERTAIN, false);
  }
}

void Walk::reads(hir::List<ExprId> list) {
  for (ExprId e : hir_[list]) part(e, READ, true);
}

void Walk::scope(hir::ScopeId s) {
  const hir::Hir& h = hir_;
  for (const Member& m : h.members_of(s)) {
    if (const Member::Symbol* sym = m.as<Member::Symbol>()) {
      symbol(s, sym->id);
    } else if (const Member::ContinuousAssign* c = m.as<Member::ContinuousAssign>()) {
      for (ExprId a : h[c->assigns]) {
        // Each assignment of a continuous assignment is its own driver. It is walked as READ
        // because the Assignment case of `part` marks its own left side as written.
        const Driver outer = driver;
        driver = Driver::continuous_assign(a);
        part(a, READ, true);
        driver = outer;
      }
    } else if (const Member::Process* p = m.as<Member::Process>()) {
      // The outer driver is restored afterwards, so accesses after the process are not charged to
      // it.
      const Driver outer = driver;
      driver = Driver::process(p->stmt);
      stmt(p->stmt);
      driver = outer;
    } else if (const Member::IfGenerate* g = m.as<Member::IfGenerate>()) {
      for (const hir::GenerateArm& arm : h[g->arms]) {
        // Generate conditions are read before the arm's scope is walked.
        reads(arm.conditions);
        scope(arm.scope);
      }
    } else if (const Member::CaseGenerate* c = m.as<Member::CaseGenerate>()) {
      part(c->selector, READ, true);
      for (const hir::GenerateArm& arm : h[c->arms]) {
        reads(arm.conditions);
        scope(arm.scope);
      }
    } else if (const Member::LoopGenerate* l = m.as<Member::LoopGenerate>()) {
      // The header scope's symbols, such as a genvar, are visited before the header's init,
      // condition and step expressions.
      scope(l->header_scope);
      const hir::For& header = h[l->header];
      reads(header.init);
      if (header.cond) part(*header.cond, READ, true);
      reads(header.step);
      scope(l->body);
    } else if (const Member::Scope* inner = m.as<Member::Scope>()) {
      scope(inner->id);
    } else if (const Member::Opaque* o = m.as<Member::Opaque>()) {
      loose(o->names);
    }
  }
}

// Records the declared symbol as written whole at its own declaration, then reads the value, all
// under a Declaration driver for `id`.
void Walk::declaration(hir::SymbolId id, ExprId value) {
  const Driver outer = driver;
  driver = Driver::declaration(id);
  record(Resolution::symbol({file_, id}), hir_[hir_[id].span], WRITE, true);
  part(value, READ, true);
  driver = outer;
}

void Walk::symbol(hir::ScopeId s, hir::SymbolId id) {
  const hir::Hir& h = hir_;
  const SymbolKind& k = h[id].kind;
  // Definitions are descended into; classes and other kinds held as text give only their loose
  // names.
  if (const auto* def = k.as<SymbolKind::Definition>()) {
    scope(def->scope);
  } else if (const auto* c = k.as<SymbolKind::Class>()) {
    loose(c->names);
  } else if (const auto* o = k.as<SymbolKind::Other>()) {
    loose(o->names);
  } else if (const auto* port = k.as<SymbolKind::Port>()) {
    ty(port->ty);
    // Only a port's default counts as a declaration write; a parameter's default is only read.
    if (port->default_) declaration(id, *port->default_);
  } else if (const auto* param = k.as<SymbolKind::Parameter>()) {
    ty(param->ty);
    if (param->default_) part(*param->default_, READ, true);
  } else if (const hir::Data* data = k.is<SymbolKind::Net>()        ? &k.as<SymbolKind::Net>()->data
                                     : k.is<SymbolKind::Variable>() ? &k.as<SymbolKind::Variable>()->data
                                                                    : nullptr) {
    ty(data->ty);
    if (data->delay) timing(h[*data->delay]);
    if (data->init) declaration(id, *data->init);
  } else if (const auto* g = k.as<SymbolKind::Genvar>()) {
    if (g->init) declaration(id, *g->init);
  } else if (const auto* t = k.as<SymbolKind::Typedef>()) {
    ty(t->ty);
  } else if (const auto* e = k.as<SymbolKind::EnumMember>()) {
    if (e->value) part(*e->value, READ, true);
  } else if (const auto* sub = k.as<SymbolKind::Subroutine>()) {
    // The return type is walked under the outer driver; the subroutine's scope and body run under
    // its own.
    if (sub->ret) ty(h[*sub->ret]);
    const Driver outer = driver;
    driver = Driver::subroutine(id);
    scope(sub->scope);
    for (hir::StmtId st : h[sub->stmts]) stmt(st);
    driver = outer;
  } else if (const auto* inst = k.as<SymbolKind::Instance>()) {
    instance(s, id, *inst);
  }
}

void Walk::instance(hir::ScopeId s, hir::SymbolId id, const SymbolKind::Instance& inst) {
  const hir::Hir& h = hir_;
  // Parameter overrides and instance dimensions are read under the enclosing driver, not the
  // instance's.
  args(inst.params, Modes::reads());
  dims(inst.dims);
  // A definition the file declares around the instance gives its ports
  // now; any other is the design's to find.
  const hir::Str definition = h[inst.definition].text;
  const std::optional<hir::SymbolId> local = scopes_.local_definition(h, s, h[definition]);
  Ports ports;
  // `modes` points at `ports`, which lives until the end of this method, past every use by `args`.
  if (local) ports = ports_of(h, h[*local].kind.as<SymbolKind::Definition>()->ports);
  const Modes modes = local ? Modes::of(ports) : Modes::deferred(defer({Source::From::Definition, definition}));

  const Driver outer = driver;
  driver = Driver::instance(id);
  args(inst.ports, modes);
  const std::span<const Arg> list = h[inst.ports];
  // With any `.*` connection, the ports connected by name or implicitly are kept so the design can
  // leave them out of what `.*` reaches.
  if (std::any_of(list.begin(), list.end(), [](const Arg& a) { return a.is<Arg::Wildcard>(); })) {
    Star star{s, definition, local, {}};
    for (const Arg& a : list) {
      if (const Arg::Named* n = a.as<Arg::Named>()) star.connected.push_back(n->name.text);
      else if (const Arg::Implicit* i = a.as<Arg::Implicit>()) star.connected.push_back(i->name.text);
    }
    recording.stars.push_back(std::move(star));
    Recorded r{driver, Resolution::absent(), h[h[inst.definition].span], {}, true, true};
    r.star = static_cast<uint32_t>(recording.stars.size() - 1);
    recording.accesses.push_back(r);
  }
  driver = outer;
}

// A statement reads what it holds.
struct Walk::StmtParts {
  Walk& w;
  void expr(ExprId e, hir::ScopeId) { w.part(e, READ, true); }
  void stmt(hir::StmtId s, hir::ScopeId) { w.stmt(s); }
  void open(hir::ScopeId s) { w.scope(s); }
  void timing(const hir::Timing& t, hir::ScopeId) { w.timing(t); }
  void names(hir::List<hir::Name> n, hir::ScopeId) { w.loose(n); }
};

void Walk::stmt(hir::StmtId id) {
  const hir::Hir& h = hir_;
  const hir::Cases own{
      [&](const StmtKind::Foreach& fe) {
        // Foreach loop variables, declared in its own scope, are recorded as written whole at
        // their declarations.
        part(fe.array, READ, true);
        for (const Member& m : h.members_of(fe.scope))
          if (const Member::Symbol* sym = m.as<Member::Symbol>())
            record(Resolution::symbol({file_, sym->id}), h[h[sym->id].span], WRITE, true);
        if (fe.body) stmt(*fe.body);
      },
      [&](const StmtKind::Trigger& t) { part(t.event, READ_WRITE, true); },
      [&](const StmtKind::ProceduralAssign& pa) {
        // For assign and force the expression is walked as READ, so an assignment inside marks its
        // own left side; deassign and release record their expression as written. Either way the
        // driver is Other.
        const Driver outer = driver;
        driver = Driver::other();
        const bool removes = pa.keyword == SyntaxKind::DEASSIGN_KW || pa.keyword == SyntaxKind::RELEASE_KW;
        part(pa.expr, removes ? WRITE : READ, true);
        driver = outer;
      },
  };
  hir::walk(h, id, hir::FILE_SCOPE, StmtParts{*this}, own);
}

// For a scoped name, the prefix is also recorded as read whole at its own span.
void Walk::name(ExprId e, Mode mode, bool whole) {
  record(names_.at(e), hir_[hir_[e].span], mode, whole);
  if (const ExprKind::Scoped* s = hir_[e].kind.as<ExprKind::Scoped>())
    record(names_.at(s->prefix), hir_[hir_[s->prefix].span], READ, true);
}

// An operand is read whole unless the expression it stands in says
// otherwise.
struct Walk::ExprParts {
  Walk& w;
  void expr(ExprId e) { w.part(e, READ, true); }
  void type(const hir::Type& t) { w.ty(t); }
  void timing(const hir::Timing& t) { w.timing(t); }
  void args(hir::List<Arg> a) { w.args(a, Modes::uncertain()); }
  void names(hir::List<hir::Name> n) { w.loose(n); }
};

void Walk::part(ExprId e, Mode mode, bool whole) {
  const hir::Hir& h = hir_;
  // Only `++` and `--` both read and write their operand; every other unary or postfix operand is
  // read.
  auto step = [&](SyntaxKind op) { return op == SyntaxKind::PLUS_PLUS || op == SyntaxKind::MINUS_MINUS; };
  const hir::Cases own{
      [&](const ExprKind::Name&) { name(e, mode, whole); },
      [&](const ExprKind::Scoped&) { name(e, mode, whole); },
      [&](const ExprKind::Unary& x) { part(x.operand, step(x.op) ? READ_WRITE : READ, true); },
      [&](const ExprKind::Postfix& x) { part(x.operand, step(x.op) ? READ_WRITE : READ, true); },
      [&](const ExprKind::Select& x) {
        // In `a[i] = x`, `a` is written but not whole, while `i` is read whole.
        part(x.base, mode, false);
        part(x.index, READ, true);
        if (x.range) part(h[*x.range].bound, READ, true);
      },
      [&](const ExprKind::Member& x) { part(x.base, mode, false); },
      [&](const ExprKind::Call& x) { call(x); },
      // The items of a concatenation, a stream or a pattern are used as
      // the whole is.
      [&](const ExprKind::Concat& x) {
        // In `{a, b} = x` both `a` and `b` are written whole.
        for (ExprId item : h[x.items]) part(item, mode, whole);
      },
      [&](const ExprKind::Stream& x) {
        if (x.size) part(*x.size, READ, true);
        part(x.operand, mode, whole);
      },
      [&](const ExprKind::Pattern& x) {
        if (x.ty) part(*x.ty, READ, true);
        for (const hir::PatternItem& item : h[x.items]) {
          if (item.key) part(*item.key, READ, true);
          part(item.value, mode, whole);
        }
      },
      [&](const ExprKind::Assignment& x) {
        // `=` and `<=` write their left side; compound operators such as `+=` read and write it.
        const bool plain = x.op == SyntaxKind::EQ || x.op == SyntaxKind::LT_EQ;
        part(x.lhs, plain ? WRITE : READ_WRITE, true);
        part(x.rhs, READ, true);
        // An intra-assignment timing control is walked after both sides.
        if (x.timed) timing(h[*h.timing_of(e)]);
      },
  };
  hir::walk(h, e, ExprParts{*this}, own);
}

void Walk::call(const ExprKind::Call& c) {
  const hir::Hir& h = hir_;
  const ExprKind& callee = h[c.callee].kind;
  if (const ExprKind::System* sys = callee.as<ExprKind::System>()) {
    args(c.args, Modes::of_system(h[sys->text]));
  } else if (const ExprKind::Member* method = callee.as<ExprKind::Member>()) {
    // The object a method is called on is UNCERTAIN and not whole.
    part(method->base, UNCERTAIN, false);
    // A task or function of the module or interface instance it is called
    // on takes the modes its ports give, once the design finds them.
    const hir::Str name = h[method->name].text;
    const Resolution r = names_.at(method->base);
    const SymbolKind::Instance* inst =
        r.is(Resolution::Tag::Symbol) ? h[r.ref().symbol].kind.as<SymbolKind::Instance>() : nullptr;
    // An instance in this file names its definition now; a Pending base keeps its resolution for
    // `settle`; any other base falls back to the built-in method rules by name.
    if (inst) args(c.args, Modes::deferred(defer({Source::From::Method, h[inst->definition].text, name})));
    else if (r.is(Resolution::Tag::Pending)) args(c.args, Modes::deferred(defer({Source::From::Method, {}, name, r})));
    else args(c.args, Modes::of_method(h[name]));
  } else {
    // A plain call reads its callee; a subroutine of this file gives its ports directly, a Pending
    // one is deferred, and anything else makes every argument UNCERTAIN.
    part(c.callee, READ, true);
    const Resolution r = names_.at(c.callee);
    const SymbolKind::Subroutine* sub =
        r.is(Resolution::Tag::Symbol) ? h[r.ref().symbol].kind.as<SymbolKind::Subroutine>() : nullptr;
    if (sub) {
      const Ports ports = ports_of(h, sub->ports);
      args(c.args, Modes::of(ports));
    } else if (r.is(Resolution::Tag::Pending)) {
      args(c.args, Modes::deferred(defer({Source::From::Subroutine, {}, {}, r})));
    } else {
      args(c.args, Modes::uncertain());
    }
  }
}

void Walk::args(hir::List<Arg> list, const Modes& modes) {
  // Only ordered arguments advance `position`, empty ones included, so `f(a, , b)` gives `b`
  // position 2.
  uint32_t position = 0;
  for (const Arg& a : hir_[list]) {
    if (const Arg::Ordered* o = a.as<Arg::Ordered>()) {
      if (o->value) part(*o->value, at(modes, position), true);
      ++position;
    } else if (const Arg::Named* n = a.as<Arg::Named>()) {
      if (n->value) part(*n->value, named(modes, n->name.text), true);
    } else if (const Arg::Implicit* i = a.as<Arg::Implicit>()) {
      const Span span = hir_[i->name.span];
      // An implicit `.name` connection is resolved by its span and takes the mode of the port with
      // that name.
      if (std::optional<Resolution> r = names_.loose_at(span)) record(*r, span, named(modes, i->name.text), true);
    }
  }
}

// Every kind of type ends by reading its dimensions.
void Walk::ty(const hir::Type& t) {
  const hir::Hir& h = hir_;
  if (const auto* n = t.kind.as<TypeKind::Named>()) {
    part(n->name, READ, true);
  } else if (const auto* of = t.kind.as<TypeKind::TypeOf>()) {
    part(of->expr, READ, true);
  } else if (const auto* e = t.kind.as<TypeKind::Enum>()) {
    ty(h[e->base]);
  } else if (const auto* a = t.kind.as<TypeKind::Aggregate>()) {
    for (const hir::Field& f : h[a->fields]) ty(f.ty);
  } else if (const auto* o = t.kind.as<TypeKind::Opaque>()) {
    loose(o->names);
  }
  dims(t.dims);
}

void Walk::dims(hir::List<hir::Dim> list) {
  for (const hir::Dim& d : hir_[list]) {
    if (const auto* r = d.as<hir::Dim::Range>()) {
      part(r->left, READ, true);
      part(r->right, READ, true);
    } else if (const auto* z = d.as<hir::Dim::Size>()) {
      part(z->expr, READ, true);
    }
  }
}

// A repeat control reads its count before its events.
void Walk::timing(const hir::Timing& t) {
  if (const auto* d = t.as<hir::Timing::Delay>()) {
    part(d->expr, READ, true);
  } else if (const auto* ev = t.as<hir::Timing::Events>()) {
    events(ev->events);
  } else if (const auto* r = t.as<hir::Timing::Repeat>()) {
    part(r->count, READ, true);
    events(r->events);
  }
}

// Each event expression and its `iff` condition are read.
void Walk::events(hir::List<hir::Event> list) {
  for (const hir::Event& ev : hir_[list]) {
    part(ev.expr, READ, true);
    if (ev.iff) part(*ev.iff, READ, true);
  }
}

namespace {

// What a deferred mode's source comes to on the built design.
struct Found {
  // Default-built and `{}` values are Uncertain, which makes every argument UNCERTAIN.
  enum class Kind : uint8_t { Ports, Uncertain, Method } kind = Kind::Uncertain;
  Ports ports;
  std::string_view method;
};

Found found(const Design& design, FileId file, const Source& source, const resolve::Answers& answers) {
  const hir::Hir& h = design.file(file);
  switch (source.from) {
    case Source::From::Definition: {
      std::optional<SymbolRef> def = design.definition(h[source.name]);
      // A definition the design lacks gives an empty port list, so every position and name settles
      // to UNCERTAIN.
      if (!def) return {Found::Kind::Ports, {}, {}};
      return {Found::Kind::Ports,
              ports_of(design.file(def->file), design.symbol(*def).kind.as<SymbolKind::Definition>()->ports),
              {}};
    }
    case Source::From::Subroutine: {
      const Resolution r = answers(source.callee);
      const SymbolKind::Subroutine* sub =
          r.is(Resolution::Tag::Symbol) ? design.symbol(r.ref()).kind.as<SymbolKind::Subroutine>() : nullptr;
      // A callee that does not resolve to a function or task gives Uncertain.
      if (!sub) return {};
      return {Found::Kind::Ports, ports_of(design.file(r.ref().file), sub->ports), {}};
    }
    case Source::From::Method: {
      const std::string_view method = h[source.method];
      std::optional<std::string_view> instantiates;
      // An Absent callee means the walk already knew the instance and stored its definition's
      // name; otherwise the instance is resolved now and its definition's name is read from the
      // file declaring it.
      if (source.callee.is(Resolution::Tag::Absent)) {
        instantiates = h[source.name];
      } else if (const Resolution r = answers(source.callee); r.is(Resolution::Tag::Symbol)) {
        if (const SymbolKind::Instance* inst = design.symbol(r.ref()).kind.as<SymbolKind::Instance>()) {
          const hir::Hir& ih = design.file(r.ref().file);
          instantiates = ih[ih[inst->definition].text];
        }
      }
      std::optional<SymbolRef> def;
      if (instantiates) def = design.definition(*instantiates);
      const SymbolKind::Definition* body = def ? design.symbol(*def).kind.as<SymbolKind::Definition>() : nullptr;
      std::optional<hir::SymbolId> sub = body ? design.declared(def->file, body->scope, method) : std::nullopt;
      const SymbolKind::Subroutine* s = sub ? design.file(def->file)[*sub].kind.as<SymbolKind::Subroutine>() : nullptr;
      if (s) return {Found::Kind::Ports, ports_of(design.file(def->file), s->ports), {}};
      // A method not declared as a subroutine of that definition falls back to the built-in method
      // rules by its name.
      return {Found::Kind::Method, {}, method};
    }
  }
  return {};
}

}  // namespace

std::vector<Access> settle(const Design& design, FileId file, const Recording& recording,
                           const resolve::Answers& answers) {
  const hir::Hir& h = design.file(file);
  // Results are cached per source, because one source, such as an instance's connections, serves
  // many deferred arguments and is computed at most once.
  std::vector<std::optional<Found>> sources(recording.sources.size());
  auto mode = [&](const Recorded& r) -> Mode {
    if (r.mode.deferred == Mode::DECIDED) return r.mode;
    const Deferred& d = recording.deferred.at(r.mode.deferred);
    std::optional<Found>& f = sources.at(d.source);
    if (!f) f = found(design, file, recording.sources[d.source], answers);
    switch (f->kind) {
      case Found::Kind::Uncertain: return UNCERTAIN;
      // A by-name argument of a method is judged as position 0, as `Walk::named` does.
      case Found::Kind::Method: return method_mode(f->method, d.named ? 0 : d.position);
      case Found::Kind::Ports:
        if (!d.named) return d.position < f->ports.size() ? f->ports.at(d.position) : UNCERTAIN;
        return f->ports.named(h[d.name]).value_or(UNCERTAIN);
    }
    return UNCERTAIN;
  };
  std::vector<Access> out;
  out.reserve(recording.accesses.size());
  // Output keeps the recorded order; each record gives zero accesses, one, or, for `.*`, one per
  // reached port.
  for (const Recorded& r : recording.accesses) {
    if (r.wildcards) {
      const Star& star = recording.stars.at(r.star);
      std::vector<std::string_view> connected;
      for (hir::Str c : star.connected) connected.push_back(h[c]);
      // Ports reached through `.*` that do not resolve to a symbol are skipped; each one that does
      // is whole and takes its port's direction mode.
      for (const resolve::Wildcard& w : answers.wildcards(star.scope, h[star.definition], star.local, connected))
        if (w.resolution.is(Resolution::Tag::Symbol)) {
          const Mode m = port_mode(design.symbol(w.port));
          out.push_back({r.driver, w.resolution.ref(), r.span, m.read, m.write, true, m.certain, m.reference});
        }
      continue;
    }
    const Resolution target = answers(r.target);
    if (!target.is(Resolution::Tag::Symbol)) continue;
    const Mode m = mode(r);
    out.push_back({r.driver, target.ref(), r.span, m.read, m.write, r.whole, m.certain, m.reference});
  }
  return out;
}

// The resolver's open questions collect in `open` while the walk uses only `names`; `open` is then
// moved into the answers that `settle` reads.
std::vector<Access> accesses(const Design& design, FileId file) {
  const hir::Hir& h = design.file(file);
  resolve::Open open;
  const resolve::Names names =
      resolve::Resolver(h, design.scopes(file), open, file, resolve::Resolver::KeepAll{}).run();
  Walk walk(h, design.scopes(file), file, names);
  walk.scope(hir::FILE_SCOPE);
  const resolve::Answers answers(design, file, std::move(open));
  return settle(design, file, walk.recording, answers);
}

}  // namespace vemra_sema::access
