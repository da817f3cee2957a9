// Layout of declarations and the design-unit items that are neither
// statements nor expressions: declarators, typedefs, enum constants, type
// references, imports, modports, constraints, continuous assignments,
// procedural blocks, begin/end blocks, bins and bind directives. Each rule
// checks its node's shape and prints any other shape as written.
#include <algorithm>
#include <utility>

#include "vemra_fmt/children.hpp"
#include "vemra_fmt/rules.hpp"
#include "vemra_fmt/runs.hpp"
#include "vemra_fmt/written.hpp"

namespace vemra_fmt::rules {

using namespace children;

namespace {

bool name_token(const SyntaxElement& e) { return e.is_token() && vemra_syntax::facts::is_name(e.kind()); }

// The type of a declaration, port or parameter, whose parts line up in
// their tables.
bool declaration_type(const SyntaxNode& type) {
  std::optional<SyntaxNode> p = type.parent();
  return p && (p->kind() == K::PORT || p->kind() == K::VAR_DECL || p->kind() == K::STRUCT_MEMBER ||
               p->kind() == K::PARAM_DECL);
}

// The type a typedef names.
bool typedef_type(const SyntaxNode& type) {
  std::optional<SyntaxNode> p = type.parent();
  return p && p->kind() == K::TYPEDEF;
}

// Only spaces and tabs between the offsets: no line break, no comment.
bool on_one_line(std::string_view text, uint32_t from, uint32_t to) {
  if (to < from || to > text.size()) return false;
  return text.substr(from, to - from).find_first_not_of(" \t") == std::string_view::npos;
}

// A keyword first and a semicolon last: modport ... ;, assign ... ;
bool keyword_statement(Elements c, K keyword) {
  return c.size() >= 2 && is_token(c.front(), keyword) && is_token(c.back(), K::SEMICOLON);
}

}  // namespace

Doc Writer::declarator(const SyntaxNode& node, bool cell) {
  Children c = significant_children(node);
  if (c.empty() || !name_token(c[0])) return verbatim(node);
  size_t i = 1;
  std::vector<Doc> head;
  head.push_back(element(c[0]));
  // Unpacked dimensions stay glued to the name: mem[0:3]; where the author
  // lined them up in a column of their own, they start a cell.
  if (context().unpacked_lined && i < c.size() && is_node(c[i], K::DIMENSION))
    head.push_back(Doc::cell_mark(column::UNPACKED));
  for (; i < c.size() && is_node(c[i], K::DIMENSION); ++i) head.push_back(element(c[i]));
  if (i == c.size()) return Doc::concat(std::move(head));
  if (c.size() != i + 2 || !is_token(c[i], K::EQ) || !c[i + 1].is_node()) return verbatim(node);
  // Comments that end the name's line: the `=` and its value go on two
  // levels in, as after an operator, not as a statement of their own.
  if (i == 1 && is_token(c[0], K::IDENT))
    if (const std::optional<comments::Range> after = comments.after_token(*c[0].as_token()))
      return Doc::cat(Doc::token(c[0].as_token()->text()),
                      Doc::indent(Doc::indent(Doc::cat(comments.take(after), Doc::space(),
                                                       operator_token(*c[i].as_token()), after_operator(c[i + 1])))));
  return Doc::cat(Doc::concat(std::move(head)), cell ? Doc::cell_mark(column::VALUE) : Doc(), Doc::space(),
                  operator_token(*c[i].as_token()), after_operator(c[i + 1]));
}

Doc Writer::typedef_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t n = c.size();
  if (n < 3 || !is_token(c[0], K::TYPEDEF_KW) || !is_node(c[n - 2], K::DECLARATOR) || !is_token(c[n - 1], K::SEMICOLON))
    return verbatim(node);
  // A name that does not fit after a long type goes to the next line. In a
  // run the author lined up, the names line up.
  return Doc::cat(spaced(slice(c, 0, n - 2)), context().lined ? Doc::cell_mark(column::NAMES) : Doc(),
                  deeper_if_long(*c[n - 2].as_node()), element(c[n - 1]));
}

Doc Writer::enum_variant(const SyntaxNode& node) {
  Children c = significant_children(node);
  // A lone node: a macro call standing for a constant, say.
  if (c.size() == 1 && c[0].is_node()) return element(c[0]);
  const size_t eq = find_token(c, K::EQ);
  // An escaped name is not taken: such a constant is printed as written.
  if (c.empty() || eq == 0 || !is_token(c[0], K::IDENT)) return verbatim(node);
  for (size_t i = 1; i < eq; ++i)
    if (!is_node(c[i], K::DIMENSION)) return verbatim(node);
  if (eq < c.size() && (c.size() != eq + 2 || !c[eq + 1].is_node())) return verbatim(node);
  std::vector<Doc> out;
  for (size_t i = 0; i < eq; ++i) out.push_back(element(c[i]));
  if (eq < c.size()) {
    out.push_back(Doc::cell_mark(0));
    out.push_back(Doc::space());
    out.push_back(spaced(slice(c, eq, c.size())));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::type_ref(const SyntaxNode& node) {
  Children c = significant_children(node);
  for (const SyntaxElement& e : c)
    if (e.is_node() && !node_of(e, K::DIMENSION, K::ARG_LIST)) return verbatim(node);
  // A typedef's packed dimensions or parameter values, set apart from its
  // type, line up in that column too.
  const size_t second = context().dims_lined && typedef_type(node) ? typedef_second(c).value_or(c.size()) : c.size();
  std::vector<Doc> out;
  out.reserve(c.size() * 2);
  for (size_t i = 0; i < c.size(); ++i) {
    // Packed dimensions glue to each other, and a DOT to both its
    // neighbours: logic [7:0][3:0], bus.slave.
    const bool glued = i == 0 || (is_node(c[i - 1], K::DIMENSION) && is_node(c[i], K::DIMENSION)) ||
                       is_token(c[i - 1], K::DOT) || is_token(c[i], K::DOT);
    // Packed dimensions the author set apart from their type line up in a
    // column of their own.
    if (context().lined && is_node(c[i], K::DIMENSION) && (i == 0 || !is_node(c[i - 1], K::DIMENSION)) &&
        declaration_type(node))
      out.push_back(Doc::cell_mark(column::DIMENSIONS));
    if (i == second) out.push_back(Doc::cell_mark(column::DIMENSIONS));
    if (!glued) out.push_back(separation(c[i - 1], c[i]));
    out.push_back(element(c[i]));
  }
  return Doc::concat(std::move(out));
}

std::optional<size_t> typedef_second(const Children& c) {
  for (size_t k = 1; k < c.size(); ++k)
    if ((is_node(c[k], K::DIMENSION) && !is_node(c[k - 1], K::DIMENSION)) || is_token(c[k], K::HASH)) return k;
  return std::nullopt;
}

Doc Writer::import_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty() || !is_token(c.back(), K::SEMICOLON)) return verbatim(node);
  for (const SyntaxElement& e : c)
    if (!e.is_token()) return verbatim(node);
  const Elements all(c);
  if (std::none_of(all.begin(), all.end(), [](const SyntaxElement& e) { return is_token(e, K::COMMA); }))
    return spaced(c);
  // Several items fill after the keyword, hanging under the first. Written
  // comma first, each comma leads its item two levels deeper, breaking
  // where the author broke and elsewhere only where the line is full.
  const bool lead = runs::comma_first(all, nullptr);
  std::vector<Doc> items;
  size_t from = 1;
  for (size_t i = 1; i < all.size(); ++i) {
    const bool comma = is_token(all[i], K::COMMA);
    if (!comma && i + 1 != all.size()) continue;
    Doc item = spaced(all.subspan(from, i - from));
    if (lead && from > 1) {
      const SyntaxToken before = *all[from - 1].as_token();
      items.push_back(written::starts_line(before) ? Doc::hard_line() : Doc::soft_line());
      item = Doc::cat(element(all[from - 1]), Doc::space(), std::move(item));
    } else if (from > 1) {
      items.push_back(Doc::line());
    }
    if (!lead || !comma) item = Doc::cat(std::move(item), element(all[i]));
    items.push_back(std::move(item));
    from = i + 1;
  }
  Doc list = Doc::fill(std::move(items));
  return Doc::cat(element(all[0]), Doc::space(),
                  lead ? Doc::indent(Doc::indent(std::move(list))) : Doc::hang(std::move(list)));
}

Doc Writer::modport_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (!keyword_statement(c, K::MODPORT_KW)) return verbatim(node);
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (!is_node(c[i], K::MODPORT) && !is_token(c[i], K::COMMA)) return verbatim(node);
  return spaced(c);
}

Doc Writer::modport(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token() || !is_node(c[1], K::PORT_LIST)) return verbatim(node);
  return Doc::cat(token(*c[0].as_token()), Doc::space(), this->node(*c[1].as_node()));
}

Doc Writer::constraint_decl(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.empty()) return verbatim(node);
  for (size_t i = 0; i + 1 < c.size(); ++i)
    if (c[i].is_node()) return verbatim(node);
  // A prototype: extern constraint k;
  if (is_token(c.back(), K::SEMICOLON)) return spaced(c);
  if (is_node(c.back(), K::CONSTRAINT_BLOCK))
    return Doc::cat(spaced(slice(c, 0, c.size() - 1)), Doc::space(), element(c.back()));
  return verbatim(node);
}

Doc Writer::continuous_assign(const SyntaxNode& node, std::optional<doc::Mark> main) {
  Children c = significant_children(node);
  if (!keyword_statement(c, K::ASSIGN_KW)) return verbatim(node);
  // A strength or delay written with bare tokens is printed as written.
  for (size_t i = 1; i + 1 < c.size(); ++i)
    if (c[i].is_token() && !is_token(c[i], K::COMMA)) return verbatim(node);
  return aligning(c, main);
}

Doc Writer::aligning(Elements elements, std::optional<doc::Mark> main) {
  std::vector<Doc> out;
  out.reserve(elements.size() * 2);
  bool marked = false;
  // Several assignments in one statement go one per line, under the first,
  // when they do not fit on one or their author wrote them so.
  size_t first = elements.size(), assignments = 0;
  for (size_t i = 0; i < elements.size(); ++i)
    if (is_node(elements[i], K::ASSIGNMENT)) {
      first = std::min(first, i);
      ++assignments;
    }
  // Written one per line, they stay so.
  const bool one_per_line = assignments >= 2 && written_one_per_line(text, elements.subspan(first));
  std::vector<Doc> head;
  for (size_t i = 0; i < elements.size(); ++i) {
    const SyntaxElement& e = elements[i];
    if (assignments >= 2 && i == first) head.swap(out);
    if (assignments >= 2 && i > first && is_node(e, K::ASSIGNMENT) && is_token(elements[i - 1], K::COMMA))
      out.push_back(one_per_line ? Doc::hard_line() : Doc::line());
    else out.push_back(separation(i ? std::optional(elements[i - 1]) : std::nullopt, e));
    if (is_node(e, K::ASSIGNMENT)) {
      // Each assignment lines up its operator with the rows of the run; a
      // later one is a row of its own where it starts a line (on the line
      // of the one before, its cell is a later one of that row: not padded).
      const SyntaxNode n = *e.as_node();
      out.push_back(Doc::cat(marked ? Doc::cell_mark(doc::Mark::row()) : Doc(),
                             marked && main ? Doc::cell_mark(*main) : Doc(), comments.take(comments.before(n)),
                             assignment(n, true), comments.take(comments.after(n))));
      marked = true;
    } else if (assignments >= 2 && i > first && is_token(e, K::COMMA)) {
      // A comment after the comma trails the assignment before it, an item
      // of its own: no code breaks for it.
      const SyntaxToken t = *e.as_token();
      Doc comma = Doc::token(t.text());
      if (written::starts_line(t, text)) comma = Doc::starts_line(std::move(comma));
      out.push_back(Doc::cat(std::move(comma), comments.take(comments.after_token(t), true, true)));
    } else {
      out.push_back(element(e));
    }
  }
  if (assignments >= 2) {
    // The separation before the first assignment stays outside the hang.
    Doc lead = std::move(out.front());
    out.erase(out.begin());
    head.push_back(std::move(lead));
    head.push_back(Doc::group(Doc::hang(Doc::concat(std::move(out)))));
    return Doc::concat(std::move(head));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::procedural_assign(const SyntaxNode& node, std::optional<doc::Mark> main) {
  return aligning(significant_children(node), main);
}

Doc Writer::procedural_block(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() != 2 || !c[0].is_token() || !c[1].is_node()) return verbatim(node);
  Doc tail;
  Doc keyword = header_end(c[0], tail);
  return body_after(std::move(keyword), *c[1].as_node(), std::move(tail));
}

Doc Writer::block(const SyntaxNode& node) {
  Children c = significant_children(node);
  const size_t keyword = skip_attributes(c);
  if (keyword >= c.size() || !c[keyword].is_token()) return verbatim(node);
  size_t items = keyword + 1;
  // A label after the opening keyword: begin : name.
  if (items < c.size() && is_token(c[items], K::COLON)) {
    if (items + 1 >= c.size() || !c[items + 1].is_token()) return verbatim(node);
    items += 2;
  }
  size_t tail = items;
  while (tail < c.size() && c[tail].is_node()) ++tail;
  if (tail == c.size()) return verbatim(node);
  for (size_t i = tail; i < c.size(); ++i)
    if (!c[i].is_token()) return verbatim(node);
  const Elements all(c);
  // `fork begin ... end join` isolates the processes the block starts: it
  // is read as one construct, and stays so when written so.
  if (is_token(c[keyword], K::FORK_KW) && tail == items + 1 && tail + 1 == c.size() && is_node(c[items], K::BLOCK)) {
    const SyntaxNode inner = *c[items].as_node();
    Children b = significant_children(inner);
    const std::optional<SyntaxToken> end = last_significant(inner);
    if (!b.empty() && is_token(b[0], K::BEGIN_KW) && end &&
        on_one_line(text, c[items - 1].range().end, b[0].range().start)) {
      const bool joined = on_one_line(text, end->range().end, c[tail].range().start);
      return Doc::cat(spaced(slice(all, 0, items)), Doc::space(), this->node(inner),
                      joined ? Doc::space() : Doc::hard_line(), element(c[tail]));
    }
  }
  return shell(slice(all, 0, items), slice(all, items, tail), slice(all, tail, c.size()));
}

Doc Writer::bins(const SyntaxNode& node) {
  Children c = significant_children(node);
  std::vector<Doc> out;
  out.reserve(c.size() * 3);
  // From an `iff` on, the condition may take the next line.
  size_t iff = 1;
  while (iff < c.size() && !is_token(c[iff], K::IFF_KW)) ++iff;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i == iff) {
      out.push_back(below_if_deep(c, i));
      break;
    }
    if (is_token(c[i], K::EQ)) out.push_back(Doc::cell_mark(0));
    // The brackets of bins a[] and bins low[4] glue to the name.
    const bool glued = i == 0 || token_of(c[i], K::L_BRACK, K::R_BRACK) || is_token(c[i - 1], K::L_BRACK);
    // Packed dimensions the author set apart from their type line up in a
    // column of their own.
    if (context().lined && is_node(c[i], K::DIMENSION) && (i == 0 || !is_node(c[i - 1], K::DIMENSION)) &&
        declaration_type(node))
      out.push_back(Doc::cell_mark(column::DIMENSIONS));
    if (!glued) out.push_back(separation(c[i - 1], c[i]));
    out.push_back(element(c[i]));
  }
  return Doc::concat(std::move(out));
}

Doc Writer::bind_directive(const SyntaxNode& node) {
  Children c = significant_children(node);
  if (c.size() < 3 || !is_node(c.back(), K::INSTANTIATION)) return verbatim(node);
  // Where its author broke before the instantiation, a directive that does
  // not fit on one line (its connections one per line) breaks there; the
  // instantiation's own lines keep the directive's depth.
  const std::optional<SyntaxToken> first = first_significant(c.back());
  if (first && written::starts_line(*first, text))
    return Doc::group(Doc::cat(spaced(slice(c, 0, c.size() - 1)), Doc::indent(Doc::line()), element(c.back())));
  return Doc::cat(spaced(slice(c, 0, c.size() - 1)), Doc::space(), element(c.back()));
}

Doc Writer::assignment(const SyntaxNode& node, bool aligned) {
  Children c = significant_children(node);
  const size_t n = c.size();
  if ((n != 3 && n != 4) || !c[0].is_node() || !c[1].is_token() || !c[n - 1].is_node() ||
      (n == 4 && !is_node(c[2], K::DELAY_CONTROL)))
    return verbatim(node);
  // The mark stands before the space, so alignment pads after the left-hand
  // side and the operators of a run line up. A delay stays with the
  // operator; the right-hand side may go to the next line.
  return Doc::cat(element(c[0]), aligned ? Doc::cell_mark(0) : Doc(), separation(c[0], c[1]),
                  operator_token(*c[1].as_token()), n == 4 ? delay(*c[2].as_node()) : Doc(), after_operator(c[n - 1]));
}

Doc Writer::delay(const SyntaxNode& control) {
  // As after the operator: the comments trailing the delay end a line that
  // continues two levels deeper.
  return Doc::cat(Doc::space(), comments.take(comments.before(control)), layout(control),
                  Doc::indent(Doc::indent(comments.take(comments.after(control)))));
}

Doc Writer::operator_token(const SyntaxToken& op) {
  std::optional<comments::Range> after = comments.after_token(op);
  if (!after) return token(op);
  // A line the comments break continues where a value that does not fit
  // after the operator goes, so it does not read as a statement of its own.
  return Doc::cat(Doc::token(op.text()), Doc::indent(Doc::indent(comments.take(after))));
}

}  // namespace vemra_fmt::rules
