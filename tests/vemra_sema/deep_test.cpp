// Lowering, resolution and the access walk follow the tree's nesting, which
// the parser bounds at 2048 levels; the deepest trees must go through them
// on a thread with the stack the driver gives its workers.
#include <pthread.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixture.hpp"
#include "vemra_sema/access.hpp"
#include "vemra_sema/resolve.hpp"

namespace {

namespace hir = vemra_sema::hir;
using Sources = std::vector<std::pair<std::string, std::string>>;

// The stack of every pool worker and of the main thread's work.
constexpr size_t WORKER_STACK = 64u << 20;

void on_worker_stack(const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, WORKER_STACK), 0);
  pthread_t t;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Deep, NestingAsDeepAsTheParserAllows) {
  // Chains nest past the parser's limit of 2048 levels, so those trees are as
  // deep as they get; brackets and blocks stay within their own limit of 256.
  const int n = 3000, m = 250;
  struct Case {
    const char* what;
    std::string src;
    size_t (*count)(const hir::Hir&);
    size_t at_least;
  };
  auto scopes = [](const hir::Hir& h) { return h.scopes.size(); };
  auto stmts = [](const hir::Hir& h) { return h.stmts.size(); };
  auto exprs = [](const hir::Hir& h) { return h.exprs.size(); };
  const Case cases[] = {
      {"else-if chain of generate arms", "module m;\n" + repeat("if (a) x u(); else ", n) + "x v();\nendmodule\n",
       scopes, 2000},
      {"else-if chain of statements", "module m; initial " + repeat("if (a) x = 1; else ", n) + "x = 2;\nendmodule\n",
       stmts, 2000},
      {"chain of operators", "module m; assign x = a" + repeat(" + a", n) + "; endmodule\n", exprs, 2000},
      {"nested blocks", "module m; initial " + repeat("begin ", m) + "x = 1;" + repeat(" end", m) + "\nendmodule\n",
       scopes, static_cast<size_t>(m)},
      {"nested concatenations", "module m; assign x = " + repeat("{", m) + "a" + repeat("}", m) + "; endmodule\n",
       exprs, static_cast<size_t>(m)},
  };
  for (const Case& c : cases) {
    size_t got = 0;
    // Lowering, then resolving and walking the file as the design pass does.
    on_worker_stack([&] {
      sema_fixture::Run run(Sources{{"top.sv", c.src}});
      const vemra_sema::design::FileId f{0};
      (void)vemra_sema::access::accesses(*run.design, f);
      got = c.count(run.design->file(f));
    });
    EXPECT_GE(got, c.at_least) << c.what;
  }
}

}  // namespace
