// The layout core: a file's syntax tree, parsed as written, becomes the
// document the printer prints. `write` builds the comment table and lays out
// the file's items; `Writer::layout` sends each node by its kind to a layout
// rule (rules.def: one row per kind, one method per rule), and a node of any
// kind without a row, or of a shape its rule does not expect, is printed as
// written (`verbatim`), so an unusual or partly parsed construct is never
// rearranged and every construct formats safely. Comments reach the document
// only through the comment table.
//
// Of the white space between tokens the layout reads only where its author
// broke a line and left an empty one (`breaks_before`). Every such break is
// kept: a token carries the breaks before it into the document, where the
// printer breaks in every mode. Where a rule gives a break a place of its
// own (an item's line, `else`, `end`, a block below its header), it claims
// the token (`claim`) and puts the break there itself. The rest of the
// layout comes from the tree and the width.
//
// Recursion: layout recurses over the tree, which the parser's nesting limits
// bound; the formatter runs on threads with the workers' deep stack.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vemra_fmt/comments.hpp"
#include "vemra_fmt/doc.hpp"
#include "vemra_fmt/width.hpp"
#include "vemra_syntax/kind.hpp"
#include "vemra_syntax/tree.hpp"

namespace vemra_fmt::rules {

using doc::Doc;
using vemra_syntax::SyntaxKind;
using vemra_syntax::tree::SyntaxElement;
using vemra_syntax::tree::SyntaxNode;
using vemra_syntax::tree::SyntaxToken;

// Child elements of one node (or a slice of them), in source order.
using Elements = std::span<const SyntaxElement>;

// The document of the file whose tree is `root` (the SOURCE_FILE) over
// `text`, the whole file, with the items whose ranges `kept` lists printed
// as written, as if they carried the skip attribute. Borrows all three:
// they must outlive the print.
Doc write(const SyntaxNode& root, std::string_view text, std::span<const vemra_syntax::tree::TextRange> kept = {});

class Writer {
 public:
  Writer(comments::Comments table, std::string_view text)
      : comments(std::move(table)), text(text), may_skip(text.find("vemra_fmt_skip") != std::string_view::npos) {}

  comments::Comments comments;
  std::string_view text;
  // Set while the inside of an index, a dimension or a replication count is
  // laid out: operator rules then keep to one line.
  bool flat = false;
  // Whether the text holds the attribute that keeps an item as written: most
  // files do not, and their items need no look at their attributes.
  bool may_skip;
  // Where the nodes printed as written start on their lines.
  width::Lines lines{text};
  // The ranges of the items to print as written.
  std::span<const vemra_syntax::tree::TextRange> kept;

  // ---- The author's line breaks ---------------------------------------------

  // The line breaks in the white space right before `offset` (0, 1, or 2
  // for an empty line or more).
  uint8_t breaks_before(uint32_t offset) const;
  uint8_t breaks_before(const SyntaxToken& t) const { return breaks_before(t.range().start); }
  // Whether a line break stands between `t` and the code before it,
  // comments between them passed over.
  bool broken_before(const SyntaxToken& t) const;
  // The breaks before `t`, which the caller places: the token no longer
  // carries them. 0 when another rule claimed it before.
  uint8_t claim(const SyntaxToken& t);
  bool claimed(const SyntaxToken& t) const { return claimed(t.range().start); }
  bool claimed(uint32_t offset) const {
    return offset / 64 < claimed_.size() && (claimed_[offset / 64] >> (offset % 64) & 1);
  }
  // Where the first significant token of `n` starts; none when it has none.
  std::optional<uint32_t> first_offset(const SyntaxNode& n) const;
  // A HardLine for 1, a BlankLine for 2, nothing for 0.
  static Doc line_break(uint8_t breaks);
  // The comments placed before `n`, those on lines of their own at the
  // indentation of the context: for a node whose first token a rule places
  // at that indentation.
  Doc comments_before(const SyntaxNode& n);

  // ---- Placing nodes, tokens and their comments ---------------------------

  // The node's document by its kind, without its own comments.
  Doc layout(const SyntaxNode& node);
  // The comments placed before the node, its layout, the comments after it.
  Doc node(const SyntaxNode& node);
  // The token's text (a Verbatim when it spans lines) and the comments
  // placed after it. No comment is ever placed before a token.
  Doc token(const SyntaxToken& token);
  // The token's text alone, its comments left to the caller.
  Doc bare(const SyntaxToken& token);
  Doc element(const SyntaxElement& element);
  // The elements joined by `separation`.
  Doc spaced(Elements elements);
  // The elements one after another, nothing between them.
  Doc glued(Elements elements);
  // The node as written, or nothing when it holds no significant token.
  Doc verbatim(const SyntaxNode& node);
  // A unit's parameter or port list, which its author may start on a line
  // of its own.
  static bool header_list(const SyntaxElement& e);
  // Documents under construction by `spaced` and `glued`, one stretch per
  // call in progress (calls nest as layout recurses), so that their lists
  // need no allocation of their own.
  std::vector<Doc> scratch;
  // The node's source text as a block: from its first significant token to
  // its last, reaching on to the end of a line directive that holds its last
  // token (to take the comments there in); none without significant tokens.
  std::optional<Doc> as_written(const SyntaxNode& node);

  // Offsets of the tokens claimed, one bit each.
  std::vector<uint64_t> claimed_;

  // ---- Vertical structure (items.cpp) --------------------------------------

  // A sequence of items one per line, with the author's blank lines, items
  // marked `vemra_fmt_skip` as written, and runs of like items gathered into
  // alignment tables.
  Doc items(Elements elements);
  // Header, then the body one level deeper with one item per line, then the
  // end part on a line of its own. An empty header is a fatal internal error.
  Doc shell(Elements header, Elements body, Elements end);
  // A parenthesised list (PORT_LIST, PARAM_PORT_LIST, ARG_LIST): one element
  // per line, or one group that breaks every element onto its own line when
  // it does not fit. Printed as written when it is no plain list.
  Doc list(const SyntaxNode& node, bool one_per_line);

  // ---- Generic forms (forms.cpp) -------------------------------------------

  // `header`, then the statement it governs: on the header's line where
  // both fit there, else on the next line one level in; below the header
  // where its author put it (a block then at the header's indentation).
  // `tail` holds the comments trailing the header (see `header_end`); the
  // comments after the statement are left to the caller unless `after`.
  Doc body(Doc header, const SyntaxNode& statement, Doc tail = Doc(), bool after = true);
  // A statement of no lines its layout makes: an expression, a return...
  static bool simple(const SyntaxNode& statement);
  // The comments after `n` when `take`, else nothing.
  Doc after_comments(const SyntaxNode& n, bool take);
  // `n` with its comments before it, and after it when `after`.
  Doc node_or_layout(const SyntaxNode& n, bool after);
  // The last element of a header without the comments placed after it,
  // which go to `tail` for `body` to print.
  Doc header_end(const SyntaxElement& element, Doc& tail);
  // Whether the elements between the braces of an ENUM_TYPE, STRUCT_TYPE or
  // UNION_TYPE are members the braced form lays out.
  static bool body_type(SyntaxKind kind, Elements between);
  // All tokens, each ending where the next one begins.
  static bool adjacent(Elements elements);

  // One method per row of rules.def. Each checks its node's shape and falls
  // back to `verbatim`.
  Doc unit(const SyntaxNode& node);
  Doc unit_with_end(const SyntaxNode& node);
  Doc braced_members(const SyntaxNode& node);
  Doc braced_block(const SyntaxNode& node);
  Doc generate_region(const SyntaxNode& node);
  Doc loop(const SyntaxNode& node);
  Doc declaration(const SyntaxNode& node);
  Doc coverage_item(const SyntaxNode& node);
  Doc control(const SyntaxNode& node);
  Doc unary(const SyntaxNode& node);
  Doc selection(const SyntaxNode& node);
  Doc glued_tokens(const SyntaxNode& node);
  Doc short_stmt(const SyntaxNode& node);
  Doc paren_list(const SyntaxNode& node);
  Doc glued(const SyntaxNode& node);
  Doc spaced_children(const SyntaxNode& node);

  // ---- Declarations (layout_decl.cpp) --------------------------------------

  // A name, its unpacked dimensions glued to it, and `= value`; with `cell`,
  // column 2 starts right after the name, so defaults line up.
  Doc declarator(const SyntaxNode& node, bool cell);
  Doc typedef_decl(const SyntaxNode& node);  // `typedef` is taken
  Doc enum_variant(const SyntaxNode& node);
  Doc type_ref(const SyntaxNode& node);
  Doc import_decl(const SyntaxNode& node);
  Doc modport_decl(const SyntaxNode& node);
  Doc modport(const SyntaxNode& node);
  Doc constraint_decl(const SyntaxNode& node);
  Doc continuous_assign(const SyntaxNode& node);
  // Like `spaced`, but the first ASSIGNMENT among the elements marks the
  // cell of its operator, so runs of assignments line up their operators.
  Doc aligning(Elements elements);
  Doc procedural_block(const SyntaxNode& node);
  Doc block(const SyntaxNode& node);
  Doc bins(const SyntaxNode& node);
  Doc bind_directive(const SyntaxNode& node);
  // Left-hand side, operator, optional delay, right-hand side; with
  // `aligned`, column 0 starts right before the operator.
  Doc assignment(const SyntaxNode& node, bool aligned);
  // The entries of rules.def for the rules above that take more than a node.
  Doc lone_declarator(const SyntaxNode& node) { return declarator(node, false); }
  Doc lone_assignment(const SyntaxNode& node) { return assignment(node, false); }
  Doc procedural_assign(const SyntaxNode& node);

  // ---- Instances, ports and parameters (layout_inst.cpp) -------------------

  Doc instantiation(const SyntaxNode& node);
  Doc instance(const SyntaxNode& node);
  // Cells: 0 after the attributes and keywords, 1 after the type, 2 after
  // the name when it has a default.
  Doc port(const SyntaxNode& node);
  // Cells: 0 after the keyword, 1 after the type, 2 after the first name
  // when it has a value; none for an inline enum, struct or union type.
  Doc param_decl(const SyntaxNode& node);

  // ---- Expressions (layout_expr.cpp) ---------------------------------------

  // A chain of one operator on one line, or broken after every operator
  // with the continuation lines under its first operand.
  Doc bin_expr(const SyntaxNode& node);
  // Appends the documents of the chain of `op` rooted at `node`: operands
  // and operators, nested expressions of the same operator flattened.
  void chain(const SyntaxNode& node, SyntaxKind op, std::vector<Doc>& docs);
  // A chain of conditional operators breaking after each colon; one
  // alternative per line when the source already broke it so.
  Doc ternary_expr(const SyntaxNode& node);
  // `prefix open entries closer tail`: on one line when it fits; else filled
  // after `open` with continuation lines under the first entry (`fill`),
  // else on lines of their own one level deeper; where its author broke
  // after `open`, the last. `elements` are entries and commas; `tail` the
  // comments after the list.
  Doc bracketed(Doc prefix, Doc open, Elements elements, const SyntaxToken& closer, Doc tail, bool fill);
  // An ARG_LIST or MACRO_ARG_LIST after `prefix`, filled, with the list's
  // own comments. The caller has checked its shape.
  Doc arguments(Doc prefix, const SyntaxNode& list);
  Doc call_expr(const SyntaxNode& node);
  Doc arg(const SyntaxNode& node);
  Doc concat_expr(const SyntaxNode& node);
  Doc replication_expr(const SyntaxNode& node);
  Doc pattern_item(const SyntaxNode& node);
  // Parentheses glued to their content; the header of a for loop goes to
  // `for_header`.
  Doc paren_expr(const SyntaxNode& node);
  Doc cast_expr(const SyntaxNode& node);
  // Selects and dimensions are flat: one line, no spaces around operators.
  Doc index_expr(const SyntaxNode& node);
  Doc dimension(const SyntaxNode& node);

  // ---- Statements (layout_stmt.cpp) ----------------------------------------

  // A body starts on its header's line; `end else begin` share a line, as
  // do `else if`.
  Doc if_stmt(const SyntaxNode& node);
  // The header, one item per line one level deeper, `endcase`.
  Doc case_stmt(const SyntaxNode& node);
  Doc case_item(const SyntaxNode& node);
  // The parenthesised header of a for loop: on one line, else its parts
  // hanging after "(", else one per line two levels deeper.
  Doc for_header(const SyntaxNode& node);
  Doc foreach_header(const SyntaxNode& node);
  Doc do_while_stmt(const SyntaxNode& node);
  Doc labeled_stmt(const SyntaxNode& node);
  Doc timing_stmt(const SyntaxNode& node);
  Doc wait_stmt(const SyntaxNode& node);
  // An expression statement; the operator of its assignment is a cell, so
  // consecutive assignments line up.
  Doc expr_stmt(const SyntaxNode& node);
  Doc immediate_assertion(const SyntaxNode& node);
  Doc concurrent_assertion(const SyntaxNode& node);
  // The pass and else statements of an assertion after its finished
  // `header`; `rest` are the children after the header.
  // `tail` holds the comments trailing the header (`header_end`).
  Doc action_block(const SyntaxNode& node, Doc header, Doc tail, Elements rest);
  Doc implication(const SyntaxNode& node);
  // One line when it fits, else one item per line; a table of its own, so
  // the values of `key: value` items line up.
  Doc assignment_pattern(const SyntaxNode& node);

  // ---- Preprocessor constructs (layout_preproc.cpp) ------------------------

  // Like a call: the name glued to "(", each argument exactly as written.
  Doc macro_call(const SyntaxNode& node);
  // One directive line at column 0 from its tokens, an empty line before it
  // kept.
  Doc directive(Elements elements);
  // Every directive at column 0; the items of each branch laid out like the
  // items around the region.
  Doc conditional_region(const SyntaxNode& node);
};

// The method that lays out nodes of one kind.
using Rule = Doc (Writer::*)(const SyntaxNode&);

// The rule of a node kind from rules.def; none for the kinds printed as
// written. A kind that is no node kind is a fatal internal error.
Rule rule_of(SyntaxKind kind);

// ---- Predicates and small operations ----------------------------------------

// Nothing, a Space, a HardLine or an Indent[HardLine] between two elements
// of a spaced list (nothing before the first).
Doc separation(const std::optional<SyntaxElement>& previous, const SyntaxElement& next);

// The significant children of one node, read by every rule: a few kept in
// place, so that most nodes cost no heap allocation.
class Children {
 public:
  Children() = default;
  Children(Children&& other) noexcept { take(other); }
  Children& operator=(Children&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  ~Children() { release(); }

  void push_back(const SyntaxElement& e) {
    if (size_ == capacity_) grow();
    std::memcpy(static_cast<void*>(data_ + size_++), &e, sizeof(SyntaxElement));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const SyntaxElement* data() const { return data_; }
  const SyntaxElement* begin() const { return data_; }
  const SyntaxElement* end() const { return data_ + size_; }
  const SyntaxElement& operator[](size_t i) const { return data_[i]; }
  const SyntaxElement& front() const { return data_[0]; }
  const SyntaxElement& back() const { return data_[size_ - 1]; }
  operator Elements() const { return {data_, size_}; }
  operator std::vector<SyntaxElement>() const { return {begin(), end()}; }

 private:
  static constexpr uint32_t INLINE = 8;
  bool inline_storage() const { return data_ == reinterpret_cast<const SyntaxElement*>(inline_); }
  void release() noexcept {
    if (!inline_storage()) ::operator delete(data_);
  }
  void take(Children& other) noexcept;
  void grow();

  SyntaxElement* data_ = reinterpret_cast<SyntaxElement*>(inline_);
  uint32_t size_ = 0;
  uint32_t capacity_ = INLINE;
  alignas(SyntaxElement) unsigned char inline_[INLINE * sizeof(SyntaxElement)];
};

// The child elements that are not white space, comments or directive trivia.
Children significant_children(const SyntaxNode& node);
// The first and last significant token inside the node, at any depth.
std::optional<SyntaxToken> first_token(const SyntaxNode& node);
std::optional<SyntaxToken> last_token(const SyntaxNode& node);
// A token itself, or the first significant token of a node.
inline std::optional<SyntaxToken> first_of(const SyntaxElement& e) {
  if (std::optional<SyntaxToken> t = e.as_token()) return t;
  return first_token(*e.as_node());
}
// "(", then only elements of `kind` and commas, then ")".
bool is_arg_list(const SyntaxNode& node, SyntaxKind kind);
// An EXPR_STMT of a lone semicolon.
bool is_empty_stmt(const SyntaxNode& node);
// A BlankLine when the white space right before the token holds two or more
// line feeds; nothing otherwise.
Doc blank_line_before(const SyntaxToken& token);
// The node's own attributes hold `vemra_fmt_skip` (with or without a value).
bool skipped(const SyntaxNode& node);

// The kind of the operator of a node of three children, a node, a token and
// a node (a two-operand operator); none for any other shape.
std::optional<SyntaxKind> operator_kind(const SyntaxNode& node);
// The operands and operator of a node `operator_kind` accepted.
struct Link {
  SyntaxNode left;
  SyntaxToken op;
  SyntaxNode right;
};
Link link(const SyntaxNode& node);
// An entry of the connection or parameter list of an instance, also inside
// an ifdef region of that list.
bool is_connection(const SyntaxNode& arg);

inline bool significant(SyntaxKind k) { return !vemra_syntax::kind::is_trivia(k); }

}  // namespace vemra_fmt::rules
