/*
 * Tests SyntaxKind names, fixed texts and raw conversions, the grouping predicates, and that
 * from_raw exits the program on a value that names no kind.
 */
#include "vemra_syntax/kind.hpp"

#include <gtest/gtest.h>

#include "vemra_text/fatal.hpp"

using namespace vemra_syntax::kind;

TEST(Kind, NamesAndConversions) {
  EXPECT_EQ(from_raw(484), SyntaxKind::REPEAT_CONTROL);
  EXPECT_EQ(name(SyntaxKind{13}), "ONE_STEP_KW");
  EXPECT_EQ(name(SyntaxKind{3}), "DIRECTIVE_TRIVIA");
  EXPECT_EQ(name(SyntaxKind::EOF_), "EOF");
  EXPECT_EQ(fmt::format("{}", SyntaxKind::MODULE_DECL), "MODULE_DECL");
  EXPECT_EQ(text(SyntaxKind::LT_LT_LT_EQ), "<<<=");
  EXPECT_EQ(text(SyntaxKind::HASH_MINUS_HASH), "#-#");
  EXPECT_EQ(text(SyntaxKind::COLON_SLASH), ":/");
  EXPECT_EQ(text(SyntaxKind::APOSTROPHE), "'");
  EXPECT_EQ(text(SyntaxKind::FORKJOIN_KW), "forkjoin");
}

TEST(Kind, Groups) {
  // For every raw value below LAST, the trivia kinds are exactly raw 0 to 3, and a kind has a
  // fixed text exactly when it is punctuation or a keyword.
  for (uint16_t v = 0; v < raw(SyntaxKind::LAST); ++v) {
    SyntaxKind k = from_raw(v);
    EXPECT_EQ(is_trivia(k), v <= 3) << v;
    EXPECT_EQ(is_keyword(k), group(k) == Group::Keyword) << v;
    EXPECT_EQ(is_punct(k), group(k) == Group::Punct) << v;
    EXPECT_EQ(is_node(k), group(k) == Group::Node) << v;
    EXPECT_EQ(!text(k).empty(), is_punct(k) || is_keyword(k)) << v;
  }
  EXPECT_FALSE(is_trivia(SyntaxKind::LINE_CONTINUATION));
  EXPECT_FALSE(is_trivia(SyntaxKind::LEX_ERROR));
}

TEST(KindDeath, RawValueOutOfRangeIsFatal) {
  // Each bad value exits with fatal::STATUS and a message naming the value.
  EXPECT_EXIT(from_raw(487), ::testing::ExitedWithCode(vemra_text::fatal::STATUS), "487 names no SyntaxKind");
  EXPECT_EXIT(from_raw(60000), ::testing::ExitedWithCode(vemra_text::fatal::STATUS), "60000 names no SyntaxKind");
}
