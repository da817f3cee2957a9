// Name resolution: each row resolves one file of a small design and lists
// what every name of it stands for.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fixture.hpp"
#include "vemra_sema/resolve.hpp"

namespace {

namespace hir = vemra_sema::hir;
using vemra_sema::design::FileId;
using vemra_sema::resolve::Resolution;
using Sources = std::vector<std::pair<std::string, std::string>>;

using sema_fixture::shown;

// A file of a built design resolved as a run does: a first pass over the
// file alone that keeps every answer, answered once the design is built.
struct Resolved {
  vemra_sema::resolve::Names names;
  vemra_sema::resolve::Answers answers;

  Resolved(const sema_fixture::Run& run, FileId file) {
    vemra_sema::resolve::Open open;
    names = vemra_sema::resolve::Resolver(run.design->file(file), run.design->scopes(file), open, file,
                                          vemra_sema::resolve::Resolver::KeepAll{})
                .run();
    answers = vemra_sema::resolve::Answers(*run.design, file, std::move(open));
  }
};

// "name=result" for each resolved name expression of the last file, in
// expression order, then "~name=result" for each name held as text.
std::string resolved(const Sources& sources) {
  sema_fixture::Run run(sources);
  const FileId last{static_cast<uint32_t>(sources.size() - 1)};
  const hir::Hir& h = run.design->file(last);
  const Resolved r(run, last);
  std::string out;
  for (uint32_t i = 0; i < h.exprs.size(); ++i) {
    const Resolution at = r.names.resolutions[i];
    if (at.is(Resolution::Tag::Absent)) continue;
    if (!out.empty()) out += " ";
    out += sema_fixture::expr(h, hir::ExprId{i}) + "=" + shown(run, r.answers(at));
  }
  for (const auto& l : r.names.loose) out += fmt::format(" ~{}={}", h[l.name], shown(run, r.answers(l.resolution)));
  return out;
}

struct ResolveCase {
  Sources sources;
  const char* resolved;
};

void check_resolved(const std::vector<ResolveCase>& cases) {
  for (const ResolveCase& c : cases) EXPECT_EQ(resolved(c.sources), c.resolved) << c.sources.back().second;
}

TEST(Resolve, Scopes) {
  check_resolved({
      // An inner declaration hides an outer one.
      {{{"a.sv", "module m; wire x; initial begin : b int x; x = 1; end endmodule\n"}}, "x=x@1:41"},
      // A declaration wins over an explicit import into the same scope, and
      // over an import that cannot decide further in.
      {{{"p.sv", "package p; int x; endpackage\n"},
        {"a.sv", "module m; import p::x; logic x; initial x = 1; endmodule\n"}},
       "x=x@1:30"},
      {{{"a.sv", "module m; logic x; if (1) begin import q::*; initial x = 1; end endmodule\n"}}, "x=x@1:17"},
      // Types, parameters and enum constants; a struct member is not a name.
      {{{"a.sv",
         "module m #(parameter W = 1) (input [W-1:0] a); typedef enum {A, B} e_t; e_t s = A; initial s = B; "
         "endmodule\n"}},
       "W=W@1:22 e_t=e_t@1:68 A=A@1:62 s=s@1:77 B=B@1:65"},
      {{{"a.sv", "module m; typedef struct packed {logic a;} s_t; s_t s; initial s.a = 1; endmodule\n"}},
       "s_t=s_t@1:44 s=s@1:53"},
      // An interface port with a modport: the interface is the name; the
      // modport's names are held as text.
      {{{"a.sv",
         "interface bus; logic v; modport mp(input v); endinterface\nmodule m(bus.mp b); initial x = b.v; "
         "endmodule\n"}},
       "bus=bus@1:11 x=undeclared b=b@2:17 ~v=v@1:22"},
      // A select of an undeclared name is no implicit net.
      {{{"a.sv", "module m; for (genvar i = 0; i < 2; i++) begin : g assign w[i] = i; end endmodule\n"}},
       "i=i@1:23 i=i@1:23 w=undeclared i=i@1:23 i=i@1:23"},
  });
}

TEST(Resolve, ImplicitNets) {
  check_resolved({
      {{{"a.sv", "module m; assign y = a; initial begin y = 1; end endmodule\n"}}, "y=net@0 a=undeclared y=net@0"},
      {{{"a.sv", "`default_nettype none\nmodule m; assign y = a; endmodule\n"}}, "y=undeclared a=undeclared"},
      // Only a whole port connection declares one; an override never does.
      {{{"a.sv", "module m; sub u(.p(w), .q(v[0]), .r(~z), k); endmodule\n"}},
       "w=net@0 v=undeclared z=undeclared k=net@6"},
      {{{"a.sv", "module m; sub #(.P(w)) u(); endmodule\n"}}, "w=undeclared"},
      // The first occurrence declares it; every later one, however many, uses it.
      {{{"a.sv", "module m; sub u(.p(w), .q(w), w); assign w = 1; sub v(w); endmodule\n"}},
       "w=net@0 w=net@0 w=net@0 w=net@0 w=net@0"},
  });
}

TEST(Resolve, TolerantPlaces) {
  check_resolved({
      // An include that was not read makes the names around it unknown.
      {{{"a.sv", "`include \"missing.svh\"\nmodule m; assign y = a + b; endmodule\n"}},
       "y=unknown a=unknown b=unknown"},
      {{{"a.sv", "module m; initial begin mailbox = 1; randomize = 2; Mailbox = 3; end endmodule\n"}},
       "mailbox=unknown randomize=unknown Mailbox=undeclared"},
      // The bases of member accesses, which may start a path, are never
      // undeclared; a called name and the object of a method call are.
      {{{"a.sv", "module m; initial begin foo(1); foo.x = 1; foo[1].x = 1; foo[1] = 1; end endmodule\n"}},
       "foo=undeclared foo=unknown foo=unknown foo=undeclared"},
      {{{"a.sv", "module m; initial begin foo.size(); foo[1].size(); foo.x.size(); end endmodule\n"}},
       "foo=undeclared foo=undeclared foo=unknown"},
      {{{"a.sv", "module m; bind q r u(); endmodule\n"}}, " ~q=unknown ~r=unknown ~u=unknown"},
      {{{"a.sv", "module m; sub u2(.p); endmodule\n"}}, " ~p=undeclared"},
      // Text kept as written in one block makes a name unknown there only,
      // whichever of the blocks that share the outer scopes is read first.
      {{{"a.sv",
         "module m; initial begin x = 1; `nope; end initial begin x = 2; end\n"
         "initial begin `nope; x = 3; end initial x = 4; endmodule\n"}},
       "x=unknown x=undeclared x=unknown x=undeclared"},
      {{{"p.sv", "package p; int v; endpackage\n"},
        {"a.sv",
         "import p::*; module m; initial begin v = 1; w = 1; `nope; end initial begin v = 2; w = 2; end\n"
         "endmodule\n"}},
       "v=v@1:16 w=unknown v=v@1:16 w=undeclared"},
  });
}

TEST(Resolve, ScopedNames) {
  check_resolved({
      {{{"p.sv", "package p; int y; endpackage\n"},
        {"a.sv", "module m; initial begin p::x = 1; q::x = 1; end endmodule\n"}},
       "p=p@1:9 p::x=undeclared q=undeclared q::x=unknown"},
      {{{"a.sv", "module m; class c; endclass initial c::x = 1; endmodule\n"}}, "c=c@1:17 c::x=unknown"},
      {{{"a.sv", "int x;\nmodule m; initial begin $unit::x = 1; $unit::y = 1; end endmodule\n"}},
       "$unit::x=x@1:5 $unit::y=undeclared"},
      {{{"a.sv", "module m; initial $unit::y = 1; endmodule\n`include \"missing.svh\"\n"}}, "$unit::y=unknown"},
      // The language's own package is known; its members are not held.
      {{{"a.sv", "module m; initial begin std::randomize(x); end endmodule\n"}},
       "std=unknown std::randomize=unknown x=undeclared"},
  });
}

TEST(Resolve, WildcardConnections) {
  sema_fixture::Run run(Sources{{"s.sv", "module s(input a, b, c); endmodule\n"},
                                {"a.sv", "module m; wire a, b; s u(.b(x), .*); endmodule\n"}});
  const Resolved r(run, FileId{1});
  const std::string_view connected[] = {"b"};
  std::vector<std::string> got;
  for (const auto& w : r.answers.wildcards(hir::ScopeId{1}, "s", std::nullopt, connected))
    got.push_back(fmt::format("{}={}", run.design->file(w.port.file).name_of(w.port.symbol), shown(run, w.resolution)));
  EXPECT_EQ(got, (std::vector<std::string>{"a=a@1:16", "c=undeclared"}));
  EXPECT_TRUE(r.answers.wildcards(hir::ScopeId{1}, "missing", std::nullopt, connected).empty());
}

TEST(Resolve, LooseEntriesBySpan) {
  sema_fixture::Run run(Sources{{"a.sv", "module m; wire w; bind q r u(.p(w)); endmodule\n"}});
  const Resolved resolved(run, FileId{0});
  const auto& names = resolved.names;
  const auto& file = *run.files[0];
  std::vector<std::string> got;
  for (const auto& l : names.loose) {
    std::optional<Resolution> r = names.loose_at(l.span);
    got.push_back(
        fmt::format("{}@{}={}", file.hir[l.name], file.at(l.span), r ? shown(run, resolved.answers(*r)) : "none"));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"q@1:24=unknown", "r@1:26=unknown", "u@1:28=unknown", "p@1:31=unknown",
                                           "w@1:33=w@1:16"}));
  // The declaration's own span holds no name held as text.
  const auto& h = run.design->file(FileId{0});
  EXPECT_FALSE(names.loose_at(h[h.symbols[1].span]));
}

}  // namespace
