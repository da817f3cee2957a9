// The syntax facts that several stages share, over parsed fixtures: a tree
// of the file as written and one of its expansion must agree with each other
// and with the preprocessor on what opens a protected envelope.
#include "vemra_syntax/facts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vemra_parse/parse.hpp"
#include "vemra_preproc/expand.hpp"
#include "vemra_preproc/session.hpp"

namespace {

namespace facts = vemra_syntax::facts;
using vemra_syntax::SyntaxKind;

TEST(Facts, NameKeys) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"abc", "abc"},
      {"\\abc ", "abc"},
      {"\\a+b\t", "a+b"},
      {"\\a+b\r", "a+b"},
      {"\\\\x ", "\\x"},
      // Unicode white space before the blank that ends the token is dropped
      // too, so \m<NBSP> and m are one name.
      {"\\m\xC2\xA0 ", "m"},
      {"\\a\xC2\xA0z ", "a\xC2\xA0z"},
      // A plain identifier never holds white space; its text is its key.
      {"m", "m"},
  };
  for (const Case& c : cases) EXPECT_EQ(facts::name_key(c.text), c.key) << c.text;
}

TEST(Facts, KindClasses) {
  EXPECT_EQ(facts::ASSIGNMENT_OPERATORS.has(SyntaxKind::LT_EQ), false);
  EXPECT_TRUE(facts::is_statement_assignment_operator(SyntaxKind::LT_EQ));
  for (SyntaxKind k : {SyntaxKind::EQ, SyntaxKind::GT_GT_GT_EQ, SyntaxKind::PLUS_EQ}) {
    EXPECT_TRUE(facts::is_assignment_operator(k));
    EXPECT_TRUE(facts::is_statement_assignment_operator(k));
  }
  EXPECT_TRUE(facts::is_net_type(SyntaxKind::INTERCONNECT_KW));
  EXPECT_FALSE(facts::is_net_type(SyntaxKind::LOGIC_KW));
  EXPECT_TRUE(facts::is_name(SyntaxKind::ESCAPED_IDENT));
  EXPECT_FALSE(facts::is_name(SyntaxKind::SYSTEM_IDENT));
}

// Whether the file, parsed as written and parsed after expansion, holds the
// opening of an envelope: both trees must give the same answer.
struct Encrypted {
  bool as_written;
  bool expanded;
};

Encrypted encrypted(const std::string& text) {
  vemra_preproc::session::Session session;
  const auto id = session.add("t.sv", text);
  vemra_parse::Parsed written = vemra_parse::parse(session, id, {});
  vemra_preproc::expand::Expanded x =
      vemra_preproc::expand::file(session.origins, session.tokens, session.build.includes, *session.reader, id, {});
  vemra_parse::Parsed expanded = vemra_parse::parse_expanded(session.origins, x.tokens);
  return {facts::encrypted(written.root()), facts::encrypted(expanded.root())};
}

TEST(Facts, EnvelopeOpenings) {
  struct Case {
    const char* name;
    const char* text;
    bool encrypted;
  } cases[] = {
      {"plain", "module m;\n`pragma protect begin_protected\nx\n`pragma protect end_protected\nendmodule\n", true},
      {"tabs between the words", "`pragma\tprotect \t begin_protected\n`pragma protect end_protected\n", true},
      {"nested in a module", "module m;\n  `pragma protect begin_protected\n`pragma protect end_protected\nendmodule\n",
       true},
      {"never closed", "`pragma protect begin_protected\n\x01 garbage\n", true},
      {"a block comment between the words", "`pragma protect /* c */ begin_protected\nwire x;\n", false},
      {"a block comment after pragma", "`pragma /* c */ protect begin_protected\nwire x;\n", false},
      {"the words on two lines", "`pragma protect\nbegin_protected\nwire x;\n", false},
      {"other pragma words", "`pragma protect key_block\n`pragma protect end_protected\n", false},
      {"the words in a comment", "// `pragma protect begin_protected\nmodule m; endmodule\n", false},
      {"no pragma", "module m; wire begin_protected; endmodule\n", false},
  };
  for (const Case& c : cases) {
    Encrypted e = encrypted(c.text);
    EXPECT_EQ(e.as_written, c.encrypted) << c.name;
    EXPECT_EQ(e.expanded, c.encrypted) << c.name;
  }
}

TEST(Facts, OuterSignificantTokens) {
  vemra_preproc::session::Session session;
  const auto id = session.add("t.sv", "module m; /* a */ wire x ; // b\nendmodule\n");
  vemra_parse::Parsed p = vemra_parse::parse(session, id, {});
  for (const auto& e : p.root().preorder()) {
    if (!e.enter() || e.item.kind() != SyntaxKind::VAR_DECL) continue;
    EXPECT_EQ(facts::first_significant(e.item)->text(), "wire");
    EXPECT_EQ(facts::last_significant(e.item)->text(), ";");
  }
  EXPECT_EQ(facts::first_significant(p.root())->text(), "module");
  EXPECT_EQ(facts::last_significant(p.root())->text(), "endmodule");
}

}  // namespace
