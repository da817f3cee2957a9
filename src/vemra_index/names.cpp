#include "vemra_index/names.hpp"

#include <algorithm>

#include "vemra_syntax/ast.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_index::names {

namespace {

using K = vemra_syntax::SyntaxKind;
using vemra_syntax::ast::BindDirective;
using vemra_syntax::ast::Instantiation;
using vemra_syntax::ast::TypeRef;
using vemra_syntax::kind::is_trivia;

// The five kinds of definition: the node that declares one, its keyword, its
// end keyword and what it declares.
struct Definition {
  K node;
  K keyword;
  K end;
  DeclarationKind kind;
};

constexpr Definition DEFINITIONS[] = {
    {K::MODULE_DECL, K::MODULE_KW, K::ENDMODULE_KW, DeclarationKind::Module},
    {K::INTERFACE_DECL, K::INTERFACE_KW, K::ENDINTERFACE_KW, DeclarationKind::Interface},
    {K::PROGRAM_DECL, K::PROGRAM_KW, K::ENDPROGRAM_KW, DeclarationKind::Program},
    {K::PACKAGE_DECL, K::PACKAGE_KW, K::ENDPACKAGE_KW, DeclarationKind::Package},
    {K::CLASS_DECL, K::CLASS_KW, K::ENDCLASS_KW, DeclarationKind::Class},
};

const Definition* by_node(K k) {
  for (const Definition& d : DEFINITIONS)
    if (d.node == k) return &d;
  return nullptr;
}

const Definition* by_end(K k) {
  for (const Definition& d : DEFINITIONS)
    if (d.end == k) return &d;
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

// Uses found on nodes: text kept verbatim, type references, bind targets.
void node_references(const SyntaxNode& root, std::vector<Name>& out) {
  for (const auto& ev : root.preorder()) {
    if (!ev.enter()) continue;
    const K k = ev.item.kind();
    if (k == K::VERBATIM) {
      std::optional<SyntaxNode> parent = ev.item.parent();
      if (!parent || parent->kind() != K::VERBATIM) unparsed(ev.item, out);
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
  std::stable_sort(out.begin(), out.end(),
                   [](const Name& a, const Name& b) { return a.token.offset() < b.token.offset(); });
  return out;
}

std::string renamed(const SyntaxNode& root, const Rename& rename) {
  const std::string text = root.text();
  const uint32_t base = root.offset();
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (const Name& name : names(root)) {
    const size_t start = name.token.offset() - base;
    if (start < copied) continue;  // a second name on a token already replaced
    const std::string_view token = name.token.text();
    const std::string_view k = vemra_syntax::facts::name_key(token);
    std::optional<std::string> to = rename(k);
    if (!to) continue;
    out.append(text, copied, start - copied);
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
  out.append(text, copied);
  return out;
}

}  // namespace vemra_index::names
