/*
 * Exercises the event recorder that grammar rules drive. A marker opened with start is later
 * either completed into a node of some kind or abandoned. A completed node can be wrapped after
 * the fact with precede. A checkpoint lets a failed attempt be withdrawn with rollback. resolve
 * turns the recorded list into a nested sequence of starts, tokens and finishes, which the shape
 * helper flattens to a string for comparison. take hands over the list together with its count of
 * start events. Dropping an open marker, resolving with one open, or rolling back across one ends
 * the process with the fatal status.
 */
#include "vemra_parse/event.hpp"

#include <gtest/gtest.h>

#include "vemra_parse/diagnostics.hpp"
#include "vemra_text/fatal.hpp"

using namespace vemra_parse::event;
using K = vemra_syntax::SyntaxKind;

namespace {

// Compact form of a resolved list: "(KIND" for starts, token kinds, ")" for finishes.
std::string shape(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events) {
    if (!out.empty()) out += ' ';
    switch (e.tag) {
      // A start prints "(KIND" with no closing parenthesis; the matching finish event supplies the
      // ")". The kind is passed straight to fmt, so SyntaxKind must be formattable.
      case Event::Tag::Start: out += fmt::format("({}", e.kind); break;
      case Event::Tag::Token: out += fmt::format("{}", e.kind); break;
      case Event::Tag::Finish: out += ")"; break;
      // Tombstones print as "~" so that any left after resolve would show up in the strings. None
      // of the expected shapes below contain one.
      case Event::Tag::Tombstone: out += "~"; break;
    }
  }
  return out;
}

// Any finding will do here; the note carries the label that the rollback test reads back through
// notes.back(). The empty span and the depth of 1 play no part in these tests.
Diagnostic warn(const char* what) { return vemra_parse::diagnostics::nested_too_deep({}, 1).note(what); }

}  // namespace

TEST(Events, AbandonRightAfterStartLeavesNoTrace) {
  Events ev;
  Marker root = ev.start();
  // A marker abandoned with nothing recorded after it leaves no event, so the list holds only the
  // root's start: size 1.
  std::move(ev.start()).abandon(ev);
  EXPECT_EQ(ev.events().size(), 1u);
  Marker m = ev.start();
  ev.token(K::IDENT);
  // Abandoning after a token drops only the node; the IDENT resolves as a direct child of
  // SOURCE_FILE.
  std::move(m).abandon(ev);  // the token stays, in the enclosing node
  std::move(root).complete(ev, K::SOURCE_FILE);
  EXPECT_EQ(shape(std::move(ev).resolve()), "(SOURCE_FILE IDENT )");
}

// precede on a completed node returns a new marker which, once completed, becomes that node's
// parent. For a + b + c the chain is applied twice. The later, outer BIN_EXPR must open first in
// the resolved list so the first sum nests inside it.
TEST(Events, PrecedeChainsResolveOutermostFirst) {
  // a + b + c: NAME_REF(a), wrapped twice by BIN_EXPR.
  Events ev;
  Marker root = ev.start();
  Marker a = ev.start();
  ev.token(K::IDENT);
  Completed ca = std::move(a).complete(ev, K::NAME_REF);
  // bin1 will enclose NAME_REF(a) plus everything recorded from here until it completes: PLUS and
  // the second NAME_REF.
  Marker bin1 = ca.precede(ev);
  ev.token(K::PLUS);
  Marker b = ev.start();
  ev.token(K::IDENT);
  std::move(b).complete(ev, K::NAME_REF);
  Completed c1 = std::move(bin1).complete(ev, K::BIN_EXPR);
  Marker bin2 = c1.precede(ev);
  ev.token(K::PLUS);
  Marker c = ev.start();
  ev.token(K::IDENT);
  std::move(c).complete(ev, K::NAME_REF);
  std::move(bin2).complete(ev, K::BIN_EXPR);
  std::move(root).complete(ev, K::SOURCE_FILE);
  EXPECT_EQ(shape(std::move(ev).resolve()),
            "(SOURCE_FILE (BIN_EXPR (BIN_EXPR (NAME_REF IDENT ) PLUS (NAME_REF IDENT ) ) PLUS "
            "(NAME_REF IDENT ) ) )");
}

TEST(Events, RollbackWithdrawsEventsDiagnosticsAndForwardParents) {
  Events ev;
  Marker root = ev.start();
  ev.report(warn("kept"));
  Marker a = ev.start();
  ev.token(K::IDENT);
  Completed ca = std::move(a).complete(ev, K::NAME_REF);
  // Taken after NAME_REF(a) is complete, so rollback keeps that node. It withdraws the wrapper,
  // the PLUS token, the "dropped" report and the link precede gave NAME_REF(a) to its wrapper.
  Checkpoint cp = ev.checkpoint();
  Marker wrap = ca.precede(ev);
  ev.token(K::PLUS);
  ev.report(warn("dropped"));
  std::move(wrap).complete(ev, K::BIN_EXPR);
  ev.rollback(cp);
  // Only the report made before the checkpoint survives.
  ASSERT_EQ(ev.diagnostics().size(), 1u);
  EXPECT_EQ(ev.diagnostics()[0].notes.back(), "kept");
  std::move(root).complete(ev, K::SOURCE_FILE);
  EXPECT_EQ(shape(std::move(ev).resolve()), "(SOURCE_FILE (NAME_REF IDENT ) )");
}

// Runs with and without a token recorded inside the abandoned wrapper. Either way NAME_REF must
// come out unwrapped. A PLUS taken meanwhile stays as a sibling in SOURCE_FILE.
TEST(Events, AbandonedWrapperLeavesNoForwardParent) {
  for (bool tokens_after : {false, true}) {
    Events ev;
    Marker root = ev.start();
    Marker a = ev.start();
    ev.token(K::IDENT);
    Completed ca = std::move(a).complete(ev, K::NAME_REF);
    Marker wrap = ca.precede(ev);
    if (tokens_after) ev.token(K::PLUS);
    std::move(wrap).abandon(ev);
    ev.token(K::SEMICOLON);
    std::move(root).complete(ev, K::SOURCE_FILE);
    EXPECT_EQ(shape(std::move(ev).resolve()), tokens_after ? "(SOURCE_FILE (NAME_REF IDENT ) PLUS SEMICOLON )"
                                                           : "(SOURCE_FILE (NAME_REF IDENT ) SEMICOLON )");
  }
}

TEST(Events, ANodePrecededAgainTakesItsLastLiveWrapper) {
  // NAME_REF(a) gets two wrappers; the one abandoned must not take the
  // other's place, nor take the other away.
  struct Case {
    const char* name;
    bool abandon_first;   // the older wrapper is abandoned, while the newer is open
    bool abandon_second;  // the newer wrapper is abandoned before the older one ends
    const char* shape;
  };
  const Case cases[] = {
      {"older abandoned", true, false, "(SOURCE_FILE (BIN_EXPR (NAME_REF IDENT ) PLUS IDENT ) SEMICOLON )"},
      {"newer abandoned", false, true, "(SOURCE_FILE (NAME_REF IDENT ) PLUS IDENT SEMICOLON )"},
      {"both abandoned", true, true, "(SOURCE_FILE (NAME_REF IDENT ) PLUS IDENT SEMICOLON )"},
  };
  for (const Case& c : cases) {
    Events ev;
    Marker root = ev.start();
    Marker a = ev.start();
    ev.token(K::IDENT);
    Completed ca = std::move(a).complete(ev, K::NAME_REF);
    // Both precede calls target the same completed node. When the newer wrapper completes it is
    // the parent, and abandoning either wrapper must not hand the node to the other. In "older
    // abandoned" the BIN_EXPR still encloses NAME_REF; in the other rows NAME_REF ends up with no
    // wrapper.
    Marker older = ca.precede(ev);
    Marker newer = ca.precede(ev);
    ev.token(K::PLUS);
    ev.token(K::IDENT);
    if (c.abandon_first) std::move(older).abandon(ev);
    if (c.abandon_second) std::move(newer).abandon(ev);
    else std::move(newer).complete(ev, K::BIN_EXPR);
    // When the older wrapper was not abandoned up front, it is abandoned here, after the newer one
    // is settled, so every marker ends closed.
    if (!c.abandon_first) std::move(older).abandon(ev);
    ev.token(K::SEMICOLON);
    std::move(root).complete(ev, K::SOURCE_FILE);
    EXPECT_EQ(shape(std::move(ev).resolve()), c.shape) << c.name;
  }
}

// The rollback withdraws only the second wrap. The first BIN_EXPR, whose link to NAME_REF(a) was
// set before the checkpoint, must still enclose it.
TEST(Events, RollbackLeavesAForwardParentGivenBeforeTheCheckpoint) {
  // a + b, then an attempt to wrap the sum again that is rolled back.
  Events ev;
  Marker root = ev.start();
  Marker a = ev.start();
  ev.token(K::IDENT);
  Completed ca = std::move(a).complete(ev, K::NAME_REF);
  Marker bin = ca.precede(ev);
  ev.token(K::PLUS);
  ev.token(K::IDENT);
  Completed sum = std::move(bin).complete(ev, K::BIN_EXPR);
  Checkpoint cp = ev.checkpoint();
  Marker wrap = sum.precede(ev);
  ev.token(K::STAR);
  std::move(wrap).complete(ev, K::BIN_EXPR);
  ev.rollback(cp);
  ev.token(K::SEMICOLON);
  std::move(root).complete(ev, K::SOURCE_FILE);
  EXPECT_EQ(shape(std::move(ev).resolve()), "(SOURCE_FILE (BIN_EXPR (NAME_REF IDENT ) PLUS IDENT ) SEMICOLON )");
}

TEST(Events, CompletingMakesEverythingSinceItsStartChildren) {
  Events ev;
  Marker outer = ev.start();
  ev.token(K::MODULE_KW);
  Marker inner = ev.start();
  ev.token(K::IDENT);
  std::move(inner).complete(ev, K::NAME_REF);
  ev.token(K::SEMICOLON);
  std::move(outer).complete(ev, K::MODULE_DECL);
  EXPECT_EQ(shape(std::move(ev).resolve()), "(MODULE_DECL MODULE_KW (NAME_REF IDENT ) SEMICOLON )");
  // A recorder with no events resolves to an empty list.
  EXPECT_TRUE(Events().resolve().empty());
}

// Each grammar runs between a root start and its completion. The count carried by the taken list
// is then compared with a recount of its Start events.
TEST(Events, TheListCountsItsStarts) {
  // The tree builder sizes its tables by the count the list carries: it
  // must be the list's start events after abandons, wrappers and rollbacks.
  struct Case {
    const char* name;
    void (*grammar)(Events&);
  };
  const Case cases[] = {
      {"nested",
       [](Events& ev) {
         Marker m = ev.start();
         ev.token(K::IDENT);
         std::move(m).complete(ev, K::NAME_REF);
       }},
      {"abandoned",
       [](Events& ev) {
         Marker m = ev.start();
         ev.token(K::IDENT);
         std::move(m).abandon(ev);
         std::move(ev.start()).abandon(ev);
       }},
      {"wrapped twice",
       [](Events& ev) {
         Marker a = ev.start();
         ev.token(K::IDENT);
         Completed ca = std::move(a).complete(ev, K::NAME_REF);
         Marker bin = ca.precede(ev);
         ev.token(K::PLUS);
         Completed sum = std::move(bin).complete(ev, K::BIN_EXPR);
         std::move(sum.precede(ev)).complete(ev, K::PAREN_EXPR);
       }},
      {"wrapper abandoned",
       [](Events& ev) {
         Marker a = ev.start();
         ev.token(K::IDENT);
         Completed ca = std::move(a).complete(ev, K::NAME_REF);
         std::move(ca.precede(ev)).abandon(ev);
       }},
      {"rolled back",
       [](Events& ev) {
         Marker a = ev.start();
         ev.token(K::IDENT);
         Completed ca = std::move(a).complete(ev, K::NAME_REF);
         Checkpoint cp = ev.checkpoint();
         Marker wrap = ca.precede(ev);
         Marker b = ev.start();
         ev.token(K::IDENT);
         std::move(b).complete(ev, K::NAME_REF);
         std::move(wrap).complete(ev, K::BIN_EXPR);
         ev.rollback(cp);
         Marker c = ev.start();
         ev.token(K::SEMICOLON);
         std::move(c).complete(ev, K::EXPR_STMT);
       }},
  };
  for (const Case& c : cases) {
    Events ev;
    Marker root = ev.start();
    c.grammar(ev);
    std::move(root).complete(ev, K::SOURCE_FILE);
    // take hands over the list and its count rather than resolving.
    List list = std::move(ev).take();
    size_t starts = 0;
    // The comparison yields a bool, which adds 0 or 1, so this counts the Start events.
    for (const Event& e : list.events) starts += e.tag == Event::Tag::Start;
    EXPECT_EQ(list.starts, starts) << c.name;
  }
}

// Each block must exit with fatal::STATUS and print the given message. The first block destroys an
// open marker at scope end. The second resolves while a marker is open. The third rolls back to a
// checkpoint taken before a marker that is still open. The ({ ... }) blocks are GNU statement
// expressions.
TEST(EventsDeath, BrokenInvariantsAreFatal) {
  auto status = ::testing::ExitedWithCode(vemra_text::fatal::STATUS);
  EXPECT_EXIT(({
                Events ev;
                Marker m = ev.start();
              }),
              status, "a marker was dropped without being completed or abandoned");
  EXPECT_EXIT(({
                Events ev;
                Marker m = ev.start();
                (void)std::move(ev).resolve();
                std::move(m).abandon(ev);
              }),
              status, "a marker was never completed or abandoned");
  EXPECT_EXIT(({
                Events ev;
                Checkpoint cp = ev.checkpoint();
                Marker m = ev.start();
                ev.rollback(cp);
                std::move(m).abandon(ev);
              }),
              status, "rolling back across a marker that is still open");
}
