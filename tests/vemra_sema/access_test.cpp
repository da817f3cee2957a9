// The access walk: each row walks the last file of a small design and lists
// its accesses in order.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fixture.hpp"
#include "vemra_sema/access.hpp"

namespace {

namespace hir = vemra_sema::hir;
using vemra_sema::access::Access;
using vemra_sema::access::Driver;
using vemra_sema::design::FileId;
using Sources = std::vector<std::pair<std::string, std::string>>;

std::string driver(const hir::Hir& h, Driver d) {
  switch (d.tag()) {
    case Driver::Tag::Process: return "process";
    case Driver::Tag::ContinuousAssign: return "assign " + sema_fixture::expr(h, hir::ExprId{d.payload()});
    case Driver::Tag::Instance: return "instance " + std::string(h.name_of(hir::SymbolId{d.payload()}));
    case Driver::Tag::Declaration: return "declaration " + std::string(h.name_of(hir::SymbolId{d.payload()}));
    case Driver::Tag::Subroutine: return "subroutine " + std::string(h.name_of(hir::SymbolId{d.payload()}));
    case Driver::Tag::Other: return "other";
  }
  return "?";
}

// "target@col mode" per access, mode the letters r and w, then "~" when not
// whole, "?" when not certain and "&" when passed to a `ref` port; a driver
// line before each change of driver.
std::string walked(const Sources& sources) {
  sema_fixture::Run run(sources);
  const FileId last{static_cast<uint32_t>(sources.size() - 1)};
  const hir::Hir& h = run.design->file(last);
  std::string out;
  std::optional<Driver> current;
  for (const Access& a : vemra_sema::access::accesses(*run.design, last)) {
    if (!current || !(*current == a.driver)) {
      out += (out.empty() ? "" : " ") + std::string("[") + driver(h, a.driver) + "]";
      current = a.driver;
    }
    std::string mode = std::string(a.read ? "r" : "") + (a.write ? "w" : "") + (a.whole ? "" : "~") +
                       (a.certain ? "" : "?") + (a.reference ? "&" : "");
    out += fmt::format(" {}{}@{} {}", run.design->file(a.target.file).name_of(a.target.symbol),
                       a.target.file == last ? "" : "^", run.files[hir::index(last)]->at(a.span).substr(2), mode);
  }
  return out;
}

struct Case {
  Sources sources;
  const char* walked;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(walked(c.sources), c.walked) << c.sources.back().second;
}

TEST(Access, Processes) {
  check({
      {{{"a.sv", "module m; logic clk, q, d; always_ff @(posedge clk) q <= d; endmodule\n"}},
       "[process] clk@48 r q@53 w d@58 r"},
      {{{"a.sv", "module m; int x; event ev; initial begin x += 1; x++; -> ev; end endmodule\n"}},
       "[process] x@42 rw x@50 rw ev@58 rw"},
      // The loop variable is written where it is declared.
      {{{"a.sv", "module m; int arr[4]; initial foreach (arr[i]) arr[i] = 0; endmodule\n"}},
       "[process] arr@40 r i@44 w arr@48 w~ i@52 r"},
      // assign, force, deassign and release statements drive as something else.
      {{{"a.sv", "module m; logic x; initial begin force x = 1; release x; end endmodule\n"}}, "[other] x@40 w x@55 w"},
      {{{"a.sv", "module m; logic a; function void f(); a = 1; endfunction endmodule\n"}}, "[subroutine f] a@39 w"},
  });
}

TEST(Access, ContinuousAssignsAndDeclarations) {
  check({
      // Each assignment drives on its own.
      {{{"a.sv", "module m; logic a, c; logic [3:0] b; assign {a, b[3]} = c, a = c; endmodule\n"}},
       "[assign ({a, b[3]} = c)] a@46 w b@49 w~ c@57 r [assign (a = c)] a@60 w c@64 r"},
      // An initial value writes its variable; a parameter's value is only read.
      {{{"a.sv", "module m; logic w; logic v = w; parameter Q = 1; parameter P = Q; endmodule\n"}},
       "[declaration v] v@26 w w@30 r [other] Q@64 r"},
      {{{"a.sv",
         "module m; localparam N = 2; logic [N-1:0] a; genvar g; for (g = 0; g < N; g++) begin assign a[g] = 1; "
         "end endmodule\n"}},
       "[other] N@36 r g@61 w g@68 r N@72 r g@75 rw [assign (a[g] = 1)] a@93 w~ g@95 r"},
  });
}

TEST(Access, Instances) {
  check({
      // By the direction of the port: positional entries take the port at
      // their place; a port without direction is not certain.
      {{{"s.sv", "module s(a, b, c); input a; output b; endmodule\n"},
        {"a.sv", "module m; logic x, y, z, w; s u(.a(x), .b(y), .c(z), w); endmodule\n"}},
       "[instance u] x@36 r y@43 w z@50 rw? w@54 r"},
      {{{"a.sv", "module m; logic x, y; s u(.a(x), y); endmodule\n"}}, "[instance u] x@30 rw? y@34 rw?"},
      // A `ref` port shares what it connects; an inout one reads and writes it.
      {{{"s.sv", "module s(ref logic a, inout wire b, ref logic c); endmodule\n"},
        {"a.sv", "module m; logic x, z; wire y; s u(.a(x[0]), .b(y), z); endmodule\n"}},
       "[instance u] x@38 rw~& y@48 rw z@52 rw&"},
      // `.*` reaches the ports not connected by name, at the definition's name.
      {{{"s.sv", "module s(input a, output b, c); endmodule\n"},
        {"a.sv", "module m; logic a, b; s u(.c(a), .*); endmodule\n"}},
       "[instance u] a@30 w a@23 r b@23 w"},
  });
}

TEST(Access, Calls) {
  check({
      {{{"a.sv",
         "module m; logic file, s, fmt, v; logic [7:0] mem [4]; initial begin $readmemh(file, mem); "
         "$display(s); $sscanf(s, fmt, v); end endmodule\n"}},
       "[process] file@79 r mem@85 rw s@100 r s@112 r fmt@115 r v@120 rw"},
      {{{"a.sv", "module m; logic a, b; task t(input i, output o); endtask initial t(a, b); endmodule\n"}},
       "[process] t@66 r a@68 r b@71 w"},
      {{{"a.sv", "module m; logic a; task t(ref logic r); endtask initial t(a); endmodule\n"}},
       "[process] t@57 r a@59 rw&"},
      // A call through a package reads the package too.
      {{{"p.sv", "package p; function int f(int i); return i; endfunction endpackage\n"},
        {"a.sv", "module m; int a; initial a = p::f(a); endmodule\n"}},
       "[process] a@26 w f^@30 r p^@30 r a@35 r"},
      {{{"a.sv", "module m; int q[$]; int x; initial q.push_back(x); endmodule\n"}}, "[process] q@36 rw~? x@48 r"},
  });
}

TEST(Access, NamesHeldAsText) {
  check({{{{"a.sv", "module m; logic a; bind q r u(.p(a)); endmodule\n"}}, "[other] a@34 rw~?"}});
}

}  // namespace
