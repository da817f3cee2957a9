// Name-style rules: how constraints, types, instances, interfaces, macros, parameters, ports and
// signals are named. Each rule has its own byte test of the forms it accepts; none looks at
// characters or at any locale's notion of case.
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_lint/rules/types.hpp"
#include "vemra_syntax/facts.hpp"

namespace vemra_lint::rules::names {

using vemra_syntax::ast::DataType;
using vemra_syntax::ast::support::token;
using enum vemra_syntax::kind::SyntaxKind;

namespace {

// The byte classes the tests are written in.
bool snake(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
bool caps(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool word(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool camel(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

template <typename Class>
bool all(std::string_view t, Class in) {
  for (char c : t)
    if (!in(c)) return false;
  return true;
}

// At least `min` bytes, ending in `suffix`, snake bytes before it.
bool snake_with(std::string_view t, std::string_view suffix, size_t min) {
  return t.size() >= min && t.ends_with(suffix) && all(t.substr(0, t.size() - suffix.size()), snake);
}

// A node's name: its first direct child identifier, plain or escaped.
std::optional<SyntaxToken> name_of(const SyntaxNode& n) { return token(n, vemra_syntax::facts::NAME_TOKENS); }

// Only a plain identifier counts; an escaped name is passed over as if absent.
std::optional<SyntaxToken> plain(std::optional<SyntaxToken> t) {
  if (t && t->kind() == IDENT) return t;
  return std::nullopt;
}
std::optional<SyntaxToken> plain_name(const SyntaxNode& n) { return plain(name_of(n)); }

bool design_element(SyntaxKind k) { return vemra_syntax::facts::DESIGN_ELEMENTS.has(k); }

std::optional<SyntaxToken> direction_of(const SyntaxNode& port) {
  return token(port, {INOUT_KW, INPUT_KW, OUTPUT_KW, REF_KW});
}

bool has_data_type(const SyntaxNode& n) {
  for (const SyntaxNode& c : n.children())
    if (DataType::can_cast(c.kind())) return true;
  return false;
}

// The named type declarations of the tree, in preorder: a typedef with a plain name and a data type.
std::vector<std::pair<SyntaxToken, SyntaxNode>> typedefs(const Cx& cx) {
  std::vector<std::pair<SyntaxToken, SyntaxNode>> out;
  for (const SyntaxNode& td : cx.nodes(TYPEDEF)) {
    std::optional<SyntaxNode> declarator;
    std::optional<SyntaxNode> type;
    for (const SyntaxNode& c : td.children()) {
      if (!declarator && c.kind() == DECLARATOR) declarator = c;
      if (!type && DataType::can_cast(c.kind())) type = c;
    }
    if (!declarator || !type) continue;
    if (std::optional<SyntaxToken> name = plain_name(*declarator)) out.emplace_back(*name, *type);
  }
  return out;
}

// The first direct child token of kind k and text w.
std::optional<SyntaxToken> keyword(const SyntaxNode& n, SyntaxKind k, std::string_view w) {
  for (const SyntaxToken& t : Tokens(n))
    if (t.kind() == k && t.text() == w) return t;
  return std::nullopt;
}

// The next sibling token that is not trivia, passing over child nodes.
std::optional<SyntaxToken> next_significant(const SyntaxToken& from) {
  for (auto e = from.next_sibling_or_token(); e; e = e->next_sibling_or_token())
    if (std::optional<SyntaxToken> t = e->as_token(); t && !vemra_syntax::kind::is_trivia(t->kind())) return t;
  return std::nullopt;
}

// The plain identifier written right after that keyword, with only trivia and child nodes
// between them.
std::optional<SyntaxToken> after(const SyntaxNode& n, SyntaxKind k, std::string_view w) {
  std::optional<SyntaxToken> kw = keyword(n, k, w);
  return kw ? plain(next_significant(*kw)) : std::nullopt;
}

// The name after a keyword, for each node holding the keyword: the tokens' parents, each taken
// once, at its first such keyword.
template <typename F>
void each_after(Cx& cx, SyntaxKind k, std::string_view w, F&& f) {
  for (const SyntaxToken& kw : cx.tokens(k)) {
    if (kw.text() != w) continue;
    SyntaxNode holder = kw.parent();
    if (keyword(holder, k, w) != kw) continue;
    if (std::optional<SyntaxToken> name = after(holder, k, w)) f(*name);
  }
}

// Whether the port list a port stands in names its ports only, their directions and types
// declared in the body. The list's first port decides for all of them.
bool listed_only(const SyntaxNode& port) {
  std::optional<SyntaxNode> list = port.parent();
  if (!list) return false;
  for (const SyntaxNode& c : list->children()) {
    if (c.kind() != PORT) continue;
    return !has_data_type(c) && !direction_of(c);
  }
  return false;
}

// A port of a module, interface or program header; not one of a subroutine.
bool port_of_design(const SyntaxNode& n) {
  std::optional<SyntaxNode> list = n.parent();
  if (!list || list->kind() != PORT_LIST) return false;
  std::optional<SyntaxNode> owner = list->parent();
  return owner && design_element(owner->kind());
}

// Whether the nearest enclosing design element, package or class is a design element.
bool in_design(const SyntaxNode& n) {
  for (std::optional<SyntaxNode> a = n.parent(); a; a = a->parent()) {
    SyntaxKind k = a->kind();
    if (design_element(k)) return true;
    if (vemra_syntax::facts::DESIGN_UNITS_AND_CLASSES.has(k)) return false;
  }
  return false;
}

void report(Cx& cx, const SyntaxToken& name, std::string message) {
  cx.report(cx.finding(std::move(message), name.range()));
}

// Each plain name among a node's direct child declarators.
template <typename F>
void each_declared(const SyntaxNode& n, F&& f) {
  for (const SyntaxNode& d : n.children())
    if (d.kind() == DECLARATOR)
      if (std::optional<SyntaxToken> name = plain_name(d)) f(*name);
}

}  // namespace

void constraint_name_style(Cx& cx) {
  each_after(cx, CONSTRAINT_KW, "constraint", [&](SyntaxToken name) {
    // A body written outside its class, `constraint cls::name`, is named after the `::`; the
    // identifier before it is the class.
    if (std::optional<SyntaxToken> sep = next_significant(name); sep && sep->kind() == COLON_COLON) {
      std::optional<SyntaxToken> member = plain(next_significant(*sep));
      if (!member) return;
      name = *member;
    }
    std::string_view t = name.text();
    bool ok = t.ends_with("_c");
    if (ok) {
      // Word pieces joined by single underscores: no empty piece anywhere.
      std::string_view stem = t.substr(0, t.size() - 2);
      ok = !stem.empty() && stem.front() != '_' && stem.back() != '_' && stem.find("__") == std::string_view::npos &&
           all(stem, [](char c) { return word(c) || c == '_'; });
    }
    if (!ok) report(cx, name, fmt::format("constraint `{}` is not lower_snake_case ending in `_c`", cut(t)));
  });
}

void enum_name_style(Cx& cx) {
  for (const auto& [name, type] : typedefs(cx)) {
    if (type.kind() != ENUM_TYPE) continue;
    std::string_view t = name.text();
    if (!snake_with(t, "_e", 3) && !snake_with(t, "_t", 3))
      report(cx, name, fmt::format("enum type `{}` is not lower_snake_case ending in `_e` or `_t`", cut(t)));
  }
}

void struct_union_name_style(Cx& cx) {
  for (const auto& [name, type] : typedefs(cx)) {
    std::string_view what;
    if (type.kind() == STRUCT_TYPE) what = "struct";
    if (type.kind() == UNION_TYPE) what = "union";
    if (what.empty()) continue;
    std::string_view t = name.text();
    if (!snake_with(t, "_t", 3))
      report(cx, name, fmt::format("{} type `{}` is not lower_snake_case ending in `_t`", what, cut(t)));
  }
}

void instance_name_style(Cx& cx) {
  for (const SyntaxNode& inst : cx.nodes(INSTANTIATION))
    for (const SyntaxNode& i : inst.children()) {
      if (i.kind() != INSTANCE) continue;
      std::optional<SyntaxToken> name = plain_name(i);
      if (!name) continue;
      std::string_view t = name->text();
      if (t.empty() || !all(t, snake)) report(cx, *name, fmt::format("instance `{}` is not lower_snake_case", cut(t)));
    }
}

void interface_name_style(Cx& cx) {
  for (const SyntaxNode& decl : cx.nodes(INTERFACE_DECL)) {
    std::optional<SyntaxToken> name = plain_name(decl);
    if (!name) continue;
    std::string_view t = name->text();
    if (!snake_with(t, "_if", 4))
      report(cx, *name, fmt::format("interface `{}` is not lower_snake_case ending in `_if`", cut(t)));
  }
}

void macro_name_style(Cx& cx) {
  each_after(cx, TICK_IDENT, "`define", [&](const SyntaxToken& name) {
    std::string_view t = name.text();
    bool uvm = t.starts_with("uvm_") && t.size() > 4 && all(t.substr(4), snake);
    if (!uvm && (t.empty() || !all(t, caps))) report(cx, name, fmt::format("macro `{}` is not ALL_CAPS", cut(t)));
  });
}

void parameter_name_style(Cx& cx) {
  for (const SyntaxNode& decl : cx.nodes(PARAM_DECL)) {
    if (token(types::declaration_of(decl), {TYPE_KW})) continue;
    each_declared(decl, [&](const SyntaxToken& name) {
      std::string_view t = name.text();
      // A trailing `_` and digits may follow a CamelCase base: DataWidth_10.
      std::string_view base = t;
      size_t under = t.rfind('_');
      if (under != std::string_view::npos && under + 1 < t.size() && all(t.substr(under + 1), digit))
        base = t.substr(0, under);
      bool camel_case =
          !base.empty() && ((base.front() >= 'A' && base.front() <= 'Z') || digit(base.front())) && all(base, camel);
      bool all_caps = !t.empty() && all(t, caps);
      if (!camel_case && !all_caps)
        report(cx, name, fmt::format("parameter `{}` is neither CamelCase nor ALL_CAPS", cut(t)));
    });
  }
}

void positive_meaning_parameter_name(Cx& cx) {
  constexpr std::string_view DISABLE = "disable";
  for (const SyntaxNode& decl : cx.nodes(PARAM_DECL))
    for (const SyntaxNode& d : decl.children()) {
      if (d.kind() != DECLARATOR) continue;
      std::optional<SyntaxToken> name = name_of(d);
      if (!name) continue;
      std::string_view t = name->text();
      if (t.size() < DISABLE.size()) continue;
      bool match = true;
      for (size_t i = 0; i < DISABLE.size(); ++i) {
        char c = t[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        match = match && c == DISABLE[i];
      }
      if (match)
        cx.report(cx.finding(fmt::format("parameter `{}` names what it turns off", cut(t)), name->range())
                      .pointing("name what it turns on, as `Enable...`"));
    }
}

void signal_name_style(Cx& cx) {
  auto check = [&](const SyntaxNode& n) {
    each_declared(n, [&](const SyntaxToken& name) {
      std::string_view t = name.text();
      if (t.empty() || !all(t, snake)) report(cx, name, fmt::format("signal `{}` is not lower_snake_case", cut(t)));
    });
  };
  for (const SyntaxNode& n : cx.nodes(PORT_DECL)) {
    std::optional<SyntaxNode> p = n.parent();
    if (p && design_element(p->kind())) check(n);
  }
  for (const SyntaxNode& n : cx.nodes(PORT))
    if (port_of_design(n) && !listed_only(n)) check(n);
  for (const SyntaxNode& n : cx.nodes(VAR_DECL))
    if (in_design(n)) check(n);
}

void port_name_suffix(Cx& cx) {
  struct Suffixes {
    SyntaxKind direction;
    std::array<std::string_view, 3> accepted;
  };
  // `ref` ports, and those that inherit it, are never looked at: no suffix.
  static constexpr std::array<Suffixes, 4> SUFFIXES = {{
      {INOUT_KW, {"io", "nio", "pio"}},
      {INPUT_KW, {"i", "ni", "pi"}},
      {OUTPUT_KW, {"o", "no", "po"}},
      {REF_KW, {}},
  }};
  for (const vemra_syntax::facts::UnitRow& element : vemra_syntax::facts::UNITS) {
    if (!design_element(element.node)) continue;
    for (const SyntaxNode& decl : cx.nodes(element.node)) {
      std::vector<SyntaxNode> ports;
      for (const SyntaxNode& c : decl.children())
        if (c.kind() == PORT_LIST)
          for (const SyntaxNode& p : c.children())
            if (p.kind() == PORT && !listed_only(p)) ports.push_back(p);
      for (const SyntaxNode& c : decl.children())
        if (c.kind() == PORT_DECL) ports.push_back(c);

      // A port without a direction inherits the one before it, unless it carries a type.
      const Suffixes* state = nullptr;  // none: no direction to inherit
      for (const SyntaxNode& p : ports) {
        if (std::optional<SyntaxToken> dir = direction_of(p)) {
          for (const Suffixes& x : SUFFIXES)
            if (x.direction == dir->kind()) state = &x;
        } else if (has_data_type(p) || !state) {
          state = nullptr;
          continue;
        }
        if (state->accepted[0].empty()) continue;
        const Suffixes* s = state;
        each_declared(p, [&](const SyntaxToken& name) {
          std::string_view t = name.text();
          size_t under = t.rfind('_');
          bool ok = false;
          if (under != std::string_view::npos)
            for (std::string_view a : s->accepted) ok = ok || t.substr(under + 1) == a;
          if (!ok) report(cx, name, fmt::format("port `{}` does not end in `_{}`", cut(t), s->accepted[0]));
        });
      }
    }
  }
}

}  // namespace vemra_lint::rules::names
