// Test helpers: one text in a session, and short readable descriptions of
// what the preprocessor records, so tables of cases compare plain strings.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vemra_preproc/conditional.hpp"
#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/macros.hpp"
#include "vemra_preproc/scan.hpp"
#include "vemra_preproc/session.hpp"

namespace fixture {

using namespace vemra_preproc;
using tokens::Input;
using tokens::TokenId;
using tokens::TokenSpan;

// Joins several lambdas into one visitor for std::visit. Each base's call operator is brought into
// scope, so the overload chosen depends on the variant alternative held.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
// This deduction guide lets overloaded{...} be built from lambdas without naming their types.
template <class... F>
overloaded(F...) -> overloaded<F...>;

// A session holding one text.
struct Src {
  // s must be declared before id, because id's initializer calls s.add.
  session::Session s;
  // The id that s.add returned for the one text.
  tokens::SourceId id;

  // The default path is only a name for the text. The source is moved into the session.
  explicit Src(std::string src, std::string path = "t.sv") : id(s.add(path, std::move(src))) {}
  Input in() const { return s.input(id); }

  // The index of the n-th token (from 0) whose text is `tok`.
  uint32_t nth(std::string_view tok, int n = 0) const {
    // n counts down on each match, so for n = 1 the first match leaves n at 0 and the second match
    // returns.
    Input i = in();
    for (uint32_t t = 0; t < i.count(); ++t)
      if (i.text(t) == tok && n-- == 0) return t;
    // When there is no such token, a non-fatal failure is recorded and 0 is returned. Because 0 is
    // a valid index, the test keeps running against token 0.
    ADD_FAILURE() << "no token " << tok;
    return 0;
  }
};

// Copies the span's text, so the result outlives the Input view.
inline std::string str(const Input& in, TokenSpan s) { return std::string(in.text(s)); }
inline std::string str(const Input& in, TokenId t) { return std::string(in.text(t.index)); }

// Renders formals as "(a=1, b)": comma-separated, with "=default" only where a default is present.
inline std::string formals(const Input& in, const std::vector<directive::Formal>& fs) {
  std::string out = "(";
  for (size_t k = 0; k < fs.size(); ++k) {
    if (k) out += ", ";
    out += str(in, fs[k].name);
    if (fs[k].default_) out += "=" + str(in, *fs[k].default_);
  }
  return out + ")";
}

// "Define F(a=1, b) = body", "Ifdef X", "Include Angled a.svh", "Else",
// "Timescale Text 1ns/1ps", "Include Missing".
inline std::string describe(const Input& in, const directive::Directive& d) {
  // Every description starts with the directive kind's name, and the operands are appended after
  // it.
  std::string out(directive::name(d.kind));
  // There is one lambda per operand alternative. A Bare operand adds nothing, so "Else" stands
  // alone.
  std::visit(overloaded{
                 [&](const directive::Define& x) {
                   out += " " + str(in, x.name);
                   if (x.formals) out += formals(in, *x.formals);
                   out += " = " + str(in, x.body);
                 },
                 [&](const directive::Name& x) { out += " " + str(in, x.name); },
                 [&](const directive::IncludeName& x) {
                   // The include name is a variant too, and its tag (Literal, Angled or Macro) is
                   // written before the tokens.
                   std::visit(overloaded{
                                  [&](const directive::Literal& l) { out += " Literal " + str(in, l.token); },
                                  [&](const directive::Angled& a) { out += " Angled " + str(in, a.tokens); },
                                  [&](const directive::Macro& m) { out += " Macro " + str(in, m.tokens); },
                              },
                              x);
                 },
                 [&](const directive::Bare&) {},
                 [&](const directive::Text& x) { out += " Text " + str(in, x.text); },
                 [&](const directive::Missing&) { out += " Missing"; },
             },
             d.operands);
  return out;
}

// "`F", "`F()" for one empty argument, "`F(a|b)" with arguments.
inline std::string describe(const Input& in, const macros::Usage& u) {
  // Without a list only the name is written. An empty list still yields "`F()", because args holds
  // one empty argument.
  std::string out = str(in, u.name);
  if (u.args) {
    out += "(";
    for (size_t k = 0; k < u.args->size(); ++k) {
      if (k) out += "|";
      out += str(in, (*u.args)[k]);
    }
    out += ")";
  }
  return out;
}

// Forwards to the describe overload for whichever alternative the Item holds. Every alternative
// needs one, or this line does not compile.
inline std::string describe(const Input& in, const Item& item) {
  return std::visit([&](const auto& x) { return describe(in, x); }, item);
}

// A function-like shape shows its arity, for example "Function/2".
inline std::string describe(const macros::Shape& s) {
  return std::visit(overloaded{
                        [](const macros::Object&) { return std::string("Object"); },
                        [](const macros::Function& f) { return fmt::format("Function/{}", f.arity); },
                        [](const macros::Conflicting&) { return std::string("Conflicting"); },
                    },
                    s);
}

// Only the tests that have a name print one. Always and Unnamed print their tag alone.
inline std::string describe(const Input& in, const conditional::Test& t) {
  return std::visit(overloaded{
                        [&](const conditional::Defined& d) { return "Defined " + str(in, d.name); },
                        [&](const conditional::NotDefined& d) { return "NotDefined " + str(in, d.name); },
                        [](const conditional::Always&) { return std::string("Always"); },
                        [](const conditional::Unnamed&) { return std::string("Unnamed"); },
                    },
                    t);
}

// "closed: Defined A{\nx\n} | Always{..}; range `ifdef A...`endif"
inline std::string describe(const Input& in, const conditional::Region& r) {
  // Branches are separated by " | ", each body is shown in braces, and the region's full source
  // range comes last.
  std::string out = r.closed ? "closed: " : "open: ";
  for (size_t k = 0; k < r.branches.size(); ++k) {
    if (k) out += " | ";
    out += describe(in, r.branches[k].test) + "{" + str(in, r.branches[k].body) + "}";
  }
  return out + "; range " + str(in, r.range);
}

}  // namespace fixture
