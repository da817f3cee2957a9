// The parts of statements and expressions: walking a process by its parts
// alone reaches each statement and expression of it once, and each scope it
// opens, over a body that holds every statement and expression kind.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fixture.hpp"

namespace {

namespace hir = vemra_sema::hir;

// A walker that counts what it reaches, for statements and expressions
// alike; it goes into timing controls, types, arguments and the variables
// an opened scope declares as a walk does.
struct Reach {
  const hir::Hir& h;
  std::vector<int> stmts = std::vector<int>(h.stmts.size());
  std::vector<int> exprs = std::vector<int>(h.exprs.size());
  std::vector<int> scopes = std::vector<int>(h.scopes.size());

  void stmt(hir::StmtId s, hir::ScopeId in) {
    ++stmts.at(hir::index(s));
    hir::parts(h, s, in, *this);
  }
  void expr(hir::ExprId e, hir::ScopeId) { expr(e); }
  void expr(hir::ExprId e) {
    ++exprs.at(hir::index(e));
    hir::parts(h, e, *this);
  }
  void open(hir::ScopeId s) {
    ++scopes.at(hir::index(s));
    for (const hir::Member& m : h.members_of(s))
      if (const auto* sym = m.as<hir::Member::Symbol>())
        if (const auto* v = h[sym->id].kind.as<hir::SymbolKind::Variable>(); v && v->data.init) expr(*v->data.init);
  }
  void timing(const hir::Timing& t, hir::ScopeId) { timing(t); }
  void timing(const hir::Timing& t) {
    auto events = [&](hir::List<hir::Event> list) {
      for (const hir::Event& ev : h[list]) {
        expr(ev.expr);
        if (ev.iff) expr(*ev.iff);
      }
    };
    hir::visit(t, hir::Cases{
                      [&](const hir::Timing::Delay& d) { expr(d.expr); },
                      [&](const hir::Timing::Events& ev) { events(ev.events); },
                      [&](const hir::Timing::Repeat& r) {
                        expr(r.count);
                        events(r.events);
                      },
                      hir::Skip<hir::Timing::Star>{},
                  });
  }
  void type(const hir::Type& t) {
    for (const hir::Dim& d : h[t.dims]) {
      if (const auto* r = d.as<hir::Dim::Range>()) expr(r->left), expr(r->right);
      else if (const auto* z = d.as<hir::Dim::Size>()) expr(z->expr);
    }
    if (const auto* n = t.kind.as<hir::TypeKind::Named>()) expr(n->name);
  }
  void args(hir::List<hir::Arg> list) {
    for (const hir::Arg& a : h[list]) {
      if (const auto* n = a.as<hir::Arg::Named>(); n && n->value) expr(*n->value);
      else if (const auto* o = a.as<hir::Arg::Ordered>(); o && o->value) expr(*o->value);
    }
  }
  void names(hir::List<hir::Name>, hir::ScopeId) {}
  void names(hir::List<hir::Name>) {}
};

// The kinds (variant indices) no element of `items` holds.
template <class Kind, class Items>
std::string missing(const Items& items) {
  std::vector<bool> seen(std::variant_size_v<decltype(Kind::v)>);
  for (const auto& x : items) seen[x.kind.index()] = true;
  std::string out;
  for (size_t i = 0; i < seen.size(); ++i)
    if (!seen[i]) out += std::to_string(i) + " ";
  return out;
}

TEST(Walk, PartsReachEveryStatementAndExpressionOnce) {
  const sema_fixture::File f("top.sv", R"(module m;
  initial begin : outer
    ;
    x = 1;
    if (a) x = b; else x = c;
    case (a) 1, 2: x = 0; default: ; endcase
    case (y) matches tagged Valid .v: x = v; endcase
    for (int i = 0; i < 4; i++) begin break; continue; end
    foreach (q[j]) q[j] = j;
    while (a) a--;
    #5 x = 2;
    @(posedge a iff b or c) x = 3;
    wait (a) x = 4;
    disable outer;
    return;
    -> ev;
    assign x = a;
    assert (a) x = 5; else x = 6;
    randsequence (main) main : x; x : {y = 1;}; endsequence
    x = repeat (2) @(posedge a) b;
    x <= #1 ~a + b[1] + b[3:0] + s.f + p::z + $bits(logic [3:0]) + f(a, .k(b)) + {a, b} + {2{a}};
    y = a ? {<< 8 {a}} : int'(b) + (a inside {1, 2}) + q[$] + q.find with (item > 2);
    z = '{k: 1, default: 0};
    w = tagged Valid 5;
  end
endmodule
)");
  const hir::Hir& h = f.hir;
  ASSERT_EQ(missing<hir::StmtKind>(h.stmts), "");
  ASSERT_EQ(missing<hir::ExprKind>(h.exprs), "");

  Reach reach{h};
  for (const hir::Member& m : h.members_of(hir::ScopeId{1}))
    if (const auto* p = m.as<hir::Member::Process>()) reach.stmt(p->stmt, hir::ScopeId{1});
  for (uint32_t i = 0; i < h.stmts.size(); ++i) EXPECT_EQ(reach.stmts[i], 1) << sema_fixture::stmt(h, hir::StmtId{i});
  for (uint32_t i = 0; i < h.exprs.size(); ++i) EXPECT_EQ(reach.exprs[i], 1) << sema_fixture::expr(h, hir::ExprId{i});
  // Every scope past the file's and the module's is one a statement opens.
  for (uint32_t i = 2; i < h.scopes.size(); ++i) EXPECT_EQ(reach.scopes[i], 1) << "scope #" << i;
}

}  // namespace
