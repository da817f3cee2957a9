// The four-byte optional id: it must read exactly as std::optional does,
// the first and the largest ids included.
#include <gtest/gtest.h>

#include <optional>

#include "vemra_sema/hir.hpp"

namespace {

using vemra_sema::hir::ExprId;
using vemra_sema::hir::Opt;

TEST(Hir, OptReadsAsOptional) {
  for (std::optional<ExprId> o : {std::optional<ExprId>{}, std::optional{ExprId{0}}, std::optional{ExprId{7}},
                                  std::optional{ExprId{UINT32_MAX - 1}}}) {
    const Opt<ExprId> x = o;
    EXPECT_EQ(static_cast<bool>(x), o.has_value());
    EXPECT_EQ(x == std::nullopt, !o.has_value());
    EXPECT_EQ(std::optional<ExprId>(x), o);
    EXPECT_EQ(x.value_or(ExprId{3}), o.value_or(ExprId{3}));
    if (o) {
      EXPECT_EQ(*x, *o);
    }
    EXPECT_EQ(x, Opt<ExprId>(o));
  }
  EXPECT_FALSE(Opt<ExprId>{}.has_value());
  EXPECT_NE(Opt<ExprId>{ExprId{0}}, Opt<ExprId>{});
  static_assert(sizeof(Opt<ExprId>) == 4);
}

}  // namespace
