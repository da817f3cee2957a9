/*
 * Resolves the names of one file in two passes. The first pass, a Resolver built without a design,
 * settles only the names the file declares. Every other name becomes Pending, and the pass records
 * in Open what the design must decide: questions with their lookup plans, implicit-net candidates,
 * `p::n` records and `.*` instances. The second Resolver, built from the Design and that Open,
 * replays the candidates to fix which implicit nets exist. Answers then turns each Pending
 * resolution into its final one on request, and caches package-scoped results.
 */
#include "vemra_sema/resolve.hpp"

#include <algorithm>

#include "vemra_text/fatal.hpp"

namespace vemra_sema::resolve {

using hir::Arg;
using hir::ExprKind;
using hir::Member;
using hir::StmtKind;
using hir::SymbolKind;
using hir::TypeKind;
using Tag = Resolution::Tag;

namespace {

// The hash mixes the source with both ends of the span. Entries whose hashes are equal are told
// apart by comparing whole spans.
uint64_t span_hash(Span s) {
  return table::hash({}, vemra_text::span::raw(s.source) * 0x9E3779B9u ^ s.start ^ (s.end << 16) ^ (s.end >> 16));
}

// A Pending lookup whose question is asked only if its answer is kept:
// most names of a first pass that wait for the design are read where an
// undeclared name is let pass.
constexpr uint32_t UNASKED = UINT32_MAX;

bool builtin(std::string_view name) {
  return std::find(std::begin(BUILTIN_NAMES), std::end(BUILTIN_NAMES), name) != std::end(BUILTIN_NAMES);
}

// A statement list counts as opaque only when one of its opaque statements may declare something;
// opaque statements that declare nothing do not mark the scope.
bool holds_opaque(const hir::Hir& h, hir::List<hir::StmtId> stmts) {
  for (hir::StmtId s : h[stmts])
    if (const StmtKind::Opaque* o = h[s].kind.as<StmtKind::Opaque>(); o && hir::declares_anything(o->kept)) return true;
  return false;
}

}  // namespace

Resolution Names::at(ExprId e) const {
  // An index past the stored list reads as Absent instead of failing.
  if (hir::index(e) >= resolutions.size()) return Resolution::absent();
  return resolutions[hir::index(e)];
}

std::optional<Resolution> Names::loose_at(Span span) const {
  // Loose entries are found by the span of their name. When several were filed at one span, the
  // index points to the last one (see loose).
  const uint32_t* i = loose_index.find(span_hash(span), [&](uint32_t e) { return loose[e].span == span; });
  if (!i) return std::nullopt;
  return loose[*i].resolution;
}

Answers::Answers() = default;
Answers::Answers(Answers&&) noexcept = default;
Answers& Answers::operator=(Answers&&) noexcept = default;
Answers::~Answers() = default;

// scoped_ is taken out of open in the member initializer, before the rest of open is moved into
// the Resolver. Each record starts with a (prefix, whole) pair marked Absent, meaning not yet
// computed.
Answers::Answers(const Design& design, FileId file, Open open) : scoped_(std::move(open.scoped)) {
  scoped_answers_.assign(scoped_.size(), {Resolution::absent(), Resolution::absent()});
  resolver_ = std::make_unique<Resolver>(design, file, std::move(open));
}

Resolution Answers::operator()(Resolution r) const {
  if (!r.is(Tag::Pending)) return r;
  if (!resolver_) vemra_text::fatal::internal_error("a Pending resolution without the answers of its first pass");
  if (r.how() & (Pending::PREFIX | Pending::WHOLE)) {
    auto& [prefix, whole] = scoped_answers_.at(r.question());
    // Both halves of a `p::n` record are computed together the first time either is asked for, and
    // then reused.
    if (prefix.is(Tag::Absent)) {
      // As the walk over the built design resolves a `p::n` whose prefix
      // its file does not declare as something other than a definition.
      const Open::Scoped& sc = scoped_[r.question()];
      const Design& d = *resolver_->design_;
      const std::string_view package = resolver_->hir_[sc.package];
      whole = Resolution::unknown();
      // When the design has a package of that name, the prefix is that package and the whole is
      // its member. In every other case the whole stays Unknown.
      if (std::optional<SymbolRef> pkg = d.package(package)) {
        prefix = Resolution::symbol(*pkg);
        whole = d.member_of(package, resolver_->hir_[sc.member], 0);
      } else if (package == design::BUILTIN_PACKAGE) {
        prefix = Resolution::unknown();
      } else {
        // Any other prefix takes whatever its own first-pass resolution answers, which may itself
        // be a Pending question.
        prefix = (*this)(sc.prefix);
      }
    }
    return r.how() & Pending::WHOLE ? whole : prefix;
  }
  const Resolution a = resolver_->answer(r.question());
  // TOLERANT marks a place where an undeclared name is let pass, so Undeclared becomes Unknown
  // there.
  return (r.how() & Pending::TOLERANT) && a.is(Tag::Undeclared) ? Resolution::unknown() : a;
}

std::vector<Wildcard> Answers::wildcards(ScopeId scope, std::string_view definition, hir::Opt<SymbolId> local,
                                         std::span<const std::string_view> connected) const {
  const Design& d = *resolver_->design_;
  const FileId file = resolver_->file_;
  // A definition of the same file is used as is; otherwise the design's definition of that name is
  // used. With no definition, no port is reached.
  std::optional<SymbolRef> def = local ? std::optional<SymbolRef>(SymbolRef{file, *local}) : d.definition(definition);
  std::vector<Wildcard> reached;
  if (!def) return reached;
  const hir::Hir& dh = d.file(def->file);
  table::TextMap<bool> named;
  named.reserve(connected.size());
  for (std::string_view c : connected) named.insert(c, true);
  for (SymbolId port : dh[dh[def->symbol].kind.as<SymbolKind::Definition>()->ports]) {
    const std::string_view name = dh.name_of(port);
    // Every port not connected by name is reached by the wildcard, paired with what that port name
    // means in the instance's scope. For example, with ports a, b, c and `.a(x), .*`, ports b and
    // c are each looked up in scope.
    if (!named.contains(name)) reached.push_back({{def->file, port}, resolver_->lookup(scope, name)});
  }
  return reached;
}

Resolver::Resolver(const hir::Hir& h, const design::Scopes& scopes, Open& open)
    : design_(nullptr), hir_(h), scopes_(scopes), file_(FileId{0}), open_(&open) {
  // The candidates are moved out first; take keeps only the opaque flags and the excused names,
  // which are copied into open before env is moved.
  Env env = environment();
  std::vector<Candidate> candidates = std::move(env.candidates);
  open.env.opaque = env.opaque;
  open.env.excused = env.excused;
  take(std::move(env));
  // A candidate the file itself declares stays a symbol whatever the design
  // holds; the others are decided once it is built, in the same order.
  for (const Candidate& c : candidates) {
    if (first_lookup(c.scope, h[c.name]).is(Tag::Symbol)) continue;
    open.env.candidates.push_back(c);
    // The plan is made before the candidate is filed, so it sees only the locals filed by earlier
    // candidates. The design pass replays the candidates in this same order to rebuild that state.
    open.env.candidates.back().plan = plan(c.scope, h[c.name]);
    file_local(c);
  }
  // Every expression starts Absent; run fills in those it reaches.
  names_.resolutions.assign(h.exprs.size(), Resolution::absent());
}

Resolver::Resolver(const hir::Hir& h, const design::Scopes& scopes, Open& open, FileId file, KeepAll)
    : Resolver(h, scopes, open) {
  // KeepAll keeps design-dependent answers as questions even where a name is tolerated, so Answers
  // can decide them later (see name, opaque and scoped).
  file_ = file;
  keep_all_ = true;
}

Resolver::Resolver(const Design& design, FileId file, Open open)
    : design_(&design), hir_(design.file(file)), scopes_(design.scopes(file)), file_(file) {
  // Plans refer to indexes in steps_, so steps and questions must come from the same first pass as
  // the candidates.
  std::vector<Candidate> candidates = std::move(open.env.candidates);
  steps_ = std::move(open.env.steps);
  questions_ = std::move(open.questions);
  take(std::move(open.env));
  for (const Candidate& c : candidates) {
    const std::string_view text = hir_[c.name];
    // A candidate becomes an implicit net only when nothing supplies its name. If an import or a
    // definition of the design answers, no net is filed.
    if (!follow(c.plan, text).is(Tag::Undeclared)) continue;
    file_local(c);
  }
  // From here on, lookup answers enclosing scopes through the memo kept by outward.
  settled_ = true;
}

Resolution Resolver::answer(uint32_t question) const {
  const Question& q = questions_.at(question);
  return follow(q.plan, hir_[q.name]);
}

Plan Resolver::plan(ScopeId scope, std::string_view name) const {
  std::vector<Step>& steps = open_->env.steps;
  // A plan is a run of steps in the shared list: first is its start, and count is set once the
  // walk ends.
  Plan p{static_cast<uint32_t>(steps.size())};
  bool open = false;  // a scope passed may answer what the file cannot
  for (std::optional<ScopeId> s = scope; s; s = hir_[*s].parent) {
    if (std::optional<SymbolId> id = scopes_.declared(hir_, *s, name)) {
      steps.push_back(Step{*s, *id, Step::DECLARED});
      break;
    }
    uint8_t what = 0;
    // A scope can depend on the design only through a filed implicit net or an import. The first
    // such scope opens the plan.
    if (local(*s, name)) what |= Step::LOCAL;
    if (!scopes_.imports(*s).empty()) what |= Step::IMPORTS;
    const bool maybe = opaque_[hir::index(*s)] || excused(*s, name);
    open = open || what != 0;
    // Before the plan opens, an opaque or excused scope only sets the plan's maybe flag. After it
    // opens, such a scope is kept as a MAYBE step in its place.
    if (!open) {
      p.maybe = p.maybe || maybe;
      continue;
    }
    if (maybe) what |= Step::MAYBE;
    if (what != 0) steps.push_back(Step{*s, std::nullopt, what});
  }
  // Example: an inner scope with an import, inside an outer scope that declares the name, gives
  // two steps, IMPORTS and then DECLARED.
  p.count = static_cast<uint32_t>(steps.size()) - p.first;
  return p;
}

Resolution Resolver::follow(const Plan& plan, std::string_view name) const {
  // As `lookup` walks, but over the scopes the first pass left open.
  bool maybe = plan.maybe;
  for (uint32_t i = plan.first; i < plan.first + plan.count; ++i) {
    const Step& step = steps_.at(i);
    // A DECLARED step is always the last one, so reaching it means no inner step answered.
    if (step.what & Step::DECLARED) return Resolution::symbol({file_, *step.declared});
    if (step.what & Step::LOCAL)
      if (std::optional<ExprId> net = local(step.scope, name)) return Resolution::local(*net);
    if (step.what & Step::IMPORTS) {
      const Resolution r = design_->imported(file_, step.scope, name, 0);
      if (r.is(Tag::Symbol)) return r;
      // An import the design cannot decide yields Unknown rather than Undeclared when nothing
      // further out answers.
      maybe = maybe || r.is(Tag::Unknown);
    }
    maybe = maybe || (step.what & Step::MAYBE) != 0;
  }
  return beyond(name, maybe);
}

Env Resolver::environment() const {
  const hir::Hir& h = hir_;
  Env env;
  // One flag per scope: set when a name there cannot be proven undeclared.
  env.opaque.assign(h.scopes.size(), false);
  for (uint32_t s = 0; s < h.scopes.size(); ++s) {
    for (const Member& m : h.members_of(ScopeId{s})) {
      const Member::Opaque* o = m.as<Member::Opaque>();
      if (!o) continue;
      // A construct that may declare anything hides the whole scope.
      if (hir::declares_anything(o->kept)) {
        env.opaque[s] = true;
        continue;
      }
      // In a scope without implicit nets, a Terminal construct excuses nothing; scope() resolves
      // its names strictly.
      if (strict(ScopeId{s}, *o)) continue;
      // A construct that declares only some names excuses only those.
      for (const hir::Name& n : hir::may_declare(h, *o)) env.excused.push_back(Excused{ScopeId{s}, n.text});
    }
  }
  // Blocks and subroutines hold statements, not members, so their opaque statements mark their own
  // scopes.
  for (const hir::Stmt& st : h.stmts)
    if (const StmtKind::Block* b = st.kind.as<StmtKind::Block>(); b && holds_opaque(h, b->stmts))
      env.opaque[hir::index(b->scope)] = true;
  for (const hir::Symbol& sym : h.symbols)
    if (const SymbolKind::Subroutine* sub = sym.kind.as<SymbolKind::Subroutine>(); sub && holds_opaque(h, sub->stmts))
      env.opaque[hir::index(sub->scope)] = true;

  for (uint32_t i = 0; i < h.scopes.size(); ++i) {
    const ScopeId s{i};
    // Candidates are gathered only in scopes that either have no enclosing definition or have one
    // that allows implicit nets.
    if (!implicit_allowed(s)) continue;
    auto consider = [&](std::optional<ExprId> e) {
      if (!e) return;
      // Only a plain name can become a net. `assign {a, {b, c[0]}} = y;` yields a and b, but not
      // c.
      if (const ExprKind::Name* n = h[*e].kind.as<ExprKind::Name>())
        env.candidates.push_back(Candidate{s, n->text, *e, {}});
    };
    // A concatenation on the left of a continuous assignment declares each
    // plain name in it, at any depth of concatenation.
    auto target = [&](ExprId e, auto& self) -> void {
      if (const ExprKind::Concat* c = h[e].kind.as<ExprKind::Concat>()) {
        for (ExprId item : h[c->items]) self(item, self);
        return;
      }
      consider(e);
    };
    for (const Member& m : h.members_of(s)) {
      if (const Member::ContinuousAssign* c = m.as<Member::ContinuousAssign>()) {
        for (ExprId a : h[c->assigns])
          if (const ExprKind::Assignment* as = h[a].kind.as<ExprKind::Assignment>()) target(as->lhs, target);
      } else if (const Member::Symbol* sym = m.as<Member::Symbol>()) {
        const SymbolKind::Instance* inst = h[sym->id].kind.as<SymbolKind::Instance>();
        if (!inst) continue;
        // A port connection's value that is a plain name is a candidate, whether the port is
        // connected by name or by position.
        for (const Arg& a : h[inst->ports]) {
          if (const Arg::Named* named = a.as<Arg::Named>()) consider(named->value);
          else if (const Arg::Ordered* ordered = a.as<Arg::Ordered>()) consider(ordered->value);
        }
      }
    }
  }
  return env;
}

void Resolver::take(Env env) {
  const hir::Hir& h = hir_;
  opaque_ = std::move(env.opaque);
  for (const Excused& x : env.excused) {
    const std::string_view text = h[x.name];
    // Keyed by name and scope; the comparison keeps one entry per pair.
    excused_.insert(table::hash(text, hir::index(x.scope)), x,
                    [&](const Excused& e) { return e.scope == x.scope && h[e.name] == text; });
  }
}

// The first occurrence of a name in a scope declares its implicit net; the
// later ones only use it, and are not filed: a name connected to thousands
// of ports would otherwise make one long probe chain of equal keys.
void Resolver::file_local(const Candidate& c) {
  const std::string_view text = hir_[c.name];
  locals_.insert(table::hash(text, hir::index(c.scope)), Local{c.scope, c.name, c.expr},
                 [&](const Local& e) { return e.scope == c.scope && hir_[e.name] == text; });
}

Names Resolver::run() && {
  // The walk reaches every scope through the members of the file scope. names_ is moved out, so
  // the resolver is used up.
  scope(hir::FILE_SCOPE);
  return std::move(names_);
}

std::optional<ExprId> Resolver::local(ScopeId s, std::string_view name) const {
  if (locals_.size() == 0) return std::nullopt;
  const Local* l = locals_.find(table::hash(name, hir::index(s)),
                                [&](const Local& e) { return e.scope == s && hir_[e.name] == name; });
  if (!l) return std::nullopt;
  return l->expr;
}

bool Resolver::excused(ScopeId s, std::string_view name) const {
  if (excused_.size() == 0) return false;
  return excused_.find(table::hash(name, hir::index(s)),
                       [&](const Excused& e) { return e.scope == s && hir_[e.name] == name; }) != nullptr;
}

Resolution Resolver::lookup(ScopeId scope, std::string_view name) const {
  // Without a design, only the file's own declarations settle a name.
  if (!design_) return first_lookup(scope, name);
  bool maybe = false;
  for (std::optional<ScopeId> s = scope; s; s = hir_[*s].parent) {
    // Once settled, every scope above the starting one is answered through outward's memo. A maybe
    // gathered in the starting scope still turns an outer Undeclared into Unknown.
    if (settled_ && *s != scope) {
      const Resolution up = outward(*s, name);
      return maybe && up.is(Tag::Undeclared) ? Resolution::unknown() : up;
    }
    if (std::optional<Resolution> r = at(*s, name, maybe)) return *r;
  }
  return beyond(name, maybe);
}

Resolution Resolver::first_lookup(ScopeId scope, std::string_view name) const {
  // Only a declaration of the file settles a name before the design is
  // built: an undecided implicit net, an import or the design's
  // definitions may all answer it.
  for (std::optional<ScopeId> s = scope; s; s = hir_[*s].parent) {
    if (std::optional<SymbolId> id = scopes_.declared(hir_, *s, name)) return Resolution::symbol({file_, *id});
    // An implicit net or an import in an inner scope may shadow an outer declaration, so the walk
    // stops there undecided instead of looking further out.
    if (local(*s, name) || !scopes_.imports(*s).empty()) return Resolution::pending(UNASKED);
  }
  return Resolution::pending(UNASKED);
}

Resolution Resolver::kept(ScopeId scope, std::string_view name, Resolution r) const {
  // Only a lookup still marked UNASKED gets a question; every other resolution passes through
  // unchanged.
  return r.is(Tag::Pending) && r.question() == UNASKED ? ask(scope, name) : r;
}

Resolution Resolver::ask(ScopeId scope, std::string_view name) const {
  std::vector<Question>& questions = open_->questions;
  const uint32_t next = static_cast<uint32_t>(questions.size());
  // Each (scope, name) pair is asked once; repeat lookups return the same question index.
  auto [q, inserted] = asked_.insert(table::hash(name, hir::index(scope)), next, [&](uint32_t e) {
    return questions[e].scope == scope && hir_[questions[e].name] == name;
  });
  if (inserted) {
    // The name is a text of the file's pool: find which.
    const char* base = hir_.pool.data();
    // A question stores its name as an offset and a length into the file's pool, so the name must
    // lie inside that pool.
    if (name.data() < base || name.data() + name.size() > base + hir_.pool.size())
      vemra_text::fatal::internal_error("a first pass looked up a name from outside its file");
    questions.push_back(
        Question{scope, hir::Str{static_cast<uint32_t>(name.data() - base), static_cast<uint32_t>(name.size())},
                 plan(scope, name)});
  }
  return Resolution::pending(*q);
}

std::optional<Resolution> Resolver::at(ScopeId s, std::string_view name, bool& maybe) const {
  if (std::optional<SymbolId> id = scopes_.declared(hir_, s, name)) return Resolution::symbol({file_, *id});
  if (std::optional<ExprId> net = local(s, name)) return Resolution::local(*net);
  Resolution r = design_->imported(file_, s, name, 0);
  if (r.is(Tag::Symbol)) return r;
  // A scope that cannot decide the name only marks it maybe. This happens when an import is
  // undecided, when the scope is opaque, or when the name is excused.
  maybe |= r.is(Tag::Unknown) || opaque_[hir::index(s)] || excused(s, name);
  return std::nullopt;
}

Resolution Resolver::beyond(std::string_view name, bool maybe) const {
  if (std::optional<SymbolRef> def = design_->definition(name)) return Resolution::symbol(*def);
  // The design's definitions are reached from any scope; after them, maybe, a builtin name or a
  // name the design holds as opaque gives Unknown.
  if (maybe || builtin(name) || design_->opaque_name(name)) return Resolution::unknown();
  return Resolution::undeclared();
}

Resolution Resolver::outward(ScopeId s, std::string_view name) const {
  const uint64_t h = table::hash(name, hir::index(s));
  auto same = [&](const Outward& e) { return e.scope == s && e.name == name; };
  // Results are memoized per (scope, name), so each outer scope is walked at most once per name.
  if (const Outward* e = outward_.find(h, same)) return e->resolution;
  bool maybe = false;
  Resolution r = Resolution::undeclared();
  if (std::optional<Resolution> here = at(s, name, maybe)) {
    r = *here;
  } else {
    const std::optional<ScopeId> parent = hir_[s].parent;
    // Each level applies its own maybe to what comes from outside it, so the root passes false.
    // Example: for an opaque middle scope over a root that lacks the name, the root's Undeclared
    // becomes Unknown at the middle.
    r = parent ? outward(*parent, name) : beyond(name, false);
    if (maybe && r.is(Tag::Undeclared)) r = Resolution::unknown();
  }
  // The comparison never matches, so the entry is added without a duplicate check; the find above
  // has just missed.
  outward_.insert(h, Outward{s, name, r}, [](const Outward&) { return false; });
  return r;
}

bool Resolver::implicit_allowed(ScopeId s) const {
  std::optional<SymbolId> holder = hir::enclosing_definition(hir_, s);
  // A scope outside every definition allows implicit nets.
  return !holder || hir_[*holder].kind.as<SymbolKind::Definition>()->implicit_nets;
}

bool Resolver::strict(ScopeId s, const Member::Opaque& o) const {
  return o.kept == hir::Kept::Terminal && !implicit_allowed(s);
}

void Resolver::scope(ScopeId s) {
  const hir::Hir& h = hir_;
  for (const Member& m : h.members_of(s)) {
    if (const Member::Symbol* sym = m.as<Member::Symbol>()) {
      symbol(s, sym->id);
    } else if (const Member::ContinuousAssign* c = m.as<Member::ContinuousAssign>()) {
      exprs(s, c->assigns);
    } else if (const Member::Process* p = m.as<Member::Process>()) {
      stmt(s, p->stmt);
    } else if (const Member::IfGenerate* g = m.as<Member::IfGenerate>()) {
      // The conditions are resolved in the scope that holds the generate, and each arm's body in
      // that arm's own scope.
      for (const hir::GenerateArm& arm : h[g->arms]) {
        exprs(s, arm.conditions);
        scope(arm.scope);
      }
    } else if (const Member::CaseGenerate* c = m.as<Member::CaseGenerate>()) {
      expr(s, c->selector);
      for (const hir::GenerateArm& arm : h[c->arms]) {
        exprs(s, arm.conditions);
        scope(arm.scope);
      }
    } else if (const Member::LoopGenerate* l = m.as<Member::LoopGenerate>()) {
      // The header scope is walked first, then its init, condition and step are resolved in it;
      // the body comes last.
      scope(l->header_scope);
      const hir::For& header = h[l->header];
      exprs(l->header_scope, header.init);
      if (header.cond) expr(l->header_scope, *header.cond);
      exprs(l->header_scope, header.step);
      scope(l->body);
    } else if (const Member::Scope* inner = m.as<Member::Scope>()) {
      scope(inner->id);
    } else if (const Member::Opaque* o = m.as<Member::Opaque>()) {
      if (!strict(s, *o)) {
        opaque(s, o->names);
        continue;
      }
      // Strict names are resolved as required references, so an Undeclared stays; they have no
      // expression and are filed loose by span.
      for (const hir::Name& n : h[o->names]) loose(n, kept(s, h[n.text], lookup(s, h[n.text])));
    }
  }
}

void Resolver::symbol(ScopeId s, SymbolId id) {
  const hir::Hir& h = hir_;
  const SymbolKind& k = h[id].kind;
  if (const auto* def = k.as<SymbolKind::Definition>()) {
    scope(def->scope);
  } else if (const auto* port = k.as<SymbolKind::Port>()) {
    // The types and defaults of ports and parameters are resolved in the scope that declares them.
    ty(s, port->ty);
    if (port->default_) expr(s, *port->default_);
  } else if (const auto* param = k.as<SymbolKind::Parameter>()) {
    ty(s, param->ty);
    if (param->default_) expr(s, *param->default_);
  } else if (const hir::Data* data = k.is<SymbolKind::Net>()        ? &k.as<SymbolKind::Net>()->data
                                     : k.is<SymbolKind::Variable>() ? &k.as<SymbolKind::Variable>()->data
                                                                    : nullptr) {
    ty(s, data->ty);
    if (data->delay) timing(s, h[*data->delay]);
    if (data->init) expr(s, *data->init);
  } else if (const auto* g = k.as<SymbolKind::Genvar>()) {
    if (g->init) expr(s, *g->init);
  } else if (const auto* e = k.as<SymbolKind::EnumMember>()) {
    if (e->value) expr(s, *e->value);
  } else if (const auto* t = k.as<SymbolKind::Typedef>()) {
    ty(s, t->ty);
  } else if (const auto* sub = k.as<SymbolKind::Subroutine>()) {
    if (sub->ret) ty(s, h[*sub->ret]);
    // The return type is read in the enclosing scope; the statements are read in the subroutine's
    // own scope.
    scope(sub->scope);
    for (hir::StmtId st : h[sub->stmts]) stmt(sub->scope, st);
  } else if (const auto* inst = k.as<SymbolKind::Instance>()) {
    args(s, inst->params);
    dims(s, inst->dims);
    args(s, inst->ports);
    // Instances with `.*` are noted so that Answers::wildcards can pair their unconnected ports
    // later.
    wildcards(s, id, *inst);
  } else if (const auto* c = k.as<SymbolKind::Class>()) {
    opaque(s, c->names);
  } else if (const auto* o = k.as<SymbolKind::Other>()) {
    opaque(s, o->names);
  }
}

void Resolver::wildcards(ScopeId s, SymbolId instance, const SymbolKind::Instance& inst) {
  auto ports = hir_[inst.ports];
  if (std::any_of(ports.begin(), ports.end(), [](const Arg& a) { return a.is<Arg::Wildcard>(); }))
    open_->wildcards.push_back({instance, s});
}

// Each part is read in the scope the statement gives it.
struct Resolver::StmtParts {
  Resolver& r;
  void expr(ExprId e, ScopeId in) { r.expr(in, e); }
  void stmt(hir::StmtId st, ScopeId in) { r.stmt(in, st); }
  void open(ScopeId s) { r.scope(s); }
  void timing(const hir::Timing& t, ScopeId in) { r.timing(in, t); }
  void names(hir::List<hir::Name> n, ScopeId in) { r.opaque(in, n); }
};

void Resolver::stmt(ScopeId s, hir::StmtId id) { hir::parts(hir_, id, s, StmtParts{*this}); }

void Resolver::exprs(ScopeId s, hir::List<ExprId> list) {
  for (ExprId e : hir_[list]) expr(s, e);
}

void Resolver::name(ScopeId s, ExprId e, bool tolerant) {
  const std::string_view text = hir_[hir_[e].kind.as<ExprKind::Name>()->text];
  Resolution r = lookup(s, text);
  // A tolerated name becomes Unknown when it is undeclared or undecided. In KeepAll mode an
  // undecided name instead keeps a question flagged TOLERANT, and Answers turns an Undeclared
  // answer for it into Unknown.
  if (tolerant && keep_all_ && r.is(Tag::Pending)) r = Resolution::pending(ask(s, text).question(), Pending::TOLERANT);
  else if (tolerant && (r.is(Tag::Undeclared) || r.is(Tag::Pending))) r = Resolution::unknown();
  // An untolerated name that is still UNASKED gets its question here, through kept.
  names_.resolutions[hir::index(e)] = kept(s, text, r);
}

// An operand must be declared unless the expression it stands in says
// otherwise.
struct Resolver::ExprParts {
  Resolver& r;
  ScopeId s;
  void expr(ExprId e) { r.expr(s, e); }
  void type(const hir::Type& t) { r.ty(s, t); }
  void timing(const hir::Timing& t) { r.timing(s, t); }
  void args(hir::List<Arg> a) { r.args(s, a); }
  void names(hir::List<hir::Name> n) { r.opaque(s, n); }
};

void Resolver::expr(ScopeId s, ExprId e, bool tolerant) {
  const hir::Hir& h = hir_;
  const hir::Cases own{
      [&](const ExprKind::Name&) { name(s, e, tolerant); },
      // What is selected from may be a path when the whole may be, a
      // member's base and a pattern's keys always.
      [&](const ExprKind::Select& x) {
        expr(s, x.base, tolerant);
        // The index and the range bound must always be declared, even when the base may be a path.
        expr(s, x.index);
        if (x.range) expr(s, h[*x.range].bound);
      },
      [&](const ExprKind::Member& x) { expr(s, x.base, true); },
      [&](const ExprKind::Scoped& x) { scoped(s, e, x); },
      [&](const ExprKind::Call& x) {
        // The object of a method call and a called name must be
        // declared; the rest of a callee may be a path.
        if (const auto* method = h[x.callee].kind.as<ExprKind::Member>()) expr(s, method->base);
        else expr(s, x.callee, !h[x.callee].kind.is<ExprKind::Name>());
        args(s, x.args);
      },
      [&](const ExprKind::Pattern& x) {
        if (x.ty) expr(s, *x.ty);
        for (const hir::PatternItem& item : h[x.items]) {
          // Pattern keys may name members, so they are tolerated; values must resolve.
          if (item.key) expr(s, *item.key, true);
          expr(s, item.value);
        }
      },
  };
  // Kinds without a case in own are walked generically by hir::walk, through ExprParts.
  hir::walk(h, e, ExprParts{*this, s}, own);
}

void Resolver::scoped(ScopeId s, ExprId e, const ExprKind::Scoped& k) {
  const hir::Hir& h = hir_;
  const std::string_view member = h[h[k.member].text];
  Resolution whole = Resolution::unknown();
  // `$unit::m` is looked up only in the file scope. A miss is Undeclared, unless the file scope is
  // opaque, in which case it stays Unknown.
  if (const ExprKind::System* sys = h[k.prefix].kind.as<ExprKind::System>(); sys && h[sys->text] == "$unit") {
    if (std::optional<SymbolId> id = scopes_.declared(h, hir::FILE_SCOPE, member))
      whole = Resolution::symbol({file_, *id});
    else if (!opaque_[hir::index(hir::FILE_SCOPE)]) whole = Resolution::undeclared();
  } else if (const ExprKind::Name* p = h[k.prefix].kind.as<ExprKind::Name>()) {
    const std::string_view package = h[p->text];
    Resolution r = kept(s, package, lookup(s, package));
    // A prefix the file declares as something other than a definition is
    // that; whether any other names a package is the design's to say.
    if (!r.is(Tag::Symbol) || h[r.ref().symbol].kind.is<SymbolKind::Definition>()) {
      const uint32_t at = static_cast<uint32_t>(open_->scoped.size());
      // Outside KeepAll only a Pending prefix is kept; a prefix that is a Definition symbol is
      // reported as Unknown.
      const Resolution prefix = r.is(Tag::Pending) || keep_all_ ? r : Resolution::unknown();
      open_->scoped.push_back({e, prefix, p->text, h[k.member].text});
      // In KeepAll mode both the prefix and the whole point at the record, through the PREFIX and
      // WHOLE flags. Otherwise the whole is Unknown.
      names_.resolutions[hir::index(k.prefix)] = keep_all_ ? Resolution::pending(at, Pending::PREFIX) : prefix;
      names_.resolutions[hir::index(e)] = keep_all_ ? Resolution::pending(at, Pending::WHOLE) : Resolution::unknown();
      return;
    }
    // The prefix resolves as a required plain name; the whole stays Unknown.
    name(s, k.prefix, false);
  } else {
    expr(s, k.prefix);
  }
  names_.resolutions[hir::index(e)] = whole;
}

void Resolver::args(ScopeId s, hir::List<Arg> list) {
  for (const Arg& a : hir_[list]) {
    if (const Arg::Named* n = a.as<Arg::Named>()) {
      if (n->value) expr(s, *n->value);
    } else if (const Arg::Ordered* o = a.as<Arg::Ordered>()) {
      if (o->value) expr(s, *o->value);
    } else if (const Arg::Implicit* i = a.as<Arg::Implicit>()) {
      // An implicit `.name` connection has no expression, so its resolution is filed loose by the
      // span of the name.
      loose(i->name, kept(s, hir_[i->name.text], lookup(s, hir_[i->name.text])));
    }
  }
}

void Resolver::timing(ScopeId s, const hir::Timing& t) {
  auto events = [&](hir::List<hir::Event> list) {
    for (const hir::Event& ev : hir_[list]) {
      expr(s, ev.expr);
      if (ev.iff) expr(s, *ev.iff);
    }
  };
  if (const auto* d = t.as<hir::Timing::Delay>()) {
    expr(s, d->expr);
  } else if (const auto* ev = t.as<hir::Timing::Events>()) {
    events(ev->events);
  } else if (const auto* r = t.as<hir::Timing::Repeat>()) {
    expr(s, r->count);
    events(r->events);
  }
}

void Resolver::ty(ScopeId s, const hir::Type& t) {
  const hir::Hir& h = hir_;
  if (const auto* n = t.kind.as<TypeKind::Named>()) {
    // An interface with a modport: only the interface is a name to look up.
    if (const auto* m = h[n->name].kind.as<ExprKind::Member>()) expr(s, m->base);
    else expr(s, n->name);
  } else if (const auto* e = t.kind.as<TypeKind::Enum>()) {
    ty(s, h[e->base]);
  } else if (const auto* a = t.kind.as<TypeKind::Aggregate>()) {
    for (const hir::Field& f : h[a->fields]) ty(s, f.ty);
  } else if (const auto* of = t.kind.as<TypeKind::TypeOf>()) {
    expr(s, of->expr);
  } else if (const auto* o = t.kind.as<TypeKind::Opaque>()) {
    opaque(s, o->names);
  }
  // Dimensions are resolved for every kind of type, Opaque included.
  dims(s, t.dims);
}

void Resolver::dims(ScopeId s, hir::List<hir::Dim> list) {
  for (const hir::Dim& d : hir_[list]) {
    if (const auto* r = d.as<hir::Dim::Range>()) {
      expr(s, r->left);
      expr(s, r->right);
    } else if (const auto* z = d.as<hir::Dim::Size>()) {
      expr(s, z->expr);
    }
  }
}

void Resolver::opaque(ScopeId s, hir::List<hir::Name> names) {
  for (const hir::Name& n : hir_[names]) {
    Resolution r = lookup(s, hir_[n.text]);
    // As in name for a tolerated name: Undeclared and Pending become Unknown, except that KeepAll
    // keeps a TOLERANT question.
    if (keep_all_ && r.is(Tag::Pending)) r = Resolution::pending(ask(s, hir_[n.text]).question(), Pending::TOLERANT);
    else if (r.is(Tag::Undeclared) || r.is(Tag::Pending)) r = Resolution::unknown();
    loose(n, r);
  }
}

void Resolver::loose(const hir::Name& n, Resolution r) {
  const uint32_t at = static_cast<uint32_t>(names_.loose.size());
  const Span span = hir_[n.span];
  names_.loose.push_back({n.text, span, r});
  auto [slot, inserted] =
      names_.loose_index.insert(span_hash(span), at, [&](uint32_t e) { return names_.loose[e].span == span; });
  // A second record at the same span takes over the index slot, so loose_at returns the latest
  // one.
  if (!inserted) *slot = at;
}

}  // namespace vemra_sema::resolve
