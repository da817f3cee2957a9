// The node kinds the benchmarks' generated corpus never produces, so that
// what the parse benchmarks do not measure stays in sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "corpus.hpp"
#include "vemra_parse/parse.hpp"
#include "vemra_preproc/session.hpp"

namespace {

using K = vemra_syntax::SyntaxKind;
namespace kind = vemra_syntax::kind;

// Every node kind the generator never writes, in kind order. The corpus is
// modules of declarations, continuous assignments, always_ff and initial
// blocks and instantiations, with guards, defines and macro usages around
// them; it parses without a verbatim run.
constexpr K NEVER_PRODUCED[] = {
    K::VERBATIM,
    // Its macro usages take no arguments.
    K::MACRO_ARG_LIST,
    K::MACRO_ARG,
    // Expressions beyond names, literals, calls, selects and arithmetic.
    K::POSTFIX_EXPR,
    K::TERNARY_EXPR,
    K::FIELD_EXPR,
    K::SCOPE_EXPR,
    K::CAST_EXPR,
    K::TAGGED_EXPR,
    K::COPY_EXPR,
    K::BIND_PATTERN,
    K::CONCAT_EXPR,
    K::REPLICATION_EXPR,
    K::STREAM_EXPR,
    K::ASSIGNMENT_PATTERN,
    K::PATTERN_ITEM,
    K::INSIDE_EXPR,
    K::RANGE_LIST,
    K::DIST_EXPR,
    K::DIST_ITEM,
    K::WITH_CLAUSE,
    K::ATTRIBUTES,
    K::ATTRIBUTE_SPEC,
    // No user-defined types.
    K::ENUM_TYPE,
    K::ENUM_VARIANT,
    K::STRUCT_TYPE,
    K::UNION_TYPE,
    K::STRUCT_MEMBER,
    K::TYPE_REFERENCE,
    K::TYPEDEF,
    K::NETTYPE_DECL,
    K::LET_DECL,
    // Modules only, with ANSI headers, and no other design elements or items.
    K::INTERFACE_DECL,
    K::PROGRAM_DECL,
    K::PACKAGE_DECL,
    K::CLASS_DECL,
    K::PORT_DECL,
    K::MODPORT_DECL,
    K::MODPORT,
    K::IMPORT_DECL,
    K::TIMEUNIT_DECL,
    K::GENERATE_REGION,
    K::FUNCTION_DECL,
    K::TASK_DECL,
    // No assertions, clocking blocks or properties.
    K::CLOCKING_DECL,
    K::CLOCKING_ITEM,
    K::PROPERTY_DECL,
    K::SEQUENCE_DECL,
    K::CONCURRENT_ASSERTION,
    K::DEFAULT_DISABLE,
    K::PROPERTY_SPEC,
    K::PROPERTY_BIN_EXPR,
    K::PROPERTY_UNARY_EXPR,
    K::PROPERTY_PAREN,
    K::PROPERTY_IF,
    K::CLOCKED_PROPERTY,
    K::SEQUENCE_DELAY,
    K::CYCLE_DELAY,
    K::REPETITION,
    // No verification constructs.
    K::COVERGROUP_DECL,
    K::COVERPOINT,
    K::CROSS,
    K::BINS_BLOCK,
    K::BINS,
    K::TRANS_SET,
    K::BINSOF_EXPR,
    K::BIND_DIRECTIVE,
    K::CONSTRAINT_DECL,
    K::CONSTRAINT_BLOCK,
    K::CONSTRAINT_EXPR,
    K::IMPLICATION,
    K::SOLVE_BEFORE,
    // Statements other than begin-end blocks, if, event controls and
    // expression statements.
    K::LABELED_STMT,
    K::CASE_STMT,
    K::CASE_ITEM,
    K::RANDSEQUENCE_STMT,
    K::PRODUCTION,
    K::PRODUCTION_RULE,
    K::PRODUCTION_BLOCK,
    K::PRODUCTION_IF,
    K::PRODUCTION_REPEAT,
    K::PRODUCTION_CASE,
    K::PRODUCTION_CASE_ITEM,
    K::FOR_STMT,
    K::FOREACH_STMT,
    K::FOREACH_HEADER,
    K::WHILE_STMT,
    K::DO_WHILE_STMT,
    K::REPEAT_STMT,
    K::FOREVER_STMT,
    K::RETURN_STMT,
    K::BREAK_STMT,
    K::CONTINUE_STMT,
    K::DISABLE_STMT,
    K::WAIT_STMT,
    K::PROCEDURAL_ASSIGN,
    K::IMMEDIATE_ASSERTION,
    K::EVENT_TRIGGER,
    K::DELAY_CONTROL,
    K::REPEAT_CONTROL,
    // Nor drive strengths or net aliases.
    K::DRIVE_STRENGTH,
    K::NET_ALIAS,
};

// Fails only when the list above is wrong: a kind the corpus produces is
// listed, or one it never produces is missing from it.
TEST(Corpus, NodeKindsTheGeneratedCorpusNeverProduces) {
  vemra_preproc::session::Session session;
  std::string text = vemra_bench::corpus(64 << 10);
  auto parsed = vemra_parse::parse(session, session.add("corpus.sv", text), {});
  std::set<K> produced;
  for (const auto& ev : parsed.root().preorder())
    if (ev.enter()) produced.insert(ev.item.kind());
  for (uint16_t v = kind::raw(K::SOURCE_FILE); v < kind::raw(K::LAST); ++v) {
    K k{v};
    bool listed = std::find(std::begin(NEVER_PRODUCED), std::end(NEVER_PRODUCED), k) != std::end(NEVER_PRODUCED);
    if (produced.count(k)) EXPECT_FALSE(listed) << kind::name(k) << " is produced now: take it off the list";
    else EXPECT_TRUE(listed) << kind::name(k) << " is never produced: add it to the list";
  }
}

}  // namespace
