#include "vemra_index/names.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "vemra_syntax/ast.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_index::names {

namespace {

using K = vemra_syntax::SyntaxKind;
using vemra_syntax::ast::BindDirective;
using vemra_syntax::ast::Instantiation;
using vemra_syntax::ast::TypeRef;
using vemra_syntax::kind::is_trivia;

// The five kinds of definition, each a unit of the syntax facts: the node
// that declares one and what it declares.
struct Definition {
  K node;
  DeclarationKind kind;
};

constexpr Definition DEFINITIONS[] = {
    {K::MODULE_DECL, DeclarationKind::Module},   {K::INTERFACE_DECL, DeclarationKind::Interface},
    {K::PROGRAM_DECL, DeclarationKind::Program}, {K::PACKAGE_DECL, DeclarationKind::Package},
    {K::CLASS_DECL, DeclarationKind::Class},
};

constexpr const Definition* by_node(K k) {
  if (!vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k)) return nullptr;
  for (const Definition& d : DEFINITIONS)
    if (d.node == k) return &d;
  return nullptr;
}

static_assert(
    [] {
      for (const vemra_syntax::facts::UnitRow& u : vemra_syntax::facts::UNITS)
        if (!by_node(u.node)) return false;
      return true;
    }(),
    "each unit of the syntax facts is a kind of definition");

// The definition an end keyword closes.
const Definition* by_end(K k) {
  for (const vemra_syntax::facts::UnitRow& u : vemra_syntax::facts::UNITS)
    if (u.end == k) return by_node(u.node);
  return nullptr;
}

using vemra_syntax::facts::is_name;

// The direct child tokens of a node that are not trivia, in order.
std::vector<SyntaxToken> tokens(const SyntaxNode& node) {
  std::vector<SyntaxToken> out;
  for (const auto& e : node.children_with_tokens())
    if (auto t = e.as_token(); t && !is_trivia(t->kind())) out.push_back(*t);
  return out;
}

// Every token under a node that is not trivia, in order.
std::vector<SyntaxToken> descendant_tokens(const SyntaxNode& node) {
  std::vector<SyntaxToken> out;
  for (const auto& ev : node.preorder_with_tokens())
    if (ev.enter())
      if (auto t = ev.item.as_token(); t && !is_trivia(t->kind())) out.push_back(*t);
  return out;
}

// The next token of the whole tree that is not trivia.
std::optional<SyntaxToken> next(const SyntaxToken& t) {
  std::optional<SyntaxToken> n = t.next_token();
  while (n && is_trivia(n->kind())) n = n->next_token();
  return n;
}

bool before_scope(const SyntaxToken& t) {
  auto n = next(t);
  return n && n->kind() == K::COLON_COLON;
}

// The label after a definition's end keyword: the end keyword, a colon, a name.
std::optional<SyntaxToken> label(const SyntaxNode& node) {
  std::vector<SyntaxToken> ts = tokens(node);
  auto end = std::find_if(ts.begin(), ts.end(), [](const SyntaxToken& t) { return by_end(t.kind()); });
  if (ts.end() - end < 3) return std::nullopt;
  if (end[1].kind() != K::COLON || !is_name(end[2].kind())) return std::nullopt;
  return end[2];
}

// The target of a bind directive: the first significant token of the
// target, when that is a name. Attributes written before the directive are
// passed over.
std::optional<SyntaxToken> target(const SyntaxNode& bind) {
  std::optional<BindDirective> view = BindDirective::cast(bind);
  std::optional<vemra_syntax::ast::Expr> first = view ? view->target() : std::nullopt;
  if (!first) return std::nullopt;
  for (const auto& ev : first->syntax().preorder_with_tokens()) {
    if (!ev.enter()) continue;
    auto t = ev.item.as_token();
    if (!t || is_trivia(t->kind())) continue;
    if (is_name(t->kind())) return t;
    return std::nullopt;
  }
  return std::nullopt;
}

// Declarations and end labels in text kept verbatim, by keyword.
void unparsed_declarations(const SyntaxNode& verbatim, std::vector<Name>& out) {
  std::vector<SyntaxToken> ts = descendant_tokens(verbatim);
  const size_t n = ts.size();
  for (size_t i = 0; i < n; ++i) {
    const K k = ts[i].kind();
    if (const Definition* d = by_end(k)) {
      if (i + 2 < n && ts[i + 1].kind() == K::COLON && is_name(ts[i + 2].kind())) {
        out.push_back({ts[i + 2], Role::end_label(d->kind)});
        continue;
      }
    }
    // Prototypes, forward typedefs, virtual classes and virtual interface
    // types declare nothing.
    if (i > 0) {
      const K before = ts[i - 1].kind();
      if (before == K::EXTERN_KW || before == K::TYPEDEF_KW || before == K::VIRTUAL_KW) continue;
    }
    std::optional<DeclarationKind> opens;
    if (k == K::MODULE_KW || k == K::MACROMODULE_KW) opens = DeclarationKind::Module;
    else if (k == K::INTERFACE_KW && !(i + 1 < n && ts[i + 1].kind() == K::CLASS_KW))
      opens = DeclarationKind::Interface;
    else if (k == K::PROGRAM_KW) opens = DeclarationKind::Program;
    else if (k == K::PACKAGE_KW) opens = DeclarationKind::Package;
    else if (k == K::CLASS_KW) opens = DeclarationKind::Class;
    if (!opens) continue;
    size_t j = i + 1;
    while (j < n && (ts[j].kind() == K::AUTOMATIC_KW || ts[j].kind() == K::STATIC_KW)) ++j;
    if (j < n && is_name(ts[j].kind())) out.push_back({ts[j], Role::declared(*opens)});
  }
}

// What looks like an instantiation in text kept verbatim: a name, maybe a
// parenthesised "#(...)", then an instance name and "(".
void unparsed(const SyntaxNode& verbatim, std::vector<Name>& out) {
  std::vector<SyntaxToken> ts = descendant_tokens(verbatim);
  const size_t n = ts.size();
  // The position of the parenthesis that closes each opening one; n when
  // none does. One pass, so a run of unclosed lists costs no rescans.
  std::vector<size_t> closes(n, n);
  std::vector<size_t> open;
  for (size_t i = 0; i < n; ++i) {
    if (ts[i].kind() == K::L_PAREN) {
      open.push_back(i);
    } else if (ts[i].kind() == K::R_PAREN && !open.empty()) {
      closes[open.back()] = i;
      open.pop_back();
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!is_name(ts[i].kind())) continue;
    if (i > 0 && (ts[i - 1].kind() == K::DOT || ts[i - 1].kind() == K::COLON_COLON)) continue;
    size_t j = i + 1;
    if (i + 2 < n && ts[i + 1].kind() == K::HASH && ts[i + 2].kind() == K::L_PAREN) {
      if (closes[i + 2] == n) continue;
      j = closes[i + 2] + 1;
    }
    if (j + 1 < n && is_name(ts[j].kind()) && ts[j + 1].kind() == K::L_PAREN)
      out.push_back({ts[i], Role::used(ReferenceKind::Unparsed)});
  }
}

// A type reference heads an instantiation, or names a type.
void type_ref(const SyntaxNode& node, std::vector<Name>& out) {
  for (const auto& e : node.children_with_tokens()) {
    const K k = e.kind();
    if (is_trivia(k) || k == K::VIRTUAL_KW || k == K::INTERFACE_KW) continue;
    auto t = e.as_token();
    if (!t || !is_name(k) || before_scope(*t)) return;
    // It heads an instantiation when it is the instantiation's type, which
    // attributes written before it do not change.
    std::optional<SyntaxNode> parent = node.parent();
    std::optional<Instantiation> inst = parent ? Instantiation::cast(*parent) : std::nullopt;
    std::optional<TypeRef> type = inst ? inst->type() : std::nullopt;
    bool heads = type && type->syntax() == node;
    out.push_back({*t, Role::used(heads ? ReferenceKind::Instance : ReferenceKind::Type)});
    return;
  }
}

// The file's items: the root's child nodes, with conditional regions and
// their branches replaced by their own child nodes at any depth.
void declarations(const SyntaxNode& root, std::vector<Name>& out) {
  auto walk = root.preorder();
  for (auto it = walk.begin(); it != walk.end(); ++it) {
    const auto& ev = *it;
    if (!ev.enter() || ev.item == root) continue;
    const K k = ev.item.kind();
    if (k == K::CONDITIONAL_REGION || k == K::CONDITIONAL_BRANCH) continue;
    if (const Definition* d = by_node(k)) {
      for (const SyntaxToken& t : tokens(ev.item)) {
        if (is_name(t.kind())) {
          out.push_back({t, Role::declared(d->kind)});
          break;
        }
      }
      if (auto l = label(ev.item)) out.push_back({*l, Role::end_label(d->kind)});
    } else if (k == K::VERBATIM) {
      unparsed_declarations(ev.item, out);
    }
    walk.skip_subtree();
  }
}

bool inside_import(const SyntaxToken& t) {
  for (const SyntaxNode& n : t.ancestors())
    if (n.kind() == K::IMPORT_DECL) return true;
  return false;
}

// A forward type declaration of a class: "typedef class x;" or
// "typedef interface class x;".
bool forward_class(const SyntaxNode& node) {
  if (node.kind() != K::TYPEDEF) return false;
  for (const SyntaxToken& t : tokens(node))
    if (t.kind() == K::CLASS_KW) return true;
  return false;
}

// Nodes whose name tokens use a name rather than declare one.
bool uses_names(K k) {
  switch (k) {
    case K::NAME_REF:
    case K::TYPE_REF:
    case K::FIELD_EXPR:
    case K::SCOPE_EXPR:
    case K::ARG:
    case K::CALL_EXPR:
    case K::PATTERN_ITEM:
    case K::BIND_DIRECTIVE:
    case K::IMPORT_DECL:
    case K::DISABLE_STMT:
    case K::EVENT_TRIGGER: return true;
    default: return by_node(k) != nullptr;  // a definition's own name and end label
  }
}

// The names a definition declares for itself, anywhere inside it (ports,
// variables, instances, labels, ...), and the names that text kept
// verbatim inside it may declare.
struct Locals {
  std::unordered_set<std::string_view> declared;
  std::unordered_set<std::string_view> maybe;
};

Locals locals_of(const SyntaxNode& scope) {
  Locals out;
  for (const auto& ev : scope.preorder_with_tokens()) {
    if (!ev.enter()) continue;
    auto t = ev.item.as_token();
    if (!t || !is_name(t->kind())) continue;
    std::optional<SyntaxNode> parent = t->parent();
    if (!parent) continue;
    const K p = parent->kind();
    if (p == K::VERBATIM) {
      out.maybe.insert(vemra_syntax::facts::name_key(t->text()));
      continue;
    }
    if (uses_names(p)) continue;
    // A forward class typedef names a class declared elsewhere.
    if (std::optional<SyntaxNode> up = parent->parent(); p == K::DECLARATOR && up && forward_class(*up)) continue;
    out.declared.insert(vemra_syntax::facts::name_key(t->text()));
  }
  return out;
}

// The single name token a node holds, when that is all it holds.
std::optional<SyntaxToken> lone_name(const SyntaxNode& node) {
  std::optional<SyntaxToken> only;
  for (const auto& ev : node.preorder_with_tokens()) {
    if (!ev.enter()) continue;
    auto t = ev.item.as_token();
    if (!t || is_trivia(t->kind())) continue;
    if (only || !is_name(t->kind())) return std::nullopt;
    only = t;
  }
  return only;
}

// The first child node, and the first child token that is not trivia.
std::optional<SyntaxNode> first_node(const SyntaxNode& node) {
  for (const SyntaxNode& c : node.children()) return c;
  return std::nullopt;
}

std::optional<SyntaxToken> first_token(const SyntaxNode& node) {
  for (const auto& e : node.children_with_tokens()) {
    if (is_trivia(e.kind())) continue;
    return e.as_token();
  }
  return std::nullopt;
}

// Uses of definitions written where a type or an expression may stand.
// Type uses count as dependencies like any other: a cast's type, a type
// parameter's value (`h #(c)`, `h #(.T(c))`, and `h` itself where the
// parser took `h #(c)` for an expression) and a name given to `type(...)`.
// The rest are mentions, which renaming follows but the index does not
// count: a forward class typedef (the uses of the class that follow it
// count), a name given to a system function (`$bits(c)`, but also
// `$dumpvars(0, top)`), the head of a hierarchical name and the name after
// `$root.` (an instance path: counting it would make a top's own name a use
// of it).
class Mentions {
 public:
  Mentions(const SyntaxNode& root, std::vector<Name>& out) : root_(root), out_(out) {}

  void run() {
    for (const auto& ev : root_.preorder()) {
      if (!ev.enter()) continue;
      const SyntaxNode& n = ev.item;
      switch (n.kind()) {
        case K::TYPEDEF:
          if (forward_class(n))
            for (const SyntaxNode& c : n.children())
              if (c.kind() == K::DECLARATOR)
                if (auto t = first_token(c); t && is_name(t->kind())) out_.push_back({*t, Role::mentioned()});
          break;
        case K::CAST_EXPR:
        case K::TYPE_REFERENCE: maybe_head(first_node(n), TYPE); break;
        case K::CALL_EXPR:
          if (has_hash(n)) maybe_head(first_node(n), TYPE);
          else if (system_call(n))
            for (const SyntaxNode& c : n.children())
              if (c.kind() == K::ARG_LIST)
                for (const SyntaxNode& arg : c.children())
                  if (arg.kind() == K::ARG) maybe_head(first_node(arg), Role::mentioned());
          break;
        case K::ARG_LIST:
          if (after_hash(n))
            for (const SyntaxNode& arg : n.children())
              if (arg.kind() == K::ARG) maybe_head(value(arg), TYPE);
          break;
        case K::FIELD_EXPR: field(n); break;
        default: break;
      }
    }
  }

 private:
  static constexpr Role TYPE = Role::used(ReferenceKind::Type);

  static bool has_hash(const SyntaxNode& n) {
    for (const SyntaxToken& t : tokens(n))
      if (t.kind() == K::HASH) return true;
    return false;
  }

  // A call of a system function, whose arguments may be types ($bits(t)).
  static bool system_call(const SyntaxNode& n) {
    std::optional<SyntaxNode> head = first_node(n);
    std::optional<SyntaxToken> t = head && head->kind() == K::NAME_REF ? first_token(*head) : std::nullopt;
    return t && t->kind() == K::SYSTEM_IDENT;
  }

  // An argument list that follows "#": parameter values.
  static bool after_hash(const SyntaxNode& list) {
    std::optional<SyntaxToken> t = list.first_token();
    if (!t) return false;
    for (t = t->prev_token(); t && is_trivia(t->kind()); t = t->prev_token()) {
    }
    return t && t->kind() == K::HASH;
  }

  // What an argument passes: its expression, or the one in the parentheses
  // after `.name`.
  static std::optional<SyntaxNode> value(const SyntaxNode& arg) {
    std::optional<SyntaxNode> last;
    for (const SyntaxNode& c : arg.children()) last = c;
    if (last && last->kind() == K::PAREN_EXPR) return first_node(*last);
    return last;
  }

  void field(const SyntaxNode& n) {
    std::optional<SyntaxNode> head = first_node(n);
    if (!head || head->kind() != K::NAME_REF) return;
    auto t = first_token(*head);
    if (t && t->kind() == K::SYSTEM_IDENT && t->text() == "$root") {
      // `$root.` names a top instance, which bears its definition's name.
      std::vector<SyntaxToken> ts = tokens(n);
      if (ts.size() >= 2 && ts[0].kind() == K::DOT && is_name(ts[1].kind())) out_.push_back({ts[1], Role::mentioned()});
      return;
    }
    maybe_head(head, Role::mentioned());
  }

  // A name node that may use a definition: found with the role given unless
  // the definition holding it declares that name itself, or text kept
  // verbatim there may (then it is unsure).
  void maybe_head(const std::optional<SyntaxNode>& node, Role found) {
    if (!node || node->kind() != K::NAME_REF) return;
    std::optional<SyntaxToken> t = lone_name(*node);
    if (!t) return;
    const Locals& locals = locals_around(*node);
    const std::string_view key = vemra_syntax::facts::name_key(t->text());
    if (locals.declared.contains(key)) return;
    out_.push_back({*t, locals.maybe.contains(key) ? Role::unsure() : found});
  }

  // The locals of the outermost definition holding the node (of the whole
  // file outside every definition), worked out once each.
  const Locals& locals_around(const SyntaxNode& node) {
    SyntaxNode scope = root_;
    for (const SyntaxNode& a : node.ancestors())
      if (by_node(a.kind())) scope = a;
    auto [it, fresh] = locals_.try_emplace(scope.offset());
    if (fresh) it->second = locals_of(scope);
    return it->second;
  }

  const SyntaxNode& root_;
  std::vector<Name>& out_;
  std::unordered_map<uint32_t, Locals> locals_;
};

// In text kept verbatim: the name after "typedef class" (or "typedef
// interface class") is a mention; the head of what may be a hierarchical
// name is unsure.
void unparsed_mentions(const SyntaxNode& verbatim, std::vector<Name>& out) {
  std::vector<SyntaxToken> ts = descendant_tokens(verbatim);
  const size_t n = ts.size();
  for (size_t i = 0; i < n; ++i) {
    if (!is_name(ts[i].kind())) continue;
    if (i >= 2 && ts[i - 1].kind() == K::CLASS_KW &&
        (ts[i - 2].kind() == K::TYPEDEF_KW ||
         (i >= 3 && ts[i - 2].kind() == K::INTERFACE_KW && ts[i - 3].kind() == K::TYPEDEF_KW))) {
      out.push_back({ts[i], Role::mentioned()});
      continue;
    }
    if (i > 0 && (ts[i - 1].kind() == K::DOT || ts[i - 1].kind() == K::COLON_COLON)) continue;
    if (i + 2 < n && ts[i + 1].kind() == K::DOT && is_name(ts[i + 2].kind())) out.push_back({ts[i], Role::unsure()});
  }
}

// Uses found on nodes: text kept verbatim, type references, bind targets.
void node_references(const SyntaxNode& root, std::vector<Name>& out) {
  for (const auto& ev : root.preorder()) {
    if (!ev.enter()) continue;
    const K k = ev.item.kind();
    if (k == K::VERBATIM) {
      std::optional<SyntaxNode> parent = ev.item.parent();
      if (!parent || parent->kind() != K::VERBATIM) {
        unparsed(ev.item, out);
        unparsed_mentions(ev.item, out);
      }
    } else if (k == K::TYPE_REF) {
      type_ref(ev.item, out);
    } else if (k == K::BIND_DIRECTIVE) {
      if (auto t = target(ev.item)) out.push_back({*t, Role::used(ReferenceKind::Bind)});
    }
  }
}

// The first name of every scoped name: a name followed by "::" and not
// preceded by one. One pass over the tokens, remembering the last two that
// are not trivia.
void scope_prefixes(const SyntaxNode& root, std::vector<Name>& out) {
  std::optional<SyntaxToken> last;
  K before_last = K::EOF_;
  for (auto t = root.first_token(); t; t = t->next_token()) {
    const K k = t->kind();
    if (is_trivia(k)) continue;
    if (k == K::COLON_COLON && last && is_name(last->kind()) && before_last != K::COLON_COLON)
      out.push_back({*last, Role::used(inside_import(*last) ? ReferenceKind::Import : ReferenceKind::ScopePrefix)});
    before_last = last ? last->kind() : K::EOF_;
    last = t;
  }
}

}  // namespace

std::vector<Name> names(const SyntaxNode& root) {
  std::vector<Name> out;
  declarations(root, out);
  node_references(root, out);
  scope_prefixes(root, out);
  const auto by_start = [](const Name& a, const Name& b) { return a.token.offset() < b.token.offset(); };
  std::stable_sort(out.begin(), out.end(), by_start);
  // A mention or an unsure name adds nothing to another role of its token
  // (a bind target that starts a hierarchical name, say).
  size_t kept = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const Role::Tag tag = out[i].role.tag;
    if (i > 0 && (tag == Role::Tag::Mention || tag == Role::Tag::Unsure) &&
        out[i].token.offset() == out[i - 1].token.offset())
      continue;
    out[kept++] = out[i];
  }
  out.resize(kept);
  // Neither does anything the pass over types and expressions finds on a
  // token that already has a role, nor a second find on one token.
  std::vector<Name> more;
  Mentions(root, more).run();
  std::stable_sort(more.begin(), more.end(), by_start);
  const size_t found = out.size();
  for (size_t i = 0; i < more.size(); ++i) {
    const uint32_t at = more[i].token.offset();
    if (i > 0 && more[i - 1].token.offset() == at) continue;
    auto same = std::lower_bound(out.begin(), out.begin() + found, more[i], by_start);
    if (same != out.begin() + found && same->token.offset() == at) continue;
    out.push_back(more[i]);
  }
  std::inplace_merge(out.begin(), out.begin() + found, out.end(), by_start);
  return out;
}

std::string renamed(const SyntaxNode& root, const Rename& rename, std::span<const std::pair<uint32_t, uint32_t>> cut) {
  const std::string text = root.text();
  const uint32_t base = root.offset();
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  // Copies the text up to `to`, passing over the stretches cut out.
  auto copy = [&](size_t to) {
    while (!cut.empty() && cut.front().first <= to) {
      if (cut.front().first > copied) out.append(text, copied, cut.front().first - copied);
      copied = std::max<size_t>(copied, cut.front().second);
      cut = cut.subspan(1);
    }
    if (to > copied) out.append(text, copied, to - copied);
    copied = std::max(copied, to);
  };
  for (const Name& name : names(root)) {
    const size_t start = name.token.offset() - base;
    if (start < copied) continue;  // a second name on a token already replaced
    if (name.role.tag == Role::Tag::Unsure) continue;
    const std::string_view token = name.token.text();
    const std::string_view k = vemra_syntax::facts::name_key(token);
    std::optional<std::string> to = rename(k);
    if (!to) continue;
    copy(start);
    if (start < copied) continue;  // in a stretch cut out
    if (name.token.kind() == K::ESCAPED_IDENT) {
      // The backslash, the new name, and the blank that ended the old one.
      out += '\\';
      out += *to;
      out += token.substr(1 + k.size());
    } else {
      out += *to;
    }
    copied = start + token.size();
  }
  copy(text.size());
  return out;
}

}  // namespace vemra_index::names
