// Instance connection rules: ports connected and parameters set by position, and `.*`
// connections. They read only how the lists are written, not the definition instantiated.
#include <optional>
#include <string_view>

#include "vemra_lint/rules/support.hpp"

namespace vemra_lint::rules::instances {

using vemra_syntax::ast::support::token;
using enum vemra_syntax::kind::SyntaxKind;

namespace {

std::optional<SyntaxNode> arg_list(const SyntaxNode& n) {
  for (const SyntaxNode& c : n.children())
    if (c.kind() == ARG_LIST) return c;
  return std::nullopt;
}

bool holds_macro_call(const SyntaxNode& n) {
  for (const auto& e : n.preorder())
    if (e.enter() && e.item.kind() == MACRO_CALL) return true;
  return false;
}

// Each instance's port list, in order.
template <typename F>
void each_port_list(Cx& cx, F&& f) {
  for (const SyntaxNode& inst : cx.nodes(INSTANTIATION))
    for (const SyntaxNode& i : inst.children())
      if (i.kind() == INSTANCE)
        if (std::optional<SyntaxNode> ports = arg_list(i)) f(*ports);
}

}  // namespace

// Reports the first entry of a list given by position, when the list has two entries or more.
// A list holding a macro usage or verbatim text is left alone, since its entries may come from
// them, and so is an entry holding a macro usage.
void positional(Cx& cx, const SyntaxNode& list, std::string_view message, std::string_view pointing) {
  size_t entries = 0;
  for (const SyntaxNode& c : list.children()) {
    if (c.kind() == VERBATIM || c.kind() == MACRO_CALL) return;
    entries += c.kind() == ARG;
  }
  if (entries < 2) return;
  for (const SyntaxNode& arg : list.children()) {
    if (arg.kind() != ARG || token(arg, {DOT}) || holds_macro_call(arg)) continue;
    cx.report(cx.finding(std::string(message), Cx::range(arg)).pointing(pointing));
    return;
  }
}

void module_port(Cx& cx) {
  each_port_list(cx, [&](const SyntaxNode& ports) {
    positional(cx, ports, "a port connected by position", "connect it by name, `.port(signal)`");
  });
}

void module_parameter(Cx& cx) {
  for (const SyntaxNode& inst : cx.nodes(INSTANTIATION))
    if (std::optional<SyntaxNode> params = arg_list(inst))
      positional(cx, *params, "a parameter set by position", "set it by name, `.Name(value)`");
}

void forbid_wildcard_connection(Cx& cx) {
  each_port_list(cx, [&](const SyntaxNode& ports) {
    for (const SyntaxNode& arg : ports.children()) {
      if (arg.kind() != ARG || !token(arg, {DOT})) continue;
      std::optional<vemra_syntax::tree::SyntaxToken> what = token(arg, {IDENT, ESCAPED_IDENT, STAR});
      if (what && what->kind() == STAR)
        cx.report(cx.finding("a `.*` connection", Cx::range(arg))
                      .pointing("connect each port by name, `.port` or `.port(signal)`"));
    }
  });
}

}  // namespace vemra_lint::rules::instances
