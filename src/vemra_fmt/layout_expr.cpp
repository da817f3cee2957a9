// Expressions: where they may break and how they are spaced. Chains of one
// operator break after every operator, all or nothing, hanging under their
// first operand; chains of conditionals break after each colon; bracketed
// lists go on one line, else filled after the open bracket, else filled on
// lines of their own. Inside a select, a dimension and a replication count
// everything is flat: one line, no spaces around operators ([WIDTH-1:0]).
#include <string>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

// Sets the writer's flat flag for as long as it lives, then restores it.
class FlatScope {
 public:
  explicit FlatScope(Writer& w) : w_(w), saved_(w.flat) { w.flat = true; }
  ~FlatScope() { w_.flat = saved_; }
  FlatScope(const FlatScope&) = delete;
  FlatScope& operator=(const FlatScope&) = delete;

 private:
  Writer& w_;
  bool saved_;
};

void add(std::vector<Doc>& docs, Doc d) {
  if (!d.empty()) docs.push_back(std::move(d));
}

// The link of a node of the shape `operator_kind` accepts.
std::optional<Link> link_of(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 3 && c[0].is_node() && c[1].is_token() && c[2].is_node())
    return Link{*c[0].as_node(), *c[1].as_token(), *c[2].as_node()};
  return std::nullopt;
}

// The link of `n` when it continues a chain of `op`.
std::optional<Link> continues(const SyntaxNode& n, SyntaxKind op) {
  if (n.kind() != K::BIN_EXPR) return std::nullopt;
  std::optional<Link> l = link_of(n);
  if (!l || l->op.kind() != op) return std::nullopt;
  return l;
}

// Whether the author broke a line before an operator of the chain of `op`
// whose top node is `node`: the chain then breaks before its operators.
bool operators_lead(const Writer& w, const SyntaxNode& node, SyntaxKind op) {
  std::vector<SyntaxNode> todo{node};
  while (!todo.empty()) {
    const SyntaxNode n = todo.back();
    todo.pop_back();
    std::optional<Link> l = continues(n, op);
    if (!l) continue;
    if (w.breaks_before(l->op)) return true;
    todo.push_back(l->left);
    todo.push_back(l->right);
  }
  return false;
}

// The chain of `op` whose top node is `node`, of link `top`, breaking before
// its operators where `lead`. Each node's children are read once.
void chain_of(Writer& w, const SyntaxNode& node, const Link& top, SyntaxKind op, bool lead, std::vector<Doc>& docs) {
  // The left spine, walked with a stack: a + b + c is (a + b) + c.
  std::vector<std::pair<SyntaxNode, Link>> spine{{node, top}};
  while (std::optional<Link> l = continues(spine.back().second.left, op)) {
    const SyntaxNode left = spine.back().second.left;
    add(docs, w.comments.take(w.comments.before(left)));
    spine.emplace_back(left, *l);
  }
  docs.push_back(w.node(spine.back().second.left));
  for (size_t i = spine.size(); i-- > 0;) {
    const Link& l = spine[i].second;
    if (w.flat) {
      // No spaces, except where they keep tokens apart: a - -b, a matches b.
      const bool apart = l.right.kind() == K::UNARY_EXPR || vemra_syntax::kind::is_keyword(l.op.kind());
      if (apart) docs.push_back(Doc::space());
      docs.push_back(w.token(l.op));
      if (apart) docs.push_back(Doc::space());
    } else if (lead) {
      docs.push_back(Doc::line());
      docs.push_back(w.token(l.op));
      docs.push_back(Doc::space());
    } else {
      docs.push_back(Doc::space());
      docs.push_back(w.token(l.op));
      docs.push_back(Doc::line());
    }
    if (std::optional<Link> right = continues(l.right, op)) {
      // Right-nested chains of one operator (a ** b ** c) nest no deeper
      // than the parser allows.
      add(docs, w.comments.take(w.comments.before(l.right)));
      chain_of(w, l.right, *right, op, lead, docs);
      add(docs, w.comments.take(w.comments.after(l.right)));
    } else {
      docs.push_back(w.node(l.right));
    }
    if (i != 0) add(docs, w.comments.take(w.comments.after(spine[i].first)));
  }
}

}  // namespace

std::optional<SyntaxKind> operator_kind(const SyntaxNode& node) {
  std::optional<Link> l = link_of(node);
  if (!l) return std::nullopt;
  return l->op.kind();
}

Link link(const SyntaxNode& node) {
  std::optional<Link> l = link_of(node);
  if (!l)
    vemra_text::fatal::internal_error("a link of " + std::string(vemra_syntax::kind::name(node.kind())) +
                                      " that is no operand, operator, operand: `operator` checked the shape");
  return *l;
}

bool is_connection(const SyntaxNode& arg) {
  std::optional<SyntaxNode> up = arg.parent();
  while (up && (up->kind() == K::CONDITIONAL_REGION || up->kind() == K::CONDITIONAL_BRANCH)) up = up->parent();
  if (!up || up->kind() != K::ARG_LIST) return false;
  std::optional<SyntaxNode> owner = up->parent();
  return owner && (owner->kind() == K::INSTANTIATION || owner->kind() == K::INSTANCE);
}

Doc Writer::bin_expr(const SyntaxNode& node) {
  std::optional<Link> top = link_of(node);
  if (!top) return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(8);
  const bool lead = !flat && operators_lead(*this, node, top->op.kind());
  chain_of(*this, node, *top, top->op.kind(), lead, docs);
  if (flat) return Doc::join(std::move(docs));
  return Doc::group(Doc::hang(Doc::join(std::move(docs))));
}

void Writer::chain(const SyntaxNode& node, SyntaxKind op, std::vector<Doc>& docs) {
  chain_of(*this, node, link(node), op, operators_lead(*this, node, op), docs);
}

Doc Writer::ternary_expr(const SyntaxNode& node) {
  struct Step {
    SyntaxNode owner;
    SyntaxNode condition;
    SyntaxToken question;
    SyntaxNode then_value;
    SyntaxToken colon;
  };
  std::vector<Step> steps;
  SyntaxNode current = node;
  SyntaxNode last = node;
  for (;;) {
    Children c = significant_children(current);
    if (c.size() != 5 || !c[0].is_node() || !is_token(c[1], K::QUESTION) || !c[2].is_node() ||
        !is_token(c[3], K::COLON) || !c[4].is_node()) {
      last = current;
      break;
    }
    steps.push_back({current, *c[0].as_node(), *c[1].as_token(), *c[2].as_node(), *c[3].as_token()});
    last = *c[4].as_node();
    if (last.kind() != K::TERNARY_EXPR) break;
    current = last;
  }
  if (steps.empty()) return verbatim(node);

  // Where it does not fit, a chain whose author broke before a question
  // mark or a colon breaks before them, one whose author broke after a
  // colon after its colons; else a chain breaks after its colons, and a
  // lone conditional before its question mark and colon, so that its values
  // are never broken for want of room beside the condition. A break its
  // author made after a question mark or colon is never joined, and the
  // token then ends its line.
  bool before = false, after = false;
  for (const Step& s : steps) {
    before |= breaks_before(s.question) > 0 || breaks_before(s.colon) > 0;
    std::optional<SyntaxToken> then_first = first_token(s.then_value);
    after |= (then_first && breaks_before(*then_first) > 0);
  }
  if (std::optional<SyntaxToken> last_first = first_token(last); last_first && breaks_before(*last_first)) after = true;
  const bool lead = before || (!after && steps.size() == 1);
  // Whether the author broke right after `t`.
  auto broken_after = [&](const SyntaxNode& value) {
    std::optional<SyntaxToken> f = first_token(value);
    return f && broken_before(*f);
  };

  std::vector<Doc> docs;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (i) add(docs, comments.take(comments.before(s.owner)));
    const SyntaxNode else_value = i + 1 < steps.size() ? steps[i + 1].condition : last;
    const bool lead_question = lead && !broken_after(s.then_value);
    const bool lead_colon = lead && !broken_after(else_value);
    docs.push_back(this->node(s.condition));
    docs.push_back(flat || !lead_question ? Doc::space() : Doc::line());
    docs.push_back(token(s.question));
    docs.push_back(Doc::space());
    docs.push_back(this->node(s.then_value));
    docs.push_back(flat || !lead_colon ? Doc::space() : Doc::line());
    docs.push_back(token(s.colon));
    docs.push_back(flat || lead_colon ? Doc::space() : Doc::line());
  }
  docs.push_back(this->node(last));
  for (size_t i = steps.size(); i-- > 1;) add(docs, comments.take(comments.after(steps[i].owner)));
  if (flat) return Doc::join(std::move(docs));
  return Doc::group(Doc::hang(Doc::join(std::move(docs))));
}

Doc Writer::bracketed(Doc prefix, Doc open, Elements elements, const SyntaxToken& closer, Doc tail, bool fill) {
  // The closing bracket: its author's break before it is claimed, so that
  // each form puts it where that form wants it.
  const uint8_t close_breaks = claim(closer);
  auto close = [&](bool own_line) {
    return Doc::cat(own_line ? line_break(close_breaks) : Doc::kept(close_breaks), bare(closer),
                    comments.take(comments.after_token(closer)), tail.copy());
  };
  // Its author broke right after the open bracket: the entries stand on
  // lines of their own one level in.
  std::optional<SyntaxToken> first;
  if (!elements.empty()) first = first_of(elements.front());
  const bool below = first && broken_before(*first);
  bool broken = below;
  // Entries with their commas glued on, and a Line between entries. A
  // comma its author put at the start of a line leads the entry after it
  // instead, the Line before it, so that it never ends a line alone.
  std::vector<Doc> items;
  items.reserve(elements.size());
  bool leading = false;  // the last item is a comma that leads the next entry
  for (const SyntaxElement& e : elements) {
    if (std::optional<SyntaxToken> t = e.as_token()) {
      if (!items.empty() && t->kind() == K::COMMA && breaks_before(*t)) {
        items.push_back(Doc::line());
        items.push_back(token(*t));
        leading = true;
        broken = true;
        continue;
      }
      if (items.empty()) items.emplace_back();
      items.back() = Doc::cat(std::move(items.back()), token(*t));
    } else {
      if (std::optional<SyntaxToken> f = first_token(*e.as_node()); f && breaks_before(*f)) broken = true;
      if (leading) {
        items.back() = Doc::cat(std::move(items.back()), Doc::space(), this->node(*e.as_node()));
        leading = false;
        continue;
      }
      // An argument left out stays on the line of the comma before it.
      const bool left_out = !first_token(*e.as_node());
      if (!items.empty()) items.push_back(left_out ? Doc::space() : Doc::line());
      items.push_back(this->node(*e.as_node()));
    }
  }
  if (items.empty()) return Doc::cat(std::move(prefix), std::move(open), close(false));
  if (flat) {
    for (Doc& d : items)
      if (d.kind() == Doc::Kind::Line) d = Doc::space();
    return Doc::cat(std::move(prefix), std::move(open), Doc::join(std::move(items)), close(false));
  }
  // The entries one level deeper than the line the open bracket ends, the
  // closing bracket back at that line's indentation.
  auto indented = [&](Doc entries) {
    return Doc::anchor(Doc::cat(std::move(open), Doc::indent(Doc::cat(Doc::soft_line(), std::move(entries))),
                                Doc::soft_line(), close(false)));
  };
  if (!fill) {
    // Entries its author broke between, not after the open bracket, hang
    // under the first; a closing bracket its author put on a line of its
    // own goes back to the indentation of the open bracket's line.
    if (broken && !below)
      return Doc::group(
          Doc::cat(std::move(prefix),
                   Doc::anchor(Doc::cat(std::move(open), Doc::hang(Doc::join(std::move(items))), close(true)))));
    return Doc::group(Doc::cat(std::move(prefix), indented(Doc::join(std::move(items)))));
  }
  Doc entries = Doc::fill(std::move(items));
  if (below) return Doc::group(Doc::cat(std::move(prefix), indented(std::move(entries))));
  // Both alternatives share the one list of entries.
  Doc hanging = Doc::anchor(Doc::cat(open.copy(), Doc::hang(entries.copy()), close(true)));
  return Doc::group(Doc::cat(std::move(prefix), Doc::prefer(std::move(hanging), indented(std::move(entries)))));
}

Doc Writer::arguments(Doc prefix, const SyntaxNode& list) {
  Children c = significant_children(list);
  Doc open = Doc::cat(comments.take(comments.before(list)), element(c.front()));
  return bracketed(std::move(prefix), std::move(open), slice(c, 1, c.size() - 1), *c.back().as_token(),
                   comments.take(comments.after(list)), true);
}

Doc Writer::call_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  // A class's parameter values, `name#(...)`, are laid out as a call's
  // arguments, the `#` glued to the name.
  const bool hash = c.size() == 3 && is_token(c[1], K::HASH);
  if ((c.size() != 2 && !hash) || !c[0].is_node() || !is_node(c.back(), K::ARG_LIST) ||
      !is_arg_list(*c.back().as_node(), K::ARG))
    return verbatim(node);
  Doc callee = this->node(*c[0].as_node());
  if (hash) callee = Doc::cat(std::move(callee), element(c[1]));
  return arguments(std::move(callee), *c.back().as_node());
}

Doc Writer::arg(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t from = skip_attributes(c);
  const Elements rest = slice(c, from, c.size());
  const bool named = rest.size() >= 2 && is_token(rest[0], K::DOT) && rest[1].is_token();
  const bool accepted = rest.empty() || (rest.size() == 1 && rest[0].is_node()) || (rest.size() == 2 && named) ||
                        (rest.size() == 3 && named && rest[2].is_node());
  if (!accepted) return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(c.size() + 2);
  if (from) {
    docs.push_back(spaced(slice(c, 0, from)));
    docs.push_back(Doc::space());
  }
  for (size_t i = 0; i < rest.size(); ++i) {
    // Named connections line up their values in the instance's table.
    if (i == 2 && is_connection(node)) docs.push_back(Doc::cell_mark(0));
    docs.push_back(element(rest[i]));
  }
  return Doc::join(std::move(docs));
}

Doc Writer::concat_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACE) || !is_token(c.back(), K::R_BRACE)) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (i % 2 == 1 ? !c[i].is_node() : !is_token(c[i], K::COMMA)) return verbatim(node);
  return bracketed(Doc(), element(c.front()), slice(c, 1, c.size() - 1), *c.back().as_token(), Doc(), true);
}

Doc Writer::replication_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  const bool braced = c.size() == 4 && is_token(c[0], K::L_BRACE) && is_token(c[3], K::R_BRACE);
  if (!(c.size() == 2 || braced)) return verbatim(node);
  const Elements inner = braced ? slice(c, 1, 3) : Elements(c);
  if (!inner[0].is_node() || !is_node(inner[1], K::CONCAT_EXPR)) return verbatim(node);
  Doc count;
  {
    FlatScope scope(*this);
    count = this->node(*inner[0].as_node());
  }
  return Doc::cat(braced ? element(c[0]) : Doc(), std::move(count), this->node(*inner[1].as_node()),
                  braced ? element(c[3]) : Doc());
}

Doc Writer::pattern_item(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  if (c.size() == 3 && c[0].is_node() && is_token(c[1], K::COLON) && c[2].is_node())
    return Doc::cat(element(c[0]), element(c[1]), Doc::cell_mark(0), Doc::space(), element(c[2]));
  return verbatim(node);
}

Doc Writer::paren_expr(const SyntaxNode& node) {
  if (std::optional<SyntaxNode> p = node.parent(); p && p->kind() == K::FOR_STMT) return for_header(node);
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_PAREN) || !is_token(c.back(), K::R_PAREN)) return verbatim(node);
  const bool empty_parens = c.size() == 2;
  const bool one = c.size() == 3 && c[1].is_node() && c[1].kind() != K::VERBATIM;
  if (empty_parens || one) return glued(c);
  // An event list: its edges, names, `or`, `iff` and commas spaced as
  // anywhere, the parentheses glued to them.
  std::optional<SyntaxNode> p = node.parent();
  if (!p || p->kind() != K::EVENT_CONTROL) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (c[i].kind() == K::VERBATIM) return verbatim(node);
  return Doc::cat(element(c.front()), spaced(slice(c, 1, c.size() - 1)), element(c.back()));
}

Doc Writer::cast_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 3 || !c[0].is_node() || !is_token(c[1], K::APOSTROPHE) || !is_node(c[2], K::PAREN_EXPR))
    return verbatim(node);
  return glued(c);
}

Doc Writer::index_expr(const SyntaxNode& node) {
  Children c = significant_children(node);
  const bool single = c.size() == 4 && c[2].is_node();
  const bool range =
      c.size() == 6 && c[2].is_node() && token_of(c[3], K::COLON, K::PLUS_COLON, K::MINUS_COLON) && c[4].is_node();
  if (!(single || range) || !c[0].is_node() || !is_token(c[1], K::L_BRACK) || !is_token(c.back(), K::R_BRACK))
    return verbatim(node);
  std::vector<Doc> docs;
  docs.reserve(c.size() + 2);
  docs.push_back(element(c[0]));
  FlatScope scope(*this);
  for (size_t i = 1; i < c.size(); ++i) {
    // An indexed part select keeps its operator apart: x[i +: 4].
    const bool apart = token_of(c[i], K::PLUS_COLON, K::MINUS_COLON);
    if (apart) docs.push_back(Doc::space());
    docs.push_back(element(c[i]));
    if (apart) docs.push_back(Doc::space());
  }
  return Doc::join(std::move(docs));
}

Doc Writer::dimension(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 2 || !is_token(c.front(), K::L_BRACK) || !is_token(c.back(), K::R_BRACK)) return verbatim(node);
  const bool accepted = c.size() == 2 || (c.size() == 3 && (c[1].is_node() || is_token(c[1], K::STAR))) ||
                        (c.size() == 5 && c[1].is_node() && is_token(c[2], K::COLON) && c[3].is_node());
  if (!accepted) return verbatim(node);
  FlatScope scope(*this);
  return glued(c);
}

}  // namespace vemra_fmt::rules
