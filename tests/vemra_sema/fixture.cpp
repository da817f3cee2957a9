/*
 * Builds the inputs the semantic tests need and prints lowered trees as one-line strings the tests
 * compare against. File reads a source through the pipeline, parses its expanded form and lowers
 * it. Run keeps one File per source in the given order and builds a Design from copies of their
 * lowered trees, so FileId{i} names files[i]. where and shown print a symbol or resolution as
 * name@line:col, optionally with the file index. expr, type, stmt, symbol, member and scopes
 * recurse through the tree and bracket every compound form, so a tree's shape can be read from one
 * line.
 */
#include "fixture.hpp"

#include <fmt/format.h>

#include "support/memory.hpp"
#include "vemra_sema/lower.hpp"

namespace sema_fixture {

namespace hir = vemra_sema::hir;
using hir::Arg;
using hir::Dim;
using hir::ExprKind;
using hir::Hir;
using hir::Member;
using hir::StmtKind;
using hir::SymbolKind;
using hir::Timing;
using hir::TypeKind;
using vemra_syntax::SyntaxKind;

namespace {

// Quoted includes are searched in "." and served through a vemra_test::Memory built from the given
// includes map, so a test supplies each included file's text alongside its sources.
vemra_pipeline::file::File read(const std::string& path, std::string text, Files includes) {
  vemra_preproc::build::Build b;
  b.includes.quoted = {"."};
  return vemra_pipeline::file::of_text(path, std::move(text), b,
                                       std::make_unique<vemra_test::Memory>(std::move(includes)));
}

// Spelled text of a syntax kind; used for every keyword, edge, operator and direction the printers
// show.
std::string kw(SyntaxKind k) { return std::string(vemra_syntax::kind::text(k)); }

// Applies f to each item and puts sep between neighbours only, so an empty span gives "" and one
// item gives just f(item); items a and b with ", " give "a, b".
template <class T, class F>
std::string joined(std::span<const T> items, F&& f, std::string_view sep = ", ") {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += f(items[i]);
  }
  return out;
}

// Used by the final branch of each visitor below: the raw names of that form, space-separated
// inside "?[...]", e.g. "?[a b]".
std::string names(const Hir& h, hir::List<hir::Name> l) {
  return "?[" +
         joined(
             h[l], [&](const hir::Name& n) { return std::string(h[n.text]); }, " ") +
         "]";
}

// An absent expression prints as "_", the same mark sub uses for an absent statement.
std::string opt_expr(const Hir& h, std::optional<hir::ExprId> e) { return e ? expr(h, *e) : "_"; }

// A named argument prints as ".n(v)", or ".n()" when it has no value; an ordered one prints its
// expression, or "_" when empty; an implicit one ".n"; the remaining alternative ".*".
std::string arg(const Hir& h, const Arg& a) {
  if (auto* n = a.as<Arg::Named>()) return fmt::format(".{}({})", h[n->name.text], n->value ? expr(h, *n->value) : "");
  if (auto* o = a.as<Arg::Ordered>()) return opt_expr(h, o->value);
  if (auto* i = a.as<Arg::Implicit>()) return fmt::format(".{}", h[i->name.text]);
  return ".*";
}

std::string args(const Hir& h, hir::List<Arg> l) {
  return joined(h[l], [&](const Arg& a) { return arg(h, a); });
}

// A range prints as "[l:r]" and a size as "[e]"; the remaining alternative prints as "[]".
std::string dim(const Hir& h, const Dim& d) {
  if (auto* r = d.as<Dim::Range>()) return fmt::format("[{}:{}]", expr(h, r->left), expr(h, r->right));
  if (auto* s = d.as<Dim::Size>()) return fmt::format("[{}]", expr(h, s->expr));
  return "[]";
}

// Dimensions are concatenated with no separator, so two of them read like "[7:0][3]".
std::string dims(const Hir& h, hir::List<Dim> l) {
  return joined(
      h[l], [&](const Dim& d) { return dim(h, d); }, "");
}

// Each event is its optional edge keyword and a space, the expression, then " iff cond" when
// present; events are comma-separated inside "@(...)".
std::string timing(const Hir& h, const Timing& t) {
  auto events = [&](hir::List<hir::Event> l) {
    return joined(h[l], [&](const hir::Event& e) {
      std::string s = e.edge ? kw(*e.edge) + " " : "";
      s += expr(h, e.expr);
      if (e.iff) s += " iff " + expr(h, *e.iff);
      return s;
    });
  };
  // The delay's operator text is followed directly by its expression, with no space between them.
  if (auto* d = t.as<Timing::Delay>()) return kw(d->op) + expr(h, d->expr);
  if (auto* e = t.as<Timing::Events>()) return "@(" + events(e->events) + ")";
  if (t.is<Timing::Star>()) return "@*";
  // Any timing that is not a delay, an event list or "@*" is read here as a repeat.
  auto* r = t.as<Timing::Repeat>();
  return fmt::format("repeat({})@({})", expr(h, r->count), events(r->events));
}

// Returns the signing keyword with a trailing space, or nothing, so callers can prefix it straight
// onto the type keyword.
std::string signing(std::optional<SyntaxKind> s) { return s ? kw(*s) + " " : ""; }

// Shared by ports: direction, net kind and type in that order, each present part followed by a
// space, then " = default" when a default exists.
std::string port_like(const Hir& h, std::optional<SyntaxKind> dir, std::optional<SyntaxKind> net, const hir::Type& ty,
                      std::optional<hir::ExprId> dflt) {
  std::string s;
  if (dir) s += kw(*dir) + " ";
  if (net) s += kw(*net) + " ";
  s += type(h, ty);
  if (dflt) s += " = " + expr(h, *dflt);
  return s;
}

}  // namespace

// Each initializer uses the one before it: parsed comes from file's expanded parse and hir is
// lowered from parsed, so the members must be initialized in this order.
File::File(const std::string& path, std::string text, Files includes)
    : file(read(path, std::move(text), std::move(includes))),
      parsed(file.parse(vemra_pipeline::file::Form::Expanded).tree),
      hir(vemra_sema::lower::lower(parsed)) {}

// Line and column of the span's start, looked up through the session's origin map, so positions
// inside expanded text map back to their source.
std::string File::at(vemra_text::span::Span s) const {
  auto lc = file.session.origins.line_col(s.source, s.start);
  return fmt::format("{}:{}", lc.line, lc.col);
}

// Files are pushed in source order and each lowered tree is copied into hirs, so the Design owns
// its own trees while files[i] keeps the one where and shown read names from.
Run::Run(const std::vector<std::pair<std::string, std::string>>& sources) {
  std::vector<Hir> hirs;
  for (const auto& [path, text] : sources) {
    files.push_back(std::make_unique<File>(path, text));
    hirs.push_back(files.back()->hir);
  }
  design = std::make_unique<vemra_sema::design::Design>(std::move(hirs));
}

std::string where(const Run& run, vemra_sema::design::SymbolRef r, bool with_file) {
  const File& f = *run.files[static_cast<uint32_t>(r.file)];
  const hir::Symbol& s = run.design->symbol(r);
  if (with_file) return fmt::format("{}@{}:{}", f.hir[s.name], static_cast<uint32_t>(r.file), f.at(s.span));
  return fmt::format("{}@{}", f.hir[s.name], f.at(s.span));
}

// A resolution to a local prints "net@" with the index of its expression; the tags not listed here
// all print "absent".
std::string shown(const Run& run, vemra_sema::resolve::Resolution r, bool with_file) {
  using Tag = vemra_sema::resolve::Resolution::Tag;
  switch (r.tag()) {
    case Tag::Symbol: return where(run, r.ref(), with_file);
    case Tag::Local: return fmt::format("net@{}", hir::index(r.expr()));
    case Tag::Unknown: return "unknown";
    case Tag::Undeclared: return "undeclared";
    default: return "absent";
  }
}

// Recurses once per nesting level of the expression, and every unary, postfix, binary and
// conditional form is wrapped in parentheses: a + b prints "(a + b)", and a + b + c prints "((a +
// b) + c)" if the tree nests to the left.
std::string expr(const Hir& h, hir::ExprId id) {
  const hir::Expr& e = h[id];
  return std::visit(
      [&](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, ExprKind::Name>) return std::string(h[k.text]);
        else if constexpr (std::is_same_v<T, ExprKind::System>) return std::string(h[k.text]);
        else if constexpr (std::is_same_v<T, ExprKind::Keyword>) return "<" + kw(k.kind) + ">";
        else if constexpr (std::is_same_v<T, ExprKind::Literal>) return std::string(h[k.text]);
        else if constexpr (std::is_same_v<T, ExprKind::Unary>)
          return fmt::format("({}{})", kw(k.op), expr(h, k.operand));
        else if constexpr (std::is_same_v<T, ExprKind::Postfix>)
          return fmt::format("({}{})", expr(h, k.operand), kw(k.op));
        else if constexpr (std::is_same_v<T, ExprKind::Binary>)
          return fmt::format("({} {} {})", expr(h, k.lhs), kw(k.op), expr(h, k.rhs));
        else if constexpr (std::is_same_v<T, ExprKind::Conditional>)
          return fmt::format("({} ? {} : {})", expr(h, k.cond), expr(h, k.then), expr(h, k.else_));
        else if constexpr (std::is_same_v<T, ExprKind::Select>) {
          // A part-select's operator and bound follow the index inside the same brackets; a plain
          // index leaves r empty.
          std::string r = k.range ? kw(h[*k.range].op) + expr(h, h[*k.range].bound) : "";
          return fmt::format("{}[{}{}]", expr(h, k.base), expr(h, k.index), r);
        } else if constexpr (std::is_same_v<T, ExprKind::Member>)
          return fmt::format("{}.{}", expr(h, k.base), h[h[k.name].text]);
        else if constexpr (std::is_same_v<T, ExprKind::Scoped>)
          return fmt::format("{}::{}", expr(h, k.prefix), h[h[k.member].text]);
        else if constexpr (std::is_same_v<T, ExprKind::Call>)
          return fmt::format("{}({})", expr(h, k.callee), args(h, k.args));
        else if constexpr (std::is_same_v<T, ExprKind::Concat>)
          return "{" + joined(h[k.items], [&](hir::ExprId x) { return expr(h, x); }) + "}";
        else if constexpr (std::is_same_v<T, ExprKind::Replication>)
          return fmt::format("{{{}{}}}", expr(h, k.count), expr(h, k.operand));
        else if constexpr (std::is_same_v<T, ExprKind::Stream>)
          return fmt::format("{{{} {}{}}}", kw(k.dir), k.size ? expr(h, *k.size) + " " : "", expr(h, k.operand));
        else if constexpr (std::is_same_v<T, ExprKind::Pattern>) {
          // A keyed pattern item prints "key: value", an unkeyed one just its value; the whole
          // pattern is prefixed by its type expression, if any, and an apostrophe.
          std::string items = joined(h[k.items], [&](const hir::PatternItem& p) {
            return p.key ? expr(h, *p.key) + ": " + expr(h, p.value) : expr(h, p.value);
          });
          return fmt::format("{}'{{{}}}", k.ty ? expr(h, *k.ty) : "", items);
        } else if constexpr (std::is_same_v<T, ExprKind::Cast>)
          return fmt::format("{}'({})", expr(h, k.target), expr(h, k.operand));
        else if constexpr (std::is_same_v<T, ExprKind::Inside>)
          return fmt::format("({} inside {{{}}})", expr(h, k.expr),
                             joined(h[k.set], [&](hir::ExprId x) { return expr(h, x); }));
        else if constexpr (std::is_same_v<T, ExprKind::Assignment>)
          return fmt::format("({} {} {}{})", expr(h, k.lhs), kw(k.op),
                             k.timed ? timing(h, h[*h.timing_of(id)]) + " " : "", expr(h, k.rhs));
        else if constexpr (std::is_same_v<T, ExprKind::Tagged>)
          return fmt::format("tagged {}{}", h[h[k.member].text], k.value ? " " + expr(h, *k.value) : "");
        else if constexpr (std::is_same_v<T, ExprKind::Type>) return "type:" + type(h, h[k.ty]);
        else return names(h, k.names);
      },
      e.kind.v);
}

// An implicit type with a signing shows only that keyword; named types print "named " and their
// name, enums their base type and member names, aggregates the type of each field separated by ";
// ".
std::string type(const Hir& h, const hir::Type& t) {
  std::string base = std::visit(
      [&](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, TypeKind::Implicit>) return k.signing ? kw(*k.signing) : "implicit";
        else if constexpr (std::is_same_v<T, TypeKind::Builtin>) return signing(k.signing) + kw(k.keyword);
        else if constexpr (std::is_same_v<T, TypeKind::Named>) return "named " + expr(h, k.name);
        else if constexpr (std::is_same_v<T, TypeKind::Enum>)
          return fmt::format("enum({}){{{}}}", type(h, h[k.base]),
                             joined(h[k.members], [&](hir::SymbolId s) { return std::string(h.name_of(s)); }));
        else if constexpr (std::is_same_v<T, TypeKind::Aggregate>)
          return fmt::format("{}{{{}}}", kw(k.keyword),
                             joined(
                                 h[k.fields], [&](const hir::Field& f) { return type(h, f.ty); }, "; "));
        else if constexpr (std::is_same_v<T, TypeKind::TypeOf>) return "type(" + expr(h, k.expr) + ")";
        else return names(h, k.names);
      },
      t.kind.v);
  // Packed or unpacked dimensions always come after the base spelling, e.g. a builtin with a range
  // reads like the keyword followed by "[7:0]".
  return base + dims(h, t.dims);
}

// Recurses through nested statements; sub prints "_" for an absent branch or body, so an if
// without else ends in " _)".
std::string stmt(const Hir& h, hir::StmtId id) {
  auto sub = [&](std::optional<hir::StmtId> s) { return s ? stmt(h, *s) : std::string("_"); };
  return std::visit(
      [&](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, StmtKind::Empty>) return ";";
        else if constexpr (std::is_same_v<T, StmtKind::Expr>) return expr(h, k.expr);
        else if constexpr (std::is_same_v<T, StmtKind::Block>) {
          // A block with a join is a fork; a labelled block adds ":name", taken from its scope's
          // owner symbol.
          std::string head = k.join ? "fork" : "begin";
          if (auto owner = h[k.scope].owner) head += ":" + std::string(h.name_of(*owner));
          std::string body = joined(
              h[k.stmts], [&](hir::StmtId s) { return stmt(h, s); }, " ");
          // The scope index follows "#", the body only when non-empty, and the join keyword is
          // appended only for forks.
          return fmt::format("({} #{}{}{}{})", head, hir::index(k.scope), body.empty() ? "" : " ", body,
                             k.join ? " " + kw(*k.join) : "");
        } else if constexpr (std::is_same_v<T, StmtKind::If>)
          return fmt::format("(if {} {} {})", expr(h, k.cond), sub(k.then), sub(k.else_));
        else if constexpr (std::is_same_v<T, StmtKind::Case>) {
          std::string items = joined(
              h[k.items],
              [&](const hir::CaseItem& c) {
                std::string e = joined(h[c.exprs], [&](hir::ExprId x) { return expr(h, x); });
                // A case item with no expressions is the default item.
                return (e.empty() ? std::string("default") : e) + ": " + sub(c.stmt);
              },
              "; ");
          return fmt::format("({} {} {})", kw(k.keyword), opt_expr(h, k.selector), items);
        } else if constexpr (std::is_same_v<T, StmtKind::For>) {
          auto list = [&](hir::List<hir::ExprId> l) { return joined(h[l], [&](hir::ExprId x) { return expr(h, x); }); };
          const hir::For& header = h[k.header];
          // For loops show their own scope index, then init list, condition and step list in
          // brackets, as the for header stores them.
          return fmt::format("(for #{} [{}; {}; {}] {})", hir::index(k.scope), list(header.init),
                             opt_expr(h, header.cond), list(header.step), sub(k.body));
        } else if constexpr (std::is_same_v<T, StmtKind::Foreach>)
          return fmt::format("(foreach #{} {} {})", hir::index(k.scope), expr(h, k.array), sub(k.body));
        else if constexpr (std::is_same_v<T, StmtKind::Loop>)
          return fmt::format("({} {} {})", kw(k.keyword), opt_expr(h, k.cond), sub(k.body));
        else if constexpr (std::is_same_v<T, StmtKind::Timed>)
          return fmt::format("({} {})", timing(h, k.timing), sub(k.body));
        else if constexpr (std::is_same_v<T, StmtKind::Wait>)
          return fmt::format("(wait {} {})", opt_expr(h, k.cond), sub(k.body));
        else if constexpr (std::is_same_v<T, StmtKind::Disable>) return "(disable " + opt_expr(h, k.target) + ")";
        else if constexpr (std::is_same_v<T, StmtKind::Return>) return "(return " + opt_expr(h, k.value) + ")";
        else if constexpr (std::is_same_v<T, StmtKind::Break>) return "(break)";
        else if constexpr (std::is_same_v<T, StmtKind::Continue>) return "(continue)";
        else if constexpr (std::is_same_v<T, StmtKind::Trigger>) return "(-> " + expr(h, k.event) + ")";
        else if constexpr (std::is_same_v<T, StmtKind::ProceduralAssign>)
          return fmt::format("({} {})", kw(k.keyword), expr(h, k.expr));
        else if constexpr (std::is_same_v<T, StmtKind::Assert>)
          return fmt::format("({} {} {} {})", kw(k.keyword), expr(h, k.cond), sub(k.pass), sub(k.fail));
        else return names(h, k.names);
      },
      h[id].kind.v);
}

// Each symbol prints its kind, name and the parts that kind carries; definitions, subroutines and
// blocks end with "-> #n", the index of the scope they open.
std::string symbol(const Hir& h, hir::SymbolId id) {
  const hir::Symbol& s = h[id];
  const std::string name(h[s.name]);
  return std::visit(
      [&](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, SymbolKind::Definition>) {
          auto ids = [&](hir::List<hir::SymbolId> l) {
            return joined(
                h[l], [&](hir::SymbolId x) { return std::string(h.name_of(x)); }, " ");
          };
          std::string flags;
          // These flags appear only when something is not known or implicit nets are off, so a
          // plain definition prints with no flags at all.
          if (!k.ports_known) flags += " ports?";
          if (!k.params_known) flags += " params?";
          if (!k.implicit_nets) flags += " no-implicit";
          return fmt::format("{} {} ({}) #({}){} -> #{}", kw(k.keyword), name, ids(k.ports), ids(k.params), flags,
                             hir::index(k.scope));
        } else if constexpr (std::is_same_v<T, SymbolKind::Class>) return "class " + name + " " + names(h, k.names);
        else if constexpr (std::is_same_v<T, SymbolKind::Port>)
          return "port " + name + ": " + port_like(h, k.direction, k.net, k.ty, k.default_);
        else if constexpr (std::is_same_v<T, SymbolKind::Parameter>)
          return fmt::format("{}{} {}: {}{}", k.local ? "localparam" : "parameter", k.is_type ? " type" : "", name,
                             type(h, k.ty), k.default_ ? " = " + expr(h, *k.default_) : "");
        else if constexpr (std::is_same_v<T, SymbolKind::Net> || std::is_same_v<T, SymbolKind::Variable>) {
          // Nets and variables share this printer: a net shows its own keyword, a variable shows
          // "var", then type, delay and initial value as present.
          std::string head = "var";
          if constexpr (std::is_same_v<T, SymbolKind::Net>) head = kw(k.keyword);
          return fmt::format("{} {}: {}{}{}", head, name, type(h, k.data.ty),
                             k.data.delay ? " " + timing(h, h[*k.data.delay]) : "",
                             k.data.init ? " = " + expr(h, *k.data.init) : "");
        } else if constexpr (std::is_same_v<T, SymbolKind::Genvar>)
          return "genvar " + name + (k.init ? " = " + expr(h, *k.init) : "");
        else if constexpr (std::is_same_v<T, SymbolKind::Typedef>) return "typedef " + name + ": " + type(h, k.ty);
        else if constexpr (std::is_same_v<T, SymbolKind::EnumMember>)
          return "enum " + name + (k.value ? " = " + expr(h, *k.value) : "");
        else if constexpr (std::is_same_v<T, SymbolKind::Subroutine>) {
          std::string ports = joined(
              h[k.ports], [&](hir::SymbolId x) { return std::string(h.name_of(x)); }, " ");
          std::string body = joined(
              h[k.stmts], [&](hir::StmtId x) { return stmt(h, x); }, " ");
          return fmt::format("{} {}{} ({}) -> #{} {{{}}}", kw(k.keyword), k.ret ? type(h, h[*k.ret]) + " " : "", name,
                             ports, hir::index(k.scope), body);
        } else if constexpr (std::is_same_v<T, SymbolKind::Instance>) {
          // Parameter overrides appear as " #(...)" only when the instance has some, before the
          // instance name, its dimensions and port list.
          std::string params = k.params.empty() ? "" : " #(" + args(h, k.params) + ")";
          return fmt::format("{}{} {}{}({})", h[h[k.definition].text], params, name, dims(h, k.dims), args(h, k.ports));
        } else if constexpr (std::is_same_v<T, SymbolKind::Block>)
          return fmt::format("block {} -> #{}", name, hir::index(k.scope));
        else if constexpr (std::is_same_v<T, SymbolKind::Label>) return "label " + name + ": " + stmt(h, k.stmt);
        else return "other " + name + " " + names(h, k.names);
      },
      s.kind.v);
}

// Each scope member prints as the symbol, import, assign, process, generate or nested scope it
// holds; generate arms list their conditions and the scope each arm opens.
std::string member(const Hir& h, const Member& m) {
  auto arms = [&](hir::List<hir::GenerateArm> l) {
    return joined(h[l], [&](const hir::GenerateArm& a) {
      std::string c = joined(h[a.conditions], [&](hir::ExprId x) { return expr(h, x); });
      return fmt::format("[{}] #{}", c, hir::index(a.scope));
    });
  };
  return std::visit(
      [&](const auto& k) -> std::string {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, Member::Symbol>) return symbol(h, k.id);
        else if constexpr (std::is_same_v<T, Member::Import>) {
          const hir::Import& i = h[k.id];
          // An import or export prints as package::item, or package::* when it names no item.
          return fmt::format("{} {}::{}", i.export_ ? "export" : "import", h[i.package],
                             i.item ? std::string(h[*i.item]) : "*");
        } else if constexpr (std::is_same_v<T, Member::ContinuousAssign>)
          return "assign " + joined(h[k.assigns], [&](hir::ExprId x) { return expr(h, x); });
        else if constexpr (std::is_same_v<T, Member::Process>) return kw(k.keyword) + " " + stmt(h, k.stmt);
        else if constexpr (std::is_same_v<T, Member::IfGenerate>) return "if-generate " + arms(k.arms);
        else if constexpr (std::is_same_v<T, Member::CaseGenerate>)
          return "case-generate " + expr(h, k.selector) + " " + arms(k.arms);
        else if constexpr (std::is_same_v<T, Member::LoopGenerate>) {
          auto list = [&](hir::List<hir::ExprId> l) { return joined(h[l], [&](hir::ExprId x) { return expr(h, x); }); };
          const hir::For& header = h[k.header];
          return fmt::format("loop-generate #{} [{}; {}; {}] #{}", hir::index(k.header_scope), list(header.init),
                             opt_expr(h, header.cond), list(header.step), hir::index(k.body));
        } else if constexpr (std::is_same_v<T, Member::Scope>) return fmt::format("scope #{}", hir::index(k.id));
        else return names(h, k.names);
      },
      m.v);
}

// The members of one scope, joined by "; " on a single line.
std::string members(const Hir& h, hir::ScopeId s) {
  return joined(
      h.members_of(s), [&](const Member& m) { return member(h, m); }, "; ");
}

// Lists every scope in index order as "#i kind", its parent and owner when set, then one indented
// line per member. The kind's integer value indexes KINDS, so KINDS must keep the enum's order.
std::string scopes(const Hir& h) {
  static constexpr const char* KINDS[] = {"file", "definition", "subroutine", "generate", "block", "loop"};
  std::string out;
  for (uint32_t i = 0; i < h.scopes.size(); ++i) {
    const hir::Scope& sc = h.scopes[i];
    out += fmt::format("#{} {}", i, KINDS[static_cast<int>(sc.kind)]);
    if (sc.parent) out += fmt::format(" in #{}", hir::index(*sc.parent));
    if (sc.owner) out += fmt::format(" of {}", h.name_of(*sc.owner));
    out += "\n";
    for (const Member& m : h.members_of(hir::ScopeId{i})) out += "  " + member(h, m) + "\n";
  }
  return out;
}

}  // namespace sema_fixture
