// The design: per-scope name tables, definitions and packages across files,
// imports and exports, and which definitions only a generate construct builds.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fixture.hpp"

namespace {

namespace hir = vemra_sema::hir;
using vemra_sema::design::Design;
using vemra_sema::design::FileId;
using vemra_sema::design::SymbolRef;
using vemra_sema::resolve::Resolution;
using Sources = std::vector<std::pair<std::string, std::string>>;

// Symbols and resolutions with the file they are in.
std::string in_files(const sema_fixture::Run& run, SymbolRef r) { return sema_fixture::where(run, r, true); }
std::string in_files(const sema_fixture::Run& run, Resolution r) { return sema_fixture::shown(run, r, true); }
std::string in_files(const sema_fixture::Run& run, std::optional<SymbolRef> r) {
  return r ? in_files(run, *r) : "none";
}

TEST(Design, NameTables) {
  sema_fixture::Run run({{"a.sv", "module m; wire a; logic a; endmodule\nmodule m; endmodule\n"},
                         {"b.sv", "module m; endmodule\npackage m; endpackage\n"}});
  const Design& d = *run.design;
  // The first of two declarations in one scope stays.
  std::optional<hir::SymbolId> a = d.declared(FileId{0}, hir::ScopeId{1}, "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(in_files(run, {FileId{0}, *a}), "a@0:1:16");
  EXPECT_FALSE(d.declared(FileId{0}, hir::ScopeId{1}, "b"));
  // Definitions: the later file wins; a package of the same name lives beside.
  EXPECT_EQ(in_files(run, d.definition("m")), "m@1:1:8");
  EXPECT_EQ(in_files(run, d.package("m")), "m@1:2:9");
  EXPECT_EQ(in_files(run, d.definition("n")), "none");
}

TEST(Design, PackagesAndImports) {
  sema_fixture::Run run({
      {"p.sv", "package p; int x; endpackage\npackage q; int x; int y; endpackage\n"},
      {"e.sv",
       "package e1; export q::*; endpackage\n"
       "package e2; export q::y; endpackage\n"
       "package e3; import q::*; export *::*; endpackage\n"
       "package e4; import q::*; endpackage\n"
       "package o; `include \"missing.svh\"\nendpackage\n"
       "package r; int z; endpackage\n"},
      {"m.sv", "module m; import p::*; import q::*; import r::*; import p::z; endmodule\n"},
  });
  const Design& d = *run.design;
  struct Row {
    const char* package;
    const char* name;
    const char* result;
  };
  for (Row r : std::initializer_list<Row>{
           {"p", "x", "x@0:1:16"},
           {"p", "nope", "undeclared"},
           {"e1", "x", "x@0:2:16"},
           {"e2", "x", "undeclared"},
           {"e2", "y", "y@0:2:23"},
           {"e3", "x", "x@0:2:16"},
           {"e4", "x", "undeclared"},
           {"o", "x", "unknown"},
           {"nope", "x", "unknown"},
       })
    EXPECT_EQ(in_files(run, d.member_of(r.package, r.name, 0)), r.result) << r.package << "::" << r.name;
  // The earlier wildcard import wins; an explicit import decides before any
  // wildcard one, and when it names a missing item it cannot decide.
  EXPECT_EQ(in_files(run, d.imported(FileId{2}, hir::ScopeId{1}, "x", 0)), "x@0:1:16");
  EXPECT_EQ(in_files(run, d.imported(FileId{2}, hir::ScopeId{1}, "y", 0)), "y@0:2:23");
  EXPECT_EQ(in_files(run, d.imported(FileId{2}, hir::ScopeId{1}, "z", 0)), "unknown");
  EXPECT_EQ(in_files(run, d.imported(FileId{2}, hir::ScopeId{1}, "w", 0)), "undeclared");
}

TEST(Design, DuplicatePackagesMayDeclareMore) {
  sema_fixture::Run run(
      {{"a.sv", "package p; int x; int y; endpackage\n"}, {"b.sv", "package p; int x; endpackage\n"}});
  EXPECT_EQ(in_files(run, run.design->package("p")), "p@1:1:9");
  EXPECT_EQ(in_files(run, run.design->member_of("p", "x", 0)), "x@1:1:16");
  EXPECT_EQ(in_files(run, run.design->member_of("p", "y", 0)), "unknown");
}

TEST(Design, ExportChainsStopAtTheDepthLimit) {
  // p1 exports everything of p2, p2 of p3, ... p18 declares `deep`, p17 `near`.
  std::string src;
  for (int i = 1; i <= 18; ++i) {
    src += fmt::format("package p{};", i);
    if (i < 18) src += fmt::format(" export p{}::*;", i + 1);
    if (i == 17) src += " int near;";
    if (i == 18) src += " int deep;";
    src += " endpackage\n";
  }
  sema_fixture::Run run(Sources{{"chain.sv", src}});
  EXPECT_EQ(in_files(run, run.design->member_of("p1", "near", 0)).substr(0, 5), "near@");
  EXPECT_EQ(in_files(run, run.design->member_of("p1", "deep", 0)), "unknown");
  // Two packages exporting each other end at the limit too.
  sema_fixture::Run cycle(
      Sources{{"c.sv", "package a; export b::*; endpackage\npackage b; export a::*; endpackage\n"}});
  EXPECT_EQ(in_files(cycle, cycle.design->member_of("a", "x", 0)), "unknown");
}

TEST(Design, ImportLatticesCostLittleWork) {
  // Layer i has four packages, each importing every name of the four of
  // layer i - 1 and exporting everything it imports; package q<i>_<k>
  // declares v<i>_<k>. Every package of layer i is reached along 4^(18-i)
  // paths, but a lookup walks each package's exports at most once.
  constexpr int LAYERS = 18, WIDE = 4;
  std::string src;
  for (int i = 1; i <= LAYERS; ++i) {
    for (int k = 0; k < WIDE; ++k) {
      src += fmt::format("package q{}_{};", i, k);
      if (i > 1)
        for (int j = 0; j < WIDE; ++j) src += fmt::format(" import q{}_{}::*;", i - 1, j);
      src += fmt::format(" export *::*; int v{}_{}; endpackage\n", i, k);
    }
  }
  src += "module top;";
  for (int k = 0; k < WIDE; ++k) src += fmt::format(" import q{}_{}::*;", LAYERS, k);
  src += " endmodule\n";
  sema_fixture::Run run(Sources{{"lattice.sv", src}});
  const hir::ScopeId body =
      run.design->symbol(*run.design->definition("top")).kind.as<hir::SymbolKind::Definition>()->scope;
  struct Row {
    std::string name;
    std::string found;  // the start of the answer
  };
  for (const Row& row : std::vector<Row>{
           {"v18_3", "v18_3@"},
           {"v3_2", "v3_2@"},
           // Layer 2 is reached at the depth limit: its own names still count,
           // what it imports no longer does.
           {"v2_0", "v2_0@"},
           {"v1_0", "unknown"},
           {"nowhere", "unknown"},
       }) {
    uint64_t walks = 0;
    const std::string got = in_files(run, run.design->imported(FileId{0}, body, row.name, 0, &walks));
    EXPECT_EQ(got.substr(0, row.found.size()), row.found) << row.name;
    EXPECT_LE(walks, uint64_t{LAYERS * WIDE}) << row.name;
  }
}

TEST(Design, OpaqueNames) {
  sema_fixture::Run run(
      Sources{{"a.sv", "top sub u (v w);\nbind top2 sub2 u2();\n"},
              {"b.sv", "module m; endmodule\n`include \"missing.svh\"\n"},
              {"c.sv", "primitive udp(o, i); output o; input i; table 0:1; endtable endprimitive\n"}});
  EXPECT_TRUE(run.design->opaque_name("sub"));
  EXPECT_TRUE(run.design->opaque_name("top"));
  // A bind declares nothing at file level; a primitive only its own name.
  EXPECT_FALSE(run.design->opaque_name("sub2"));
  EXPECT_FALSE(run.design->opaque_name("top2"));
  EXPECT_TRUE(run.design->opaque_name("udp"));
  EXPECT_FALSE(run.design->opaque_name("o"));
  EXPECT_FALSE(run.design->opaque_name("m"));
  EXPECT_FALSE(run.design->opaque_name(""));
}

TEST(Design, InstantiatedDefinitions) {
  sema_fixture::Run run(
      {{"a.sv", "module outer; module inner; endmodule inner u(); endmodule\nmodule inner; endmodule\n"},
       {"b.sv", "module other; inner v(); endmodule\n"}});
  const Design& d = *run.design;
  // Declared inside the instantiating module: that one; elsewhere, the file-level one.
  EXPECT_EQ(in_files(run, d.instantiated(FileId{0}, hir::ScopeId{1}, "inner")), "inner@0:1:22");
  EXPECT_EQ(in_files(run, d.instantiated(FileId{1}, hir::ScopeId{1}, "inner")), "inner@0:2:8");
  EXPECT_EQ(in_files(run, d.definition("inner")), "inner@0:2:8");
}

TEST(Design, ConditionalDefinitions) {
  sema_fixture::Run run(Sources{{"a.sv",
                                 "module top; if (1) begin : g mid u(); end leaf l(); endmodule\n"
                                 "module mid; low u(); endmodule\n"
                                 "module low; endmodule\n"
                                 "module leaf; endmodule\n"
                                 "module both; endmodule\n"
                                 "module x; both b(); if (1) both c(); endmodule\n"}});
  const Design& d = *run.design;
  auto conditional = [&](const char* name) { return d.conditional(*d.definition(name)); };
  EXPECT_FALSE(conditional("top"));
  EXPECT_TRUE(conditional("mid"));
  EXPECT_TRUE(conditional("low"));  // only a conditional definition builds it
  EXPECT_FALSE(conditional("leaf"));
  EXPECT_FALSE(conditional("both"));  // one instance outside every generate construct
}

// Which definitions only a generate construct builds, with the design built
// from the files alone and from tables each file built on its own (as the
// workers do): both find an instance's definition in its own module before
// the file-level one of the same name.
TEST(Design, ConditionalWithTablesBuiltPerFile) {
  const Sources sources = {
      {"a.sv",
       "module outer; module inner; endmodule if (1) begin : g inner u(); end endmodule\n"
       "module inner; endmodule\n"},
      {"b.sv", "module user; if (1) shared s(); endmodule\nmodule plain; shared t(); endmodule\n"},
      {"c.sv", "module shared; endmodule\nmodule lone; endmodule\n"},
  };
  sema_fixture::Run run(sources);
  std::vector<std::unique_ptr<hir::Hir>> hirs;
  std::vector<std::unique_ptr<vemra_sema::design::Scopes>> scopes;
  for (const auto& f : run.files) {
    hirs.push_back(std::make_unique<hir::Hir>(f->hir));
    scopes.push_back(std::make_unique<vemra_sema::design::Scopes>(*hirs.back()));
  }
  const Design per_file(std::move(hirs), std::move(scopes));
  struct Row {
    FileId file;
    const char* name;
    uint32_t nth;  // of the definitions of that name in the file, in symbol order
    bool conditional;
  };
  for (const Design* d : std::initializer_list<const Design*>{run.design.get(), &per_file})
    for (Row r : std::initializer_list<Row>{
             {FileId{0}, "outer", 0, false},
             {FileId{0}, "inner", 0, true},   // the nested one, built only in `g`
             {FileId{0}, "inner", 1, false},  // the file-level one: nothing instantiates it
             {FileId{1}, "user", 0, false},
             {FileId{2}, "shared", 0, false},  // `plain` builds it outside any generate
             {FileId{2}, "lone", 0, false},
         }) {
      const hir::Hir& h = d->file(r.file);
      std::optional<SymbolRef> ref;
      for (uint32_t i = 0, seen = 0; i < h.symbols.size() && !ref; ++i)
        if (h.symbols[i].kind.is<hir::SymbolKind::Definition>() && h.name_of(hir::SymbolId{i}) == r.name &&
            seen++ == r.nth)
          ref = SymbolRef{r.file, hir::SymbolId{i}};
      ASSERT_TRUE(ref) << r.name;
      EXPECT_EQ(d->conditional(*ref), r.conditional) << r.name << " #" << r.nth;
    }
}

}  // namespace
