// The definition-name scan and renaming, over snippets parsed as written
// (the scan reads any tree; as written, conditional regions stay in it).
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "vemra_index/names.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using namespace vemra_index;
using names::Role;
using summary::DeclarationKind;
using summary::ReferenceKind;

struct Tree {
  vemra_preproc::session::Session session;
  vemra_parse::Parsed parsed;

  explicit Tree(std::string text) {
    auto id = session.add("t.sv", std::move(text));
    parsed = vemra_parse::parse(session, id, {});
  }
};

std::string_view word(DeclarationKind k) {
  static constexpr std::string_view W[] = {"module", "interface", "program", "package", "class"};
  return W[static_cast<size_t>(k)];
}

std::string_view word(ReferenceKind k) {
  static constexpr std::string_view W[] = {"instance", "import", "scope", "type", "bind", "unparsed"};
  return W[static_cast<size_t>(k)];
}

// "module a", "end module a", "instance b" ..., joined by ", ".
std::string shown(const std::string& text) {
  Tree t(text);
  std::string out;
  for (const names::Name& n : names::names(t.parsed.root())) {
    if (!out.empty()) out += ", ";
    switch (n.role.tag) {
      case Role::Tag::Declaration: out += fmt::format("{} ", word(n.role.declaration)); break;
      case Role::Tag::EndLabel: out += fmt::format("end {} ", word(n.role.declaration)); break;
      case Role::Tag::Reference: out += fmt::format("{} ", word(n.role.reference)); break;
      case Role::Tag::Mention: out += "mention "; break;
      case Role::Tag::Unsure: out += "unsure "; break;
    }
    out += n.token.text();
  }
  return out;
}

struct Case {
  const char* in;
  const char* names;
};

TEST(Names, Table) {
  const Case cases[] = {
      // Declarations and end labels.
      {"module a; endmodule", "module a"},
      {"module automatic a; endmodule : a", "module a, end module a"},
      {"module a; endmodule : other", "module a, end module other"},
      {"interface i; endinterface program p; endprogram package k; endpackage class c; endclass",
       "interface i, program p, package k, class c"},
      {"interface class ic; endclass virtual class vc; endclass", "class ic, class vc"},
      {"`ifdef X\nmodule m; endmodule\n`else\nmodule m; endmodule\n`endif\n", "module m, module m"},
      {"`ifdef X\n`ifdef Y\nmodule deep; endmodule\n`endif\n`endif\n", "module deep"},
      // Definitions nested in others declare nothing; what they use counts.
      {"module a; module inner; b u(); endmodule endmodule", "module a, instance b"},
      {"module a; class c; endclass endmodule", "module a"},
      // References.
      {"module a; b #(.W(2)) u(); endmodule", "module a, instance b"},
      {"module a; (* keep *) b u(); endmodule", "module a, instance b"},
      {"module a; pkg::t_t v; endmodule", "module a, scope pkg"},
      {"module a; import pkg::*; endmodule", "module a, import pkg"},
      {"module a; import p1::x, p2::y; endmodule", "module a, import p1, import p2"},
      {"module a; x::y::z v; endmodule", "module a, scope x"},
      {"module a; virtual intf vi; c_t w; endmodule", "module a, type intf, type c_t"},
      {"module a; logic [3:0] v; endmodule", "module a"},
      {"class c extends d; endclass : c", "class c, type d, end class c"},
      {"bind top chk c1 (.*);", "bind top, instance chk"},
      {"(* x *) bind top.u1 chk c1 (.*);", "bind top, instance chk"},
      {"module a; initial x = p::f(); endmodule", "module a, scope p"},
      // Text kept verbatim: declarations by keyword.
      {"extern module e(input a);", ""},
      {"virtual class v; typedef class f; interface class ic; module static ms; endmodule : mx",
       "mention f, class ic, module ms, end module mx"},
      {"virtual class v; macromodule mm; endmodule", "module mm"},
      {"virtual class v; module 3 x;", ""},
      // Text kept verbatim: what looks like an instantiation.
      {"config c; foo #(.A(1)) u1 (x); endconfig", "unparsed foo"},
      {"config c; a.b u2 (y); p::q u3 (z); endconfig", "unsure a, scope p"},
      {"config c; bar #(1 u4 ( endconfig", ""},
      {"config c; bar u5 (; baz u6; endconfig", "unparsed bar"},
      // Types written where an expression may stand: a cast's type, type
      // parameter values, a name given to type().
      {"module a; initial x = c'(y); endmodule", "module a, type c"},
      {"module a; h #(c) v; h #(.T(c)) w; endmodule", "module a, type h, type c, type h, type c"},
      {"module a; h #(h #(c)) v; endmodule", "module a, type h, type h, type c"},
      {"module a; b #(c, 2) u(); endmodule", "module a, instance b, type c"},
      // Uses the index does not count, which renaming follows: a forward
      // typedef, instance paths, names given to system functions.
      {"typedef class f; typedef interface class g;", "mention f, mention g"},
      {"module a; assign x = top.u.s; assign y = $root.top.s; endmodule", "module a, mention top, mention top"},
      {"module a; var type(c) v; initial x = $bits(c) + f(d); endmodule", "module a, type c, mention c"},
      {"module a; initial $dumpvars(0, top); endmodule", "module a, mention top"},
      // ... unless a local name hides the definition's.
      {"module a #(parameter c = 1); logic top; initial x = c'(y); assign z = top.s; endmodule", "module a"},
      {"module a; top top(); h #(.T(top)) v; assign z = top.s; endmodule", "module a, instance top, type h"},
      {"module a; assign z = s.f; function void f(int s); endfunction endmodule", "module a"},
      // Text kept verbatim: a forward class typedef, and the head of what
      // may be a hierarchical name, which that text may also declare.
      {"virtual class v; typedef class f; x = top.s; .p(q.r)", "mention f, unsure top, unsure q"},
      {"module a; defparam top.P = 1; assign z = top.s; endmodule", "module a, unsure top, unsure top"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.in), c.names) << c.in;
}

TEST(Names, SortedByPositionWhateverFoundThem) {
  // The end label comes after the reference inside the body; the reference
  // before the declaration comes first.
  EXPECT_EQ(shown("bind top chk u(); module m; p::t v; endmodule : m"),
            "bind top, instance chk, module m, scope p, end module m");
}

struct Rename {
  const char* in;
  const char* out;
};

TEST(Names, Renamed) {
  const std::unordered_set<std::string> set = {"m", "pkg", "esc", "b"};
  auto with = [&](const std::string& pre) {
    return [&set, pre](std::string_view name) -> std::optional<std::string> {
      if (!set.contains(std::string(name))) return std::nullopt;
      return pre + std::string(name);
    };
  };
  const Rename cases[] = {
      {"module m; b u(); endmodule : m\n", "module x_m; x_b u(); endmodule : x_m\n"},
      {"module m; other u(); pkg::t v; endmodule\n", "module x_m; other u(); x_pkg::t v; endmodule\n"},
      {"module \\esc  ; endmodule", "module \\x_esc  ; endmodule"},
      {"module esc; \\esc\tu(); endmodule", "module x_esc; \\x_esc\tu(); endmodule"},
      {"/* m */ module m; // m\nb u(); endmodule", "/* m */ module x_m; // m\nx_b u(); endmodule"},
      {"`define m 1\nmodule m; endmodule", "`define m 1\nmodule x_m; endmodule"},
      {"module keep; endmodule", "module keep; endmodule"},
  };
  for (const Rename& c : cases) {
    Tree t(c.in);
    EXPECT_EQ(names::renamed(t.parsed.root(), with("x_")), c.out) << c.in;
  }
  // Nothing mapped: the text comes back byte for byte.
  Tree t("module m; b u(); endmodule\n");
  EXPECT_EQ(names::renamed(t.parsed.root(), [](std::string_view) { return std::nullopt; }),
            "module m; b u(); endmodule\n");
}

TEST(Names, RenamedWithStretchesCut) {
  auto prefixed = [](std::string_view name) -> std::optional<std::string> { return "x_" + std::string(name); };
  const std::string text = "module m; endmodule\nmodule b; m u(); endmodule\n";
  struct Cut {
    std::vector<std::pair<uint32_t, uint32_t>> cut;
    const char* out;
  } cases[] = {
      {{}, "module x_m; endmodule\nmodule x_b; x_m u(); endmodule\n"},
      // A stretch starting on a name takes it; names inside go with it.
      {{{0, 19}}, "\nmodule x_b; x_m u(); endmodule\n"},
      {{{7, 8}}, "module ; endmodule\nmodule x_b; x_m u(); endmodule\n"},
      // Two stretches, the second ending the text.
      {{{0, 20}, {30, 47}}, "module x_b; "},
  };
  Tree t(text);
  for (const Cut& c : cases) EXPECT_EQ(names::renamed(t.parsed.root(), prefixed, c.cut), c.out);
}

}  // namespace
