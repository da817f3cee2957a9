// Nesting: the depth of every item follows from the tree alone. An item of a
// body (a unit, a block, a case, a generate region, a braced body) is one
// level deeper than its owner; a statement a header governs (an `if`, a loop,
// a timing control, a case item, an action) is one level deeper when it
// starts a line of its own, and shares its header's depth when it follows
// the header on its line; `end`, `else`, `endcase`, `join` and their kin
// share their owner's depth. Depth only flows along those roles: what stands
// inside an expression (a constraint block after `with`, a list that hangs)
// has no depth to check.
#include <fmt/format.h>

#include <unordered_map>

#include "vemra_fmtcheck/checks.hpp"
#include "vemra_fmtcheck/kept.hpp"

namespace vemra_fmtcheck::checks {

namespace {

using text::NONE;
using text::Tok;
using vemra_syntax::SyntaxKind;
using vemra_syntax::kind::KindSet;
using Element = vemra_syntax::tree::SyntaxElement;
using Node = vemra_syntax::tree::SyntaxNode;

// What the walk knows of a node before it reaches it.
struct Info {
  int32_t depth = 0;      // the depth of the line the node stands on, when it starts one
  bool anchored = false;  // the depth is known
  bool item = false;      // it starts a line at `depth` when it starts one at all
  bool slot = false;      // a conditional region or branch whose nodes are items
  bool kept = false;      // text kept as written: nothing inside is checked
};

const KindSet UNITS(SyntaxKind::MODULE_DECL, SyntaxKind::INTERFACE_DECL, SyntaxKind::PROGRAM_DECL,
                    SyntaxKind::PACKAGE_DECL, SyntaxKind::CLASS_DECL, SyntaxKind::FUNCTION_DECL, SyntaxKind::TASK_DECL,
                    SyntaxKind::CLOCKING_DECL, SyntaxKind::COVERGROUP_DECL, SyntaxKind::PROPERTY_DECL,
                    SyntaxKind::SEQUENCE_DECL);
// Units whose port and parameter lists stand one entry per line below
// their parenthesis; other lists may hang where their header continues.
const KindSet MODULES(SyntaxKind::MODULE_DECL, SyntaxKind::INTERFACE_DECL, SyntaxKind::PROGRAM_DECL);
// Bodies whose items stand one level deeper, between an opening and a closing token.
const KindSet BODIES(SyntaxKind::BLOCK, SyntaxKind::GENERATE_REGION, SyntaxKind::CASE_STMT, SyntaxKind::ENUM_TYPE,
                     SyntaxKind::STRUCT_TYPE, SyntaxKind::UNION_TYPE, SyntaxKind::CONSTRAINT_BLOCK,
                     SyntaxKind::BINS_BLOCK);
// The closing keywords that stand at their owner's depth.
const KindSet CLOSING_KEYWORDS(SyntaxKind::END_KW, SyntaxKind::JOIN_KW, SyntaxKind::JOIN_ANY_KW,
                               SyntaxKind::JOIN_NONE_KW, SyntaxKind::ENDCASE_KW, SyntaxKind::ENDGENERATE_KW,
                               SyntaxKind::ENDMODULE_KW, SyntaxKind::ENDINTERFACE_KW, SyntaxKind::ENDPROGRAM_KW,
                               SyntaxKind::ENDPACKAGE_KW, SyntaxKind::ENDCLASS_KW, SyntaxKind::ENDFUNCTION_KW,
                               SyntaxKind::ENDTASK_KW, SyntaxKind::ENDCLOCKING_KW, SyntaxKind::ENDGROUP_KW,
                               SyntaxKind::ENDPROPERTY_KW, SyntaxKind::ENDSEQUENCE_KW);
// Lists whose entries stand one level deeper than the line of their open
// bracket.
const KindSet OPENED_LISTS(SyntaxKind::ARG_LIST, SyntaxKind::PORT_LIST, SyntaxKind::PARAM_PORT_LIST);
// Nodes a declaration carries on its own line: a braced type.
const KindSet TYPES(SyntaxKind::ENUM_TYPE, SyntaxKind::STRUCT_TYPE, SyntaxKind::UNION_TYPE);
const KindSet DECLARATIONS(SyntaxKind::TYPEDEF, SyntaxKind::VAR_DECL, SyntaxKind::STRUCT_MEMBER, SyntaxKind::PARAM_DECL,
                           SyntaxKind::PORT);

class Walk {
 public:
  explicit Walk(const Pair& pair)
      : pair_(pair), out_(pair.out), info_(pair.out.root().subtree_nodes()), unread_(info_.size(), 0) {
    info_[0] = {0, true, false, false, false};
  }

  void run() {
    out_.root().each_node([&](const Node& n) { children(n, info_[n.place()]); });
  }

 private:
  Info& at(const Node& n) { return info_[n.place()]; }
  // Kept as written: by its kind or attribute, or standing after unread
  // text inside a block that text left open.
  bool own(const Node& n) const { return kept::own(n) || unread_[n.place()]; }

  // The first code token of a node when it starts a line; NONE otherwise.
  uint32_t line_start(const Node& n) const {
    const uint32_t k = out_.code_span(n).first;
    if (k >= out_.code_span(n).second) return NONE;
    return out_.tok(k).first ? k : NONE;
  }
  bool starts_line(const Node& n) const { return line_start(n) != NONE; }

  enum class Placed : uint8_t { Right, Kept, Wrong };

  // Whether token k, starting a line, stands at `depth`: reported when not,
  // unless the line lies in text kept as written around it from `from` up.
  // `shift`: columns past the depth's the token stands at by design.
  Placed expect(uint32_t k, int32_t depth, std::string_view what, const Node& from, uint32_t shift = 0) {
    const Tok& t = out_.tok(k);
    const auto want = static_cast<uint32_t>(depth) * static_cast<uint32_t>(pair_.options.indent) + shift;
    if (t.col == want || t.tab) return Placed::Right;
    if (kept_around(from, k)) return Placed::Kept;
    pair_.report(Property::Nesting, t.line,
                 fmt::format("{} at column {}, its depth {} gives column {}", what, t.col, depth, want));
    return Placed::Wrong;
  }
  void expect_token(const Element& e, int32_t depth) {
    const uint32_t k = out_.index_at(e.range().start);
    if (k != NONE && out_.tok(k).first)
      expect(k, depth, fmt::format("`{}`", vemra_syntax::kind::text(e.kind())), *e.parent());
  }

  // Whether the line token k starts lies inside a node kept as written: the
  // innermost node from `from` up around the line that starts on an earlier
  // line decides (a node inside a kept one is kept too).
  bool kept_around(const Node& from, uint32_t k) {
    for (std::optional<Node> a = from; a; a = a->parent()) {
      const auto [first, last] = out_.code_span(*a);
      if (first == last || out_.tok(first).line == out_.tok(k).line) continue;
      // Each node is read once, however many of its lines are misplaced.
      auto [it, fresh] = shifted_.try_emplace(a->place(), false);
      if (fresh) it->second = kept::shifted(pair_.in, out_, *a);
      return it->second;
    }
    return false;
  }

  // A node placed as an item at `depth` (a conditional region passes the
  // role on to the items of its branches).
  // `shift` as for `expect`.
  void item(const Node& n, int32_t depth, const Info& owner, int32_t extra = 0, uint32_t shift = 0) {
    // Between a `x_begin` and its `x_end` macro an item may stand one
    // level deeper, as its author indented it.
    if (extra > 0) {
      const uint32_t k = line_start(n), step = static_cast<uint32_t>(pair_.options.indent);
      if (k != NONE && out_.tok(k).col % step == 0) {
        const auto at_col = static_cast<int32_t>(out_.tok(k).col / step);
        if (at_col > depth && at_col <= depth + extra) depth = at_col;
      }
    }
    Info& i = at(n);
    i = {depth, true, true, false, owner.kept || own(n)};
    if (n.kind() == SyntaxKind::CONDITIONAL_REGION) {
      i.item = false;
      i.slot = true;
    } else if (n.kind() == SyntaxKind::DIRECTIVE) {
      i.item = false;
      i.kept = true;
    }
    if (!i.item || i.kept) return;
    const uint32_t k = line_start(n);
    if (k == NONE) {
      // An item glued to its owner's opening line (`fork begin`) shares
      // the owner's depth.
      const uint32_t first = out_.code_span(n).first;
      std::optional<Node> p = n.parent();
      if (p && first < out_.code_span(n).second && out_.tok(first).line == out_.tok(out_.code_span(*p).first).line)
        i.depth = owner.depth;
      return;
    }
    switch (expect(k, depth, item_name(n), n, shift)) {
      case Placed::Right: break;
      case Placed::Kept: i.kept = true; break;
      case Placed::Wrong: {
        // What lies inside a misplaced item is judged from where it
        // stands, so that one fault is reported once.
        const uint32_t col = out_.tok(k).col, step = static_cast<uint32_t>(pair_.options.indent);
        if (col % step == 0) i.depth = static_cast<int32_t>(col / step);
        else i.anchored = false;
        break;
      }
    }
  }
  // A node carried on its owner's line: its depth is the owner's. One its
  // owner's line continues onto a line of its own is as deep as that line;
  // so is a list whose open bracket stands on such a line.
  void carried(const Node& n, const Info& owner) {
    int32_t depth = owner.depth;
    const uint32_t step = static_cast<uint32_t>(pair_.options.indent);
    uint32_t k = line_start(n);
    const auto [first, last] = out_.code_span(n);
    if (k == NONE && first < last && OPENED_LISTS.has(n.kind())) {
      k = first;
      while (k > 0 && !out_.tok(k).first) --k;
    }
    if (k != NONE && step > 0 && out_.tok(k).col % step == 0 && out_.tok(k).col > static_cast<uint32_t>(depth) * step)
      depth = static_cast<int32_t>(out_.tok(k).col / step);
    at(n) = {depth, true, false, false, owner.kept || own(n)};
  }
  // A statement governed by a header at depth `base`.
  // `flat`: the statement may also stand at the header's depth when it
  // starts a line: a `begin` kept off its header's line by a comment, the
  // `if` of an `else` chain with comments between, a labelled statement.
  void body(const Node& n, int32_t base, const Info& owner, bool flat = false) {
    if (n.kind() == SyntaxKind::ATTRIBUTES) return;
    const uint32_t k = line_start(n);
    if (k != NONE && (flat || n.kind() == SyntaxKind::BLOCK) &&
        out_.tok(k).col == static_cast<uint32_t>(base) * static_cast<uint32_t>(pair_.options.indent))
      item(n, base, owner);
    else if (k != NONE) item(n, base + 1, owner);
    else carried(n, {base, true, false, false, owner.kept});
  }

  static std::string item_name(const Node& n) {
    std::string s(vemra_syntax::kind::name(n.kind()));
    for (char& c : s) c = c == '_' ? ' ' : static_cast<char>(c - 'A' + 'a');
    return s;
  }

  void children(const Node& p, const Info& ip) {
    // Whatever is not given a role below inherits only what is kept. What
    // follows unread text inside a block that text opened is kept too.
    int32_t open = 0;
    for (const Node& c : p.children()) {
      if (open > 0) unread_[c.place()] = 1;
      at(c) = {ip.depth, false, false, false, ip.kept || own(c)};
      if (c.kind() == SyntaxKind::VERBATIM) open = kept::opened_blocks(c, open);
    }
    if (!ip.anchored || ip.kept) return;
    const SyntaxKind kind = p.kind();
    const int32_t d = ip.depth;
    if (kind == SyntaxKind::SOURCE_FILE) {
      std::vector<Node> items;
      for (const Node& c : p.children()) items.push_back(c);
      sequence(items, 0, ip);
    } else if (kind == SyntaxKind::CONDITIONAL_REGION || kind == SyntaxKind::CONDITIONAL_BRANCH) {
      std::vector<Node> items;
      for (const Node& c : p.children()) {
        if (c.kind() == SyntaxKind::CONDITIONAL_BRANCH) at(c) = {d, true, false, ip.slot, ip.kept};
        else if (ip.slot) items.push_back(c);
      }
      sequence(items, d, ip);
    } else if (UNITS.has(kind)) {
      unit(p, ip);
    } else if (BODIES.has(kind)) {
      body_items(p, ip);
    } else if (((kind == SyntaxKind::PORT_LIST || kind == SyntaxKind::PARAM_PORT_LIST) && p.parent() &&
                MODULES.has(p.parent()->kind())) ||
               (kind == SyntaxKind::ARG_LIST && p.parent() &&
                (p.parent()->kind() == SyntaxKind::INSTANCE || p.parent()->kind() == SyntaxKind::INSTANTIATION))) {
      list(p, ip);
    } else if (TYPES.has(kind) || kind == SyntaxKind::INSTANTIATION || kind == SyntaxKind::INSTANCE ||
               kind == SyntaxKind::BIND_DIRECTIVE || kind == SyntaxKind::CONSTRAINT_DECL ||
               kind == SyntaxKind::COVERPOINT || kind == SyntaxKind::CROSS || DECLARATIONS.has(kind)) {
      for (const Node& c : p.children())
        if (TYPES.has(c.kind()) || c.kind() == SyntaxKind::INSTANTIATION || c.kind() == SyntaxKind::INSTANCE ||
            c.kind() == SyntaxKind::ARG_LIST || c.kind() == SyntaxKind::CONSTRAINT_BLOCK ||
            c.kind() == SyntaxKind::BINS_BLOCK)
          carried(c, ip);
    } else {
      statement(p, ip);
    }
  }

  // The items of a body follow its opening token (a case's selector) and
  // end at its closing token.
  void body_items(const Node& p, const Info& ip) {
    bool open = false;
    std::vector<Node> items;
    // A braced list printed comma first (an enum's constants) stands its
    // first entry where the others do after their commas.
    const bool comma_first = leading_commas(p);
    for (const Element& e : p.children_with_tokens()) {
      const SyntaxKind k = e.kind();
      if (!open) {
        open = k == SyntaxKind::BEGIN_KW || k == SyntaxKind::FORK_KW || k == SyntaxKind::GENERATE_KW ||
               k == SyntaxKind::L_BRACE || k == SyntaxKind::RANDCASE_KW ||
               (p.kind() == SyntaxKind::CASE_STMT && k == SyntaxKind::PAREN_EXPR);
      } else if (auto n = e.as_node()) {
        items.push_back(*n);
      } else if (CLOSING_KEYWORDS.has(k) || k == SyntaxKind::R_BRACE) {
        if (CLOSING_KEYWORDS.has(k)) expect_token(e, ip.depth);
        break;
      }
    }
    sequence(items, ip.depth + 1, ip, comma_first ? 2 : 0);
  }

  // Whether a comma among the node's children starts its line.
  bool leading_commas(const Node& p) const {
    for (const Element& e : p.children_with_tokens())
      if (e.kind() == SyntaxKind::COMMA) {
        const uint32_t k = out_.index_at(e.range().start);
        if (k != NONE && out_.tok(k).first) return true;
      }
    return false;
  }

  void unit(const Node& p, const Info& ip) {
    bool header = true;
    std::vector<Node> items;
    // A parameter or port list that comment lines put on a line of its own
    // stands at the header's depth or, where its author indented it, one
    // level in, and what follows it stands there too.
    Info continued = ip;
    for (const Element& e : p.children_with_tokens()) {
      if (header) {
        if (e.kind() == SyntaxKind::SEMICOLON) {
          header = false;
        } else if (auto n = e.as_node()) {
          const bool list = n->kind() == SyntaxKind::PORT_LIST || n->kind() == SyntaxKind::PARAM_PORT_LIST;
          const uint32_t k = list && continued.depth == ip.depth ? line_start(*n) : NONE;
          const auto one_in = static_cast<uint32_t>(ip.depth + 1) * static_cast<uint32_t>(pair_.options.indent);
          if (k != NONE && k > 0 && out_.tok(k - 1).comment() && out_.tok(k - 1).first) {
            if (out_.tok(k).col == one_in) continued.depth = ip.depth + 1;
            else expect(k, ip.depth, item_name(*n), *n);
          }
          carried(*n, continued);
        }
        continue;
      }
      if (auto n = e.as_node()) items.push_back(*n);
      else if (CLOSING_KEYWORDS.has(e.kind())) expect_token(e, ip.depth);
    }
    sequence(items, ip.depth + 1, ip);
  }

  // The name of a macro call, "`x_begin" and the like.
  static std::string_view macro_name(const Node& n) {
    if (n.kind() != SyntaxKind::MACRO_CALL) return {};
    for (const Element& e : n.children_with_tokens())
      if (e.kind() == SyntaxKind::TICK_IDENT) return e.as_token()->text();
    return {};
  }

  // Items of one sequence at `depth`; those between a `x_begin` macro call
  // and its `x_end` may stand deeper.
  // `first_shift`: the columns past its depth the first item stands at.
  void sequence(const std::vector<Node>& items, int32_t depth, const Info& ip, uint32_t first_shift = 0) {
    std::vector<int32_t> extra(items.size(), 0);
    for (size_t b = 0; b < items.size(); ++b) {
      const std::string_view name = macro_name(items[b]);
      if (!name.ends_with("_begin")) continue;
      const std::string_view stem = name.substr(0, name.size() - 6);
      const std::string end = std::string(stem) + "_end";
      // `x_param_utils_begin closes with `x_utils_end.
      const size_t param = stem.rfind("_param_");
      const std::string plain = param == std::string_view::npos
                                    ? std::string()
                                    : std::string(stem.substr(0, param)) + std::string(stem.substr(param + 6)) + "_end";
      for (size_t e = b + 1; e < items.size(); ++e) {
        if (macro_name(items[e]) != end && macro_name(items[e]) != plain) continue;
        for (size_t k = b + 1; k < e; ++k) ++extra[k];
        break;
      }
    }
    for (size_t k = 0; k < items.size(); ++k) item(items[k], depth, ip, extra[k], k == 0 ? first_shift : 0);
  }

  // The entries of a port, parameter or connection list written one per line
  // below its opening parenthesis stand one level deeper than the list's line.
  // In a list printed comma first, the commas lead the entries' lines there
  // and the first entry stands where the others do after theirs: ", " past.
  void list(const Node& p, const Info& ip) {
    const bool comma_first = leading_commas(p);
    bool open = false, first = true;
    for (const Element& e : p.children_with_tokens()) {
      if (e.kind() == SyntaxKind::L_PAREN) {
        const uint32_t k = out_.index_at(e.range().start);
        open = k != NONE && k + 1 < out_.toks().size() && out_.tok(k + 1).line > out_.tok(k).line &&
               !out_.tok(k + 1).comment();
      } else if (e.kind() == SyntaxKind::COMMA) {
        first = false;
      } else if (auto n = e.as_node()) {
        if (open) item(*n, ip.depth + 1, ip, 0, comma_first && first ? 2 : 0);
      }
    }
  }

  void statement(const Node& p, const Info& ip) {
    const SyntaxKind kind = p.kind();
    const int32_t d = ip.depth;
    // The children after the header are the governed statements.
    bool header = true, after_else = false;
    int32_t base = d;
    switch (kind) {
      case SyntaxKind::IF_STMT:
        for (const Element& e : p.children_with_tokens()) {
          if (e.kind() == SyntaxKind::ELSE_KW) {
            expect_token(e, d);
            after_else = true;
          } else if (auto n = e.as_node()) {
            if (header && n->kind() == SyntaxKind::PAREN_EXPR) header = false;
            else if (!header) body(*n, d, ip, after_else && n->kind() == SyntaxKind::IF_STMT);
          }
        }
        return;
      case SyntaxKind::FOR_STMT:
      case SyntaxKind::FOREACH_STMT:
      case SyntaxKind::WHILE_STMT:
      case SyntaxKind::REPEAT_STMT:
      case SyntaxKind::WAIT_STMT:
      case SyntaxKind::TIMING_STMT:
        for (const Node& n : p.children()) {
          if (header) {
            header = !(n.kind() == SyntaxKind::PAREN_EXPR || n.kind() == SyntaxKind::FOREACH_HEADER ||
                       n.kind() == SyntaxKind::EVENT_CONTROL || n.kind() == SyntaxKind::DELAY_CONTROL);
          } else {
            body(n, d, ip);
          }
        }
        return;
      case SyntaxKind::FOREVER_STMT:
      case SyntaxKind::PROCEDURAL_BLOCK:
      case SyntaxKind::IMPLICATION:
        for (const Node& n : p.children())
          if (kind != SyntaxKind::IMPLICATION || n == *p.last_child()) body(n, d, ip);
        return;
      case SyntaxKind::DO_WHILE_STMT:
        for (const Element& e : p.children_with_tokens()) {
          if (e.kind() == SyntaxKind::WHILE_KW) {
            expect_token(e, d);
            break;
          }
          if (auto n = e.as_node()) body(*n, d, ip);
        }
        return;
      case SyntaxKind::CASE_ITEM:
      case SyntaxKind::LABELED_STMT: {
        // The statement follows the colon; `default` may go without one.
        std::optional<Node> last;
        bool colon = false;
        for (const Element& e : p.children_with_tokens()) {
          if (e.kind() == SyntaxKind::COLON) colon = true;
          else if (auto n = e.as_node()) {
            if (colon) {
              // A statement label may stand out to the left of its statement.
              body(*n, d, ip, kind == SyntaxKind::LABELED_STMT);
              return;
            }
            last = n;
          }
        }
        if (kind == SyntaxKind::CASE_ITEM && last && p.first_child_or_token() &&
            p.first_token()->kind() == SyntaxKind::DEFAULT_KW)
          body(*last, d, ip);
        return;
      }
      case SyntaxKind::IMMEDIATE_ASSERTION:
      case SyntaxKind::CONCURRENT_ASSERTION:
        for (const Element& e : p.children_with_tokens()) {
          if (header) {
            header = !(kind == SyntaxKind::IMMEDIATE_ASSERTION ? e.kind() == SyntaxKind::PAREN_EXPR
                                                               : e.kind() == SyntaxKind::R_PAREN);
          } else if (e.kind() == SyntaxKind::ELSE_KW) {
            // `else` ends the header's line, starts one at its depth, or
            // one level deeper when the whole action moved below the header.
            const uint32_t k = out_.index_at(e.range().start);
            if (k != NONE && out_.tok(k).first) {
              const auto step = static_cast<uint32_t>(pair_.options.indent);
              if (out_.tok(k).col == static_cast<uint32_t>(d + 1) * step) base = d + 1;
              else expect(k, d, "`else`", p);
            }
          } else if (auto n = e.as_node()) {
            body(*n, base, ip);
          }
        }
        return;
      default: return;
    }
  }

  const Pair& pair_;
  const Text& out_;
  std::vector<Info> info_;
  std::vector<uint8_t> unread_;                 // by node: after unread text that left a block open
  std::unordered_map<uint32_t, bool> shifted_;  // kept::shifted of a node, by place
};

}  // namespace

void nesting(const Pair& pair) { Walk(pair).run(); }

}  // namespace vemra_fmtcheck::checks
