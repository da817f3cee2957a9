// The design check: instances against their definitions, imports and
// exports against the design's packages, severities inside generate
// constructs, and the order and wording of what is reported.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fixture.hpp"
#include "support/memory.hpp"
#include "vemra_pipeline/design.hpp"
#include "vemra_sema/check.hpp"
#include "vemra_sema/diagnostics.hpp"

namespace {

using Sources = std::vector<std::pair<std::string, std::string>>;
using vemra_sema::design::FileId;

// The findings of every file in two steps, as the check command makes
// them: each file read again and prepared on its own model, which is then
// cut to its outline before the design is joined.
std::vector<std::vector<vemra_sema::check::Diagnostic>> in_two_steps(const Sources& sources) {
  namespace design = vemra_pipeline::design;
  const design::Check pass;
  std::vector<design::Designed<design::Check>> files;
  for (uint32_t i = 0; i < sources.size(); ++i) {
    vemra_preproc::build::Build b;
    b.includes.quoted = {"."};
    auto file = vemra_pipeline::file::of_text(sources[i].first, sources[i].second, b,
                                              std::make_unique<vemra_test::Memory>(sema_fixture::Files{}));
    files.push_back(design::read(file, FileId{i}, pass));
  }
  std::vector<std::vector<vemra_sema::check::Diagnostic>> out(files.size());
  design::Report<design::Check> report;
  report.found = [&](size_t i, design::Designed<design::Check>&, std::vector<vemra_sema::check::Diagnostic>&& found) {
    out[i] = std::move(found);
    return uint64_t{0};
  };
  report.start = [] { return true; };
  report.write = [](size_t, design::Designed<design::Check>&) { return true; };
  vemra_pipeline::driver::Workers workers;
  EXPECT_TRUE(design::run(files, pass, report, 1, workers).has_value());
  return out;
}

// Each finding of every file: "file:line:col severity[code] message", then
// " | note" per note and " | label@line:col text" per label. The check in two
// steps must find the same.
std::vector<std::string> findings(const Sources& sources) {
  sema_fixture::Run run(sources);
  const auto stepped = in_two_steps(sources);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < run.files.size(); ++i) {
    const auto found = vemra_sema::check::check(*run.design, FileId{i});
    EXPECT_TRUE(found == stepped[i]) << sources[i].second;
    for (const auto& d : found) {
      std::string s =
          fmt::format("{}:{} {}[{}] {}", sources[i].first, run.files[i]->at(d.span), d.severity, d.code, d.message);
      for (const auto& n : d.notes) s += " | " + n;
      for (const auto& l : d.labels) s += fmt::format(" | label@{} {}", run.files[i]->at(l.span), l.message);
      out.push_back(s);
    }
  }
  return out;
}

struct CheckCase {
  Sources sources;
  std::vector<std::string> found;
};

void check_findings(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) EXPECT_EQ(findings(c.sources), c.found) << c.sources.front().second;
}

constexpr const char* EVERY_FILE = "every file the design needs must be on the command line or in the filelist";
// Text at file level that the grammar does not cover.
constexpr const char* UNREAD =
    ":1:1 warning[unchecked-scope] names at file level are not all checked: text is kept as "
    "written | an undeclared name in this scope may go unreported";
const std::string UNREAD_B = std::string("b.sv") + UNREAD;
const std::string UNREAD_C = std::string("c.sv") + UNREAD;

TEST(Check, Definitions) {
  check_findings({
      {{{"a.sv", "module a; b u(.x(1), .y(2)); endmodule\n"}, {"b.sv", "module b(input x); endmodule\n"}},
       {"a.sv:1:23 error[unknown-port] `b` has no port `y`"}},
      {{{"a.sv", "module a; b u(.x(1), .y(2)); endmodule\n"}},
       {fmt::format("a.sv:1:11 error[unknown-definition] no module, interface or program is called `b` | {}",
                    EVERY_FILE)}},
      // Named by a construct kept as names: nothing.
      {{{"a.sv", "module a; b u(); endmodule\n"}, {"c.sv", "b x u2 (a c);\n"}}, {UNREAD_C}},
      // A module declared inside the one that instantiates it.
      {{{"a.sv", "module a; module n(input x); endmodule n u(.x(1), .y(2)); endmodule\n"}},
       {"a.sv:1:52 error[unknown-port] `n` has no port `y`"}},
  });
}

// A checker is a definition its instances name, in the scope that declares
// it or, at file level, anywhere; what its ports are is not known.
TEST(Check, Checkers) {
  const std::string chk = "checker c(logic x, event e); assert property (@(e) x); endchecker : c\n";
  check_findings({
      {{{"a.sv",
         "module a(input k, input x); " + chk + "c u(x, k); c v(.x(x), .e(k), .z(1)); wire w = typo; endmodule\n"}},
       {"a.sv:2:47 error[undeclared-name] `typo` is not declared"}},
      {{{"c.sv", chk}, {"a.sv", "module a(input k); c u(k, k); endmodule\n"}}, {}},
      // Declared in one module, it is unknown in another.
      {{{"a.sv", "module a; " + chk + "endmodule\nmodule b; c u(1, 2); endmodule\n"}},
       {fmt::format("a.sv:3:11 error[unknown-definition] no module, interface or program is called `c` | {}",
                    EVERY_FILE)}},
  });
}

TEST(Check, Connections) {
  const std::string b =
      "module b #(parameter W = 1, localparam L = 2) (input x, output y); localparam M = 3; endmodule\n";
  check_findings({
      {{{"a.sv", "module a; b u(1, 2, 3); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:13 error[too-many-ports] 3 ports given by position, and `b` has 2"}},
      {{{"a.sv", "module a; b #(1, 2) u(); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:11 error[too-many-parameters] 2 parameters given by position, and `b` has 1"}},
      {{{"a.sv", "module a; b #(.V(1), .L(2), .M(3)) u(); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:16 error[unknown-parameter] `b` has no parameter `V`",
        "a.sv:1:23 error[local-parameter] parameter `L` of `b` is local, so cannot be overridden",
        "a.sv:1:30 error[local-parameter] parameter `M` of `b` is local, so cannot be overridden"}},
      // The second and third connection of a name each point at the first.
      {{{"a.sv", "module a; wire x; b u(.x(1), .x(2), .x); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:31 error[connected-twice] port `x` is given twice | label@1:24 first here",
        "a.sv:1:38 error[connected-twice] port `x` is given twice | label@1:24 first here"}},
      // Positional and wildcard entries carry no name; what `.*` connects is
      // not judged beside positional entries, which it may not be mixed with.
      {{{"a.sv", "module a; b u(1, .*); endmodule\n"}, {"b.sv", b}}, {}},
      {{{"a.sv", "module a; wire x; b u(.*); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:24 error[undeclared-name] `y` is not declared | `.*` connects each port not named to the signal of "
        "its name"}},
  });
}

TEST(Check, IncompleteLists) {
  // A port list not lowered completely: neither counts nor names are checked.
  const std::string b = "module b(.p(x), input y); endmodule\n";
  check_findings({
      {{{"a.sv", "module a; b u(1, 2, 3, .z(4)); endmodule\n"}, {"b.sv", b}}, {}},
      // A local parameter is reported even then.
      {{{"a.sv", "module a; c #(.L(1), .Z(2)) u(); endmodule\n"},
        {"c.sv", "module c; `include \"missing.svh\"\nlocalparam L = 1; endmodule\n"}},
       {"a.sv:1:16 error[local-parameter] parameter `L` of `c` is local, so cannot be overridden",
        "c.sv:1:11 warning[unchecked-scope] names in module `c` are not all checked: an included file was not read | "
        "an undeclared name in this scope may go unreported"}},
      // A parameter without a name, as one a macro no definition reached
      // would have named, in the list or in the body: any parameter may be
      // overridden, by name or by position.
      {{{"a.sv", "module a; b #(.A(2), .B(3), .C(4)) u(); b #(1, 2, 3, 4) v(); d #(.Q(1)) w(); endmodule\n"},
        {"b.sv", "module b #(parameter int A = 1, parameter `UNDEF_P(B), parameter C = 2); endmodule\n"},
        {"d.sv", "module d; parameter int; endmodule\n"}},
       {"b.sv:1:43 warning[unchecked-scope] names in module `b` are not all checked: a declaration without a name "
        "is kept only as the names in it | an undeclared name in this scope may go unreported",
        "d.sv:1:11 warning[unchecked-scope] names in module `d` are not all checked: a declaration without a name "
        "is kept only as the names in it | an undeclared name in this scope may go unreported"}},
  });
}

TEST(Check, GenerateConstructsMakeWarnings) {
  const std::string b = "module b(input x); endmodule\n";
  const std::string note = " | in a generate construct, so an error only if elaboration builds it";
  auto missing = [](std::string_view at) {
    return fmt::format("{} warning[unknown-definition] no module, interface or program is called `missing` | {}", at,
                       EVERY_FILE);
  };
  check_findings({
      {{{"a.sv", "module a; for (genvar i = 0; i < 2; i++) begin : g b u(.z(1)); end endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:57 warning[unknown-port] `b` has no port `z`" + note}},
      {{{"a.sv", "module a; if (1) b u(1, 2); else b v(.x(1), .x(2)); endmodule\n"}, {"b.sv", b}},
       {"a.sv:1:20 warning[too-many-ports] 2 ports given by position, and `b` has 1" + note,
        "a.sv:1:46 warning[connected-twice] port `x` is given twice" + note + " | label@1:39 first here"}},
      // A missing definition, in any kind of generate construct.
      {{{"a.sv",
         "module a; if (1) begin missing u(); end else missing v(); case (1) 1: missing w(); endcase "
         "for (genvar i = 0; i < 2; i++) missing x(); begin : g missing y(); end endmodule\n"}},
       {missing("a.sv:1:24") + note, missing("a.sv:1:46") + note, missing("a.sv:1:71") + note,
        missing("a.sv:1:123") + note, missing("a.sv:1:146") + note}},
      // A definition that only a generate construct instantiates is built on
      // that condition too, and so is everything it instantiates, at the top
      // of its body or in a generate construct alike.
      {{{"top.sv", "module top; if (1) begin : g mid u(); end endmodule\n"},
        {"mid.sv", "module mid; b u(.z(1)); missing m(); if (1) begin : g missing n(); end endmodule\n"},
        {"b.sv", b}},
       {"mid.sv:1:18 warning[unknown-port] `b` has no port `z`" + note, missing("mid.sv:1:25") + note,
        missing("mid.sv:1:55") + note}},
  });
}

TEST(Check, Packages) {
  const std::string p = "package p; int x; endpackage\n";
  check_findings({
      {{{"a.sv", "module a; import p::y; import q::*; export r::z; endmodule\n"}, {"p.sv", p}},
       {"a.sv:1:21 error[not-in-package] package `p` declares no `y` | a package's imports are not its own; only an "
        "`export` passes them on",
        fmt::format("a.sv:1:31 error[unknown-package] no package is called `q` | {}", EVERY_FILE),
        fmt::format("a.sv:1:44 error[unknown-package] no package is called `r` | {}", EVERY_FILE)}},
      {{{"a.sv", "module a; import p::x; import p::*; export *::*; endmodule\n"}, {"p.sv", p}}, {}},
      // The language's own package needs no declaration.
      {{{"a.sv", "module a; import std::*; import std::randomize; endmodule\n"}}, {}},
      // A package name held by a construct kept as names may be that
      // package, whose names are then not known.
      {{{"a.sv", "module a; import q::*; endmodule\n"}, {"b.sv", "x y q (r s);\n"}},
       {"a.sv:1:18 warning[unchecked-scope] names in module `a` are not all checked: package `q` is declared, if at "
        "all, in text kept only as names | an undeclared name in this scope may go unreported",
        UNREAD_B}},
  });
}

TEST(Check, Names) {
  const std::string undeclared = " `x` is not declared";
  check_findings({
      // One finding per place, in source order; the declared and the implicit
      // net are not reported.
      {{{"a.sv", "module a; wire w; assign n = w; initial begin x = 1; x = x; end endmodule\n"}},
       {"a.sv:1:47 error[undeclared-name]" + undeclared, "a.sv:1:54 error[undeclared-name]" + undeclared,
        "a.sv:1:58 error[undeclared-name]" + undeclared}},
      // A net with a drive or a charge strength is declared like any other.
      {{{"a.sv",
         "module a; wire (strong0, weak1) w = 1; wire (pull1, strong0) v = 1; trireg (large) t; "
         "assign (weak0, weak1) t = w | v | x; endmodule\n"}},
       {"a.sv:1:121 error[undeclared-name]" + undeclared}},
      // An implicit `.p` connection is a name too.
      {{{"a.sv", "module a; b u(.x); endmodule\n"}, {"b.sv", "module b(input x); endmodule\n"}},
       {"a.sv:1:16 error[undeclared-name]" + undeclared}},
      {{{"a.sv", "module a; initial p::x = 1; endmodule\n"}},
       {fmt::format("a.sv:1:19 error[unknown-package] no package is called `p` | {}", EVERY_FILE)}},
      {{{"a.sv", "module a; initial p::x = 1; endmodule\n"}, {"p.sv", "package p; int y; endpackage\n"}},
       {"a.sv:1:22 error[not-in-package] package `p` declares no `x` | a package's imports are not its own; only an "
        "`export` passes them on"}},
      // An import of a missing item is reported at the import alone.
      {{{"a.sv", "module a; import p::x; initial x = 1; endmodule\n"}, {"p.sv", "package p; int y; endpackage\n"}},
       {"a.sv:1:21 error[not-in-package] package `p` declares no `x` | a package's imports are not its own; only an "
        "`export` passes them on"}},
      // Nothing inside a scope that holds a construct kept as names.
      {{{"a.sv", "module a; q r u (s t); initial x = 1; endmodule\n"}},
       {"a.sv:1:11 warning[unchecked-scope] names in module `a` are not all checked: text is kept as written | "
        "an undeclared name in this scope may go unreported"}},
  });
  // An explicit import wins over a wildcard one; an export of everything
  // imported passes names on.
  check_findings({
      {{{"p.sv",
         "package p; int x; endpackage\npackage q; endpackage\npackage r; import p::*; export *::*; endpackage\n"},
        {"a.sv", "module a; import q::*; import p::x; import r::*; initial x = 1; endmodule\n"}},
       {}},
  });
  // The pointing text.
  sema_fixture::Run run(Sources{{"a.sv", "module a; initial x = 1; endmodule\n"}});
  auto found = vemra_sema::check::check(*run.design, FileId{0});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pointing_text, "declared nowhere in scope");
}

// Items that declare nothing leave their scope checked; any construct that
// may still declare a name says so, naming itself.
TEST(Check, ItemsThatDeclareNothing) {
  auto undeclared = [](std::string_view at, std::string_view name) {
    return fmt::format("a.sv:{} error[undeclared-name] `{}` is not declared", at, name);
  };
  auto unchecked = [](std::string_view at, std::string_view scope, std::string_view why) {
    return fmt::format(
        "a.sv:{} warning[unchecked-scope] names {} are not all checked: {} | an undeclared name in "
        "this scope may go unreported",
        at, scope, why);
  };
  check_findings({
      // The default and the global clocking without a name name a clock only.
      {{{"a.sv", "module a(input c); default clocking @(posedge c); endclocking wire w = typo; endmodule\n"}},
       {undeclared("1:72", "typo")}},
      {{{"a.sv", "module a(input c); global clocking @(posedge c); endclocking wire w = typo; endmodule\n"}},
       {undeclared("1:71", "typo")}},
      // A named one declares its name.
      {{{"a.sv", "module a(input c); default clocking cb @(posedge c); endclocking wire w = cb + typo; endmodule\n"}},
       {undeclared("1:80", "typo")}},
      // An alias joins nets, each of which may be an implicit one...
      {{{"a.sv", "module a; wire x; alias x = y; wire w = y + typo; endmodule\n"}}, {undeclared("1:45", "typo")}},
      // ...but not where implicit nets are off; a select or a path is not judged.
      {{{"a.sv", "`default_nettype none\nmodule a; wire [1:0] x; alias x = y; alias x[0] = u.v[i]; endmodule\n"}},
       {undeclared("2:35", "y")}},
      // A method or constraint body written outside its class belongs to the class.
      {{{"a.sv",
         "class c; extern function void f(); endclass\nfunction void c::f(); k = 1; endfunction\n"
         "constraint c::cc { k < 2; }\nmodule a; wire w = typo; endmodule\n"}},
       {undeclared("4:20", "typo")}},
      // `.p(x)` in a port list names a port outside and connects nets inside.
      {{{"a.sv", "module a(.p(x)); wire x; wire w = typo; endmodule\n"}}, {undeclared("1:35", "typo")}},
      {{{"a.sv", "`default_nettype none\nmodule a(.p(x)); endmodule\n"}}, {undeclared("2:13", "x")}},
      // What may declare a name is said, whatever it is.
      {{{"a.sv", "module a; typedef int; wire w = typo; endmodule\n"}},
       {unchecked("1:11", "in module `a`", "a typedef without a name is kept only as the names in it")}},
      {{{"a.sv", "module a(input c); clocking \\cb @(posedge c); endclocking wire w = typo; endmodule\n"}},
       {unchecked("1:20", "in module `a`", "a clocking block is kept only as the names in it")}},
      // An instance of what a macro no definition reached names.
      {{{"a.sv", "module a; `CELL u0 (.p(typo)); endmodule\n"}},
       {unchecked("1:11", "in module `a`", "a macro used here is not defined")}},
  });
}

// The constructs `check --help` and the README list as held only as names:
// a name nothing declares inside them is not reported, and nothing says so,
// while the same name read by the module around them is.
TEST(Check, HeldOnlyAsNames) {
  const char* const held[] = {
      "property p; @(posedge c) nowhere |-> c; endproperty",
      "sequence s; nowhere ##1 c; endsequence",
      "assert property (@(posedge c) nowhere);",
      "a1: assert property (@(posedge c) nowhere);",
      "covergroup g @(posedge c); coverpoint nowhere; endgroup",
      "clocking cb @(posedge c); input nowhere; endclocking",
      "checker k(logic x); assert property (nowhere); endchecker",
      "let l = nowhere + c;",
      "bind m2 sub u_b(.x(nowhere));",
      "specify (c => d) = nowhere; endspecify",
      "defparam u.W = nowhere;",
      "$info(\"elaborated\", nowhere);",
      "int v = nowhere dist {1 := 1};",
      "initial v = q.find with (item == nowhere);",
      "always @(posedge c) assert property (nowhere);",
  };
  for (const char* construct : held)
    EXPECT_EQ(findings({{"a.sv", fmt::format("module a(input c); int v, q; {}\nendmodule\n", construct)}}),
              std::vector<std::string>{})
        << construct;
  EXPECT_EQ(findings({{"a.sv",
                       "interface i; modport mp(input nowhere); endinterface\n"
                       "class k; function void f(); nowhere = 1; endfunction endclass\n"}}),
            std::vector<std::string>{});
  EXPECT_EQ(findings({{"a.sv", "module a(input c); int v; initial v = nowhere; endmodule\n"}}),
            std::vector<std::string>{"a.sv:1:39 error[undeclared-name] `nowhere` is not declared"});
}

// Exports are followed sixteen deep: what lies past them, or round a cycle
// of exports, is not decided, and a scope importing such a package says so.
TEST(Check, ExportsPastTheirDepth) {
  // c1 exports everything of c2, and so on up to c{n}, which declares `deep`.
  auto chain = [](int n) {
    std::string out;
    for (int i = 1; i <= n; ++i)
      out += fmt::format("package c{}; {}{} endpackage\n", i, i < n ? fmt::format("export c{}::*;", i + 1) : "",
                         i == n ? " int deep;" : "");
    return out;
  };
  auto unchecked = [](std::string_view at, std::string_view scope, std::string_view why) {
    return fmt::format(
        "a.sv:{} warning[unchecked-scope] names {} are not all checked: {} | an undeclared name in "
        "this scope may go unreported",
        at, scope, why);
  };
  const std::string read = "module a; import c1::*; initial begin deep = 1; typo = 2; end endmodule\n";
  check_findings({
      // Sixteen exports: every name is decided.
      {{{"c.sv", chain(17)}, {"a.sv", read}}, {"a.sv:1:49 error[undeclared-name] `typo` is not declared"}},
      {{{"c.sv", chain(18)}, {"a.sv", read}},
       {unchecked("1:18", "in module `a`", "the exports behind package `c1` run more than 16 deep")}},
      // Two packages passing each other's names on, by name or all they import.
      {{{"p.sv", "package p; export q::*; endpackage\npackage q; export p::*; endpackage\n"},
        {"a.sv", "module a; import p::*; initial typo = 1; endmodule\n"}},
       {unchecked("1:18", "in module `a`", "the exports behind package `p` run round a cycle")}},
      {{{"a.sv",
         "package p; import q::*; export *::*; endpackage\npackage q; import p::*; export *::*; endpackage\n"
         "module m; import p::*; endmodule\n"}},
       {unchecked("1:19", "in package `p`", "the exports behind package `q` run round a cycle"),
        unchecked("2:19", "in package `q`", "the exports behind package `p` run round a cycle"),
        unchecked("3:18", "in module `m`", "the exports behind package `p` run round a cycle")}},
  });
}

// A wildcard import of a package whose names are not all known (it holds
// text kept only as names, or passes on every name of such a package or of
// one not declared) leaves the importing scope's names undecided: that
// scope says so, naming the package behind it. An import or export of one
// name, or a package passing on one name, leaves the rest decided.
TEST(Check, ImportsOfPackagesNotAllKnown) {
  auto unchecked = [](std::string_view file, std::string_view at, std::string_view scope, std::string_view why) {
    return fmt::format(
        "{}:{} warning[unchecked-scope] names {} are not all checked: {} | an undeclared name in "
        "this scope may go unreported",
        file, at, scope, why);
  };
  const std::string unread = "package q; typedef s_t; localparam int W = 4; endpackage\n";
  const std::string own =
      unchecked("q.sv", "1:12", "in package `q`", "a typedef without a name is kept only as the names in it");
  check_findings({
      {{{"q.sv", unread}, {"a.sv", "module a; import q::*; logic [W-1:0] x; assign x = nosuch; endmodule\n"}},
       {own, unchecked("a.sv", "1:18", "in module `a`", "the names of package `q` are not all known")}},
      {{{"q.sv", unread},
        {"a.sv",
         "package p; export q::*; endpackage\n"
         "module a; import p::*; initial typo = W; endmodule\n"}},
       {own, unchecked("a.sv", "2:18", "in module `a`",
                       "package `p` passes on the names of package `q`, which are not all known")}},
      {{{"q.sv", unread},
        {"a.sv",
         "package p; import q::*; export *::*; endpackage\n"
         "module a; import p::*; initial typo = W; endmodule\n"}},
       {own, unchecked("a.sv", "1:19", "in package `p`", "the names of package `q` are not all known"),
        unchecked("a.sv", "2:18", "in module `a`",
                  "package `p` passes on the names of package `q`, which are not all known")}},
      // One name imported or passed on: the others are decided.
      {{{"q.sv", unread}, {"a.sv", "module a; import q::W; initial typo = W; endmodule\n"}},
       {own, "a.sv:1:32 error[undeclared-name] `typo` is not declared"}},
      {{{"q.sv", unread},
        {"a.sv",
         "package p; export q::W; endpackage\n"
         "module a; import p::*; initial typo = W; endmodule\n"}},
       {own, "a.sv:2:32 error[undeclared-name] `typo` is not declared"}},
      // A package passing on one that is not declared.
      {{{"a.sv",
         "package p; export r::*; endpackage\n"
         "module a; import p::*; initial typo = 1; endmodule\n"}},
       {"a.sv:1:19 error[unknown-package] no package is called `r` | every file the design needs must be on the "
        "command line or in the filelist",
        unchecked("a.sv", "2:18", "in module `a`",
                  "package `p` passes on the names of package `r`, which are not all known")}},
      // A package only text kept as names may declare.
      {{{"p.sv", "`UNDEFINED_PACKAGE(p)\n"}, {"a.sv", "module a; import p::*; initial typo = 1; endmodule\n"}},
       {unchecked("p.sv", "1:1", "at file level", "a macro used here is not defined"),
        unchecked("a.sv", "1:18", "in module `a`", "package `p` is declared, if at all, in text kept only as names")}},
  });
}

// Names a file cannot settle alone, decided once the design is built: a
// package a scope imports, a declaration further out, an implicit net, a
// definition named like a package.
TEST(Check, NamesTheDesignDecides) {
  const std::string p = "package p; int k; endpackage\n";
  auto undeclared = [](std::string_view at, std::string_view name) {
    return fmt::format("a.sv:{} error[undeclared-name] `{}` is not declared", at, name);
  };
  check_findings({
      {{{"a.sv", "int g; module a; import p::*; initial begin : b g = k; h = 1; end endmodule\n"}, {"p.sv", p}},
       {undeclared("1:56", "h")}},
      // What a package supplies is no implicit net; what nothing declares is
      // one, in its own scope only.
      {{{"a.sv",
         "module a; import p::*; assign k = 1; assign n = k; if (1) begin : g assign z = n; end "
         "initial z = m; endmodule\n"},
        {"p.sv", p}},
       {undeclared("1:95", "z"), undeclared("1:99", "m")}},
      {{{"a.sv", "module a; b u(.y(w)); initial w = v; endmodule\n"}, {"b.sv", "module b(input y); endmodule\n"}},
       {undeclared("1:35", "v")}},
      // A module named like the prefix of a `p::n` is no package, nor undeclared.
      {{{"a.sv", "module q; endmodule\nmodule a; initial q::x = 1; endmodule\n"}}, {}},
      // Nor is a prefix the file itself declares: a class, a type, a variable.
      {{{"a.sv",
         "class c; static int k; endclass\nmodule a; typedef int t; int v; "
         "initial begin c::k = 1; t::x = 2; v::w = 3; u = c::k; end endmodule\n"}},
       {undeclared("2:77", "u")}},
      // The ports `.*` reaches, looked up from the instance outwards.
      {{{"a.sv", "module a; import p::*; logic y; b u(.*); endmodule\n"},
        {"b.sv", "module b(input k, y, zz); endmodule\n"},
        {"p.sv", p}},
       {"a.sv:1:38 error[undeclared-name] `zz` is not declared | `.*` connects each port not named to the signal of "
        "its name"}},
  });
}

// Codes are checked with every other stage's; the texts here.
TEST(Check, Wording) {
  for (const auto& w : vemra_sema::diagnostics::all()) {
    EXPECT_FALSE(w.message.empty() || w.message.back() == '.') << w.code.text();
    EXPECT_FALSE(w.message.front() >= 'A' && w.message.front() <= 'Z') << w.code.text();
  }
}

}  // namespace
