// The four-byte optional id: it must read exactly as std::optional does,
// the first and the largest ids included. A packed span must read back as
// the span it was made from, at and past each bound of what packs.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vemra_sema/hir.hpp"

namespace {

using vemra_sema::hir::ExprId;
using vemra_sema::hir::Opt;
using vemra_text::span::SourceId;
using vemra_text::span::Span;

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

TEST(Hir, PackedSpanReadsAsTheSpan) {
  struct Case {
    Span span;
    bool packs;
  };
  const Case cases[] = {
      {{SourceId{0}, 0, 0}, true},
      {{SourceId{3}, 10, 17}, true},
      {{SourceId{0xFFFE}, 5, 5 + 0xFFFF}, true},  // the last view and the longest length that pack
      {{SourceId{2}, 5, 5 + 0x10000}, false},     // one byte too long
      {{SourceId{0xFFFF}, 1, 2}, false},          // the first view too late
      {{SourceId{UINT32_MAX - 1}, 9, 9}, false},
      {{SourceId{1}, UINT32_MAX - 4, UINT32_MAX}, true},
      {{SourceId{7}, 0, UINT32_MAX}, false},
  };
  vemra_sema::hir::Hir h;
  std::vector<vemra_sema::hir::PackedSpan> packed;
  for (const Case& c : cases) {
    const size_t kept = h.long_spans.size();
    packed.push_back(h.pack(c.span));
    EXPECT_EQ(h.long_spans.size(), kept + (c.packs ? 0 : 1)) << vemra_text::span::raw(c.span.source);
  }
  // Read back once all are made: a long span's place stays valid as others are added.
  for (size_t i = 0; i < packed.size(); ++i) EXPECT_EQ(h[packed[i]], cases[i].span) << i;
  static_assert(sizeof(vemra_sema::hir::PackedSpan) == 8);
  // Expressions are most of a model: the rare large parts are held by id so
  // that one stays this small.
  static_assert(sizeof(vemra_sema::hir::Expr) <= 24);
}

}  // namespace
