// File rules: modules and packages named otherwise than their file, and
// subroutines outside classes without an explicit lifetime.
#include "vemra_lint/rules/files.hpp"

#include <fmt/format.h>

#include "vemra_lint/rules/support.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_lint::rules::files {

std::string stem(std::string_view path) {
  // The last component that names something: "." after the first component
  // and empty components (repeated or trailing separators) say nothing.
  std::string_view last;
  bool named = false;
  for (size_t i = 0; i <= path.size();) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (!part.empty() && !(part == "." && i != 0)) {
      last = part;
      named = true;
    }
    i = end + 1;
  }
  if (!named || last == "." || last == "..") return {};
  std::string name = vemra_text::utf8::lossy(last);
  return name.substr(0, name.find('.'));
}

namespace {

// A method's body written outside its class, `function void c::f();`.
bool scoped(const SyntaxNode& n) {
  if (auto f = ast::FunctionDecl::cast(n)) return f->scope().has_value();
  if (auto t = ast::TaskDecl::cast(n)) return t->scope().has_value();
  return false;
}

}  // namespace

void explicit_lifetime(Cx& cx, SyntaxKind kind, std::string_view word) {
  for (const SyntaxNode& n : cx.nodes(kind)) {
    // The lifetime first: most subroutines write one, and it is two tokens
    // away, while the tests below read the whole header or more.
    Tokens tokens(n);
    auto keyword = tokens.next();
    if (!keyword) continue;
    auto lifetime = tokens.next();
    if (lifetime && (lifetime->kind() == SyntaxKind::AUTOMATIC_KW || lifetime->kind() == SyntaxKind::STATIC_KW))
      continue;
    // Methods are automatic, wherever their body is written.
    if (inside(n, SyntaxKind::CLASS_DECL) || scoped(n)) continue;
    // An imported or exported DPI subroutine cannot take a lifetime.
    if (ast::support::token(n, {SyntaxKind::IMPORT_KW, SyntaxKind::EXPORT_KW})) continue;
    cx.report(cx.finding(fmt::format("a {} without `automatic` or `static`", word), keyword->range())
                  .pointing(fmt::format("write `{} automatic`", word)));
  }
}

void explicit_function_lifetime(Cx& cx) { explicit_lifetime(cx, SyntaxKind::FUNCTION_DECL, "function"); }

void explicit_task_lifetime(Cx& cx) { explicit_lifetime(cx, SyntaxKind::TASK_DECL, "task"); }

void module_filename(Cx& cx) {
  const std::string want = stem(cx.tree.path());
  std::optional<rule::SyntaxToken> first;
  for (const SyntaxNode& n : cx.nodes(SyntaxKind::MODULE_DECL)) {
    auto name = ast::ModuleDecl::cast(n)->name();
    if (!name) continue;
    if (name->text() == want) return;
    if (!first) first = name;
  }
  if (first)
    cx.report(cx.finding(fmt::format("no module is named `{}`, as the file is", cut(want)), first->range())
                  .pointing("rename the file or the module"));
}

void package_filename(Cx& cx) {
  const std::string want = stem(cx.tree.path());
  for (const SyntaxNode& n : cx.nodes(SyntaxKind::PACKAGE_DECL)) {
    auto name = ast::PackageDecl::cast(n)->name();
    if (!name || name->text() == want) continue;
    cx.report(cx.finding(fmt::format("package `{}` is not named `{}`, as the file is", cut(name->text()), cut(want)),
                         name->range())
                  .pointing("rename the file or the package"));
  }
}

}  // namespace vemra_lint::rules::files
