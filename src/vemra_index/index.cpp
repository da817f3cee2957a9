/*
 * Joins the per-file summaries into a dependency graph and answers read-only queries over it. The
 * constructor first maps every declared name to its last declaration, then builds each file's
 * dependency list through that map, so a reference resolves to a file later in the list as well as
 * an earlier one. `ordered` walks the graph depth first within a chosen set of files. `reachable`
 * marks everything reachable from the tops' files and the encrypted files. `why` runs a
 * breadth-first search that records predecessors and walks them back from the target.
 */
#include "vemra_index/index.hpp"

#include <deque>
#include <unordered_set>

#include <fmt/format.h>

#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_index::index {

std::string UnknownTop::message() const {
  return fmt::format("no file declares the top `{}`", vemra_text::utf8::shown(name));
}

Index::Index(std::vector<Summary> summaries) : summaries_(std::move(summaries)) {
  const uint32_t n = static_cast<uint32_t>(summaries_.size());
  for (uint32_t f = 0; f < n; ++f) {
    const auto& decls = summaries_[f].declarations;
    for (uint32_t d = 0; d < decls.size(); ++d) {
      // On a clash, `try_emplace` leaves the old holder in place, so the pair records it before it
      // is overwritten. With x declared in files 0, 1 and 2, the pairs are (0,1) and then (1,2).
      auto [it, fresh] = declared_.try_emplace(decls[d].name, At{f, d});
      if (!fresh) {
        redeclared_.push_back({it->second, At{f, d}});
        it->second = At{f, d};
      }
    }
  }
  deps_.resize(n);
  // `seen[g] == f` means file f already has an edge to g. Because f only grows, one vector serves
  // every file without being cleared.
  std::vector<uint32_t> seen(n, UINT32_MAX);  // the last file that met each one
  for (uint32_t f = 0; f < n; ++f) {
    const auto& refs = summaries_[f].references;
    for (uint32_t r = 0; r < refs.size(); ++r) {
      const At* d = lookup(refs[r].name);
      // Unresolved names and a file's references to its own declarations add no edge. A second
      // reference into an already-linked file is dropped too. If file 3 uses a and then b, both
      // declared in file 1, only a's reference becomes the edge.
      if (!d || d->file == f || seen[d->file] == f) continue;
      seen[d->file] = f;
      // `item` here is the index of the reference in file f, not of a declaration.
      deps_[f].push_back(At{d->file, r});
    }
  }
}

void Index::check(uint32_t file) const {
  if (file >= summaries_.size())
    vemra_text::fatal::internal_error(
        fmt::format("file {} is not among the {} files of the index", file, summaries_.size()));
}

const At* Index::lookup(std::string_view name) const {
  auto it = declared_.find(name);
  return it == declared_.end() ? nullptr : &it->second;
}

const std::vector<At>& Index::deps(uint32_t file) const {
  check(file);
  return deps_[file];
}

std::vector<std::pair<uint32_t, const Declaration*>> Index::tops() const {
  // The views point into the owned summaries, which outlive the set.
  std::unordered_set<std::string_view, vemra_preproc::macros::NameHash> used;
  for (const Summary& s : summaries_)
    for (const Reference& r : s.references) used.insert(r.name);
  std::vector<std::pair<uint32_t, const Declaration*>> out;
  for (uint32_t f = 0; f < summaries_.size(); ++f)
    for (const Declaration& d : summaries_[f].declarations)
      if (!used.contains(d.name)) out.push_back({f, &d});
  return out;
}

std::vector<uint32_t> Index::ordered(std::span<const uint32_t> files) const {
  std::vector<char> allowed(summaries_.size(), 0), visited(summaries_.size(), 0);
  for (uint32_t f : files) {
    check(f);
    allowed[f] = 1;
  }
  std::vector<uint32_t> out;
  out.reserve(files.size());
  // Depth first, post-order, on an explicit stack: a chain of dependencies
  // can be as long as the file list. A file is marked when its visit starts,
  // so a dependency that leads back into a visit in progress is passed over.
  struct Frame {
    uint32_t file;
    uint32_t next_dep;
  };
  std::vector<Frame> stack;
  for (uint32_t start : files) {
    if (visited[start]) continue;
    visited[start] = 1;
    stack.push_back({start, 0});
    while (!stack.empty()) {
      // `next_dep` is advanced before the push below, because the push can reallocate the stack
      // and leave `top` dangling.
      Frame& top = stack.back();
      const std::vector<At>& deps = deps_[top.file];
      if (top.next_dep < deps.size()) {
        const uint32_t g = deps[top.next_dep++].file;
        // Dependencies outside `files` are not followed, so a chain that passes through such a
        // file puts no order on the files at its two ends.
        if (allowed[g] && !visited[g]) {
          visited[g] = 1;
          stack.push_back({g, 0});
        }
      } else {
        out.push_back(top.file);
        stack.pop_back();
      }
    }
  }
  return out;
}

OrUnknown<std::vector<uint32_t>> Index::resolve(std::span<const std::string> tops) const {
  std::vector<uint32_t> out;
  out.reserve(tops.size());
  for (const std::string& name : tops) {
    const At* d = lookup(name);
    if (!d) return UnknownTop{name};
    out.push_back(d->file);
  }
  return out;
}

OrUnknown<std::vector<uint32_t>> Index::reachable(std::span<const std::string> tops) const {
  auto resolved = resolve(tops);
  if (auto* unknown = std::get_if<UnknownTop>(&resolved)) return std::move(*unknown);
  std::vector<uint32_t> stack = std::move(std::get<0>(resolved));
  for (uint32_t f = 0; f < summaries_.size(); ++f)
    if (summaries_[f].encrypted) stack.push_back(f);
  std::vector<char> marked(summaries_.size(), 0);
  while (!stack.empty()) {
    const uint32_t f = stack.back();
    stack.pop_back();
    // A file can be pushed more than once. Marking it when it is popped makes each file expand
    // only once.
    if (marked[f]) continue;
    marked[f] = 1;
    for (const At& d : deps_[f]) stack.push_back(d.file);
  }
  std::vector<uint32_t> out;
  for (uint32_t f = 0; f < summaries_.size(); ++f)
    if (marked[f]) out.push_back(f);
  return out;
}

OrUnknown<std::optional<std::vector<Step>>> Index::why(std::span<const std::string> tops, uint32_t target) const {
  check(target);
  auto resolved = resolve(tops);
  if (auto* unknown = std::get_if<UnknownTop>(&resolved)) return std::move(*unknown);
  // Breadth first from the tops' files; the first way to reach a file wins.
  const size_t n = summaries_.size();
  std::vector<char> marked(n, 0);
  std::vector<std::optional<At>> from(n);  // predecessor and its reference
  std::deque<uint32_t> queue;
  for (uint32_t f : std::get<0>(resolved)) {
    // When several tops share a file, it is queued once. Its `from` stays empty, and that empty
    // entry is where the walk back stops.
    if (marked[f]) continue;
    marked[f] = 1;
    queue.push_back(f);
  }
  while (!queue.empty()) {
    const uint32_t f = queue.front();
    queue.pop_front();
    for (const At& d : deps_[f]) {
      if (marked[d.file]) continue;
      marked[d.file] = 1;
      from[d.file] = At{f, d.item};
      queue.push_back(d.file);
    }
  }
  // An unreached target gives an empty optional, not `UnknownTop`.
  if (!marked[target]) return std::optional<std::vector<Step>>();
  std::vector<Step> chain;
  for (uint32_t f = target;;) {
    const std::optional<At>& p = from[f];
    if (!p) {
      chain.push_back({f, nullptr});
      break;
    }
    // If target 5 was reached from 2, and 2 from 0, the chain is built as 5, 2, 0 and then
    // reversed. The result is 0 (no `via`), then 2, then 5.
    chain.push_back({f, &summaries_[p->file].references[p->item]});
    f = p->file;
  }
  return std::optional<std::vector<Step>>(std::vector<Step>(chain.rbegin(), chain.rend()));
}

std::vector<std::pair<const Declaration*, const Declaration*>> Index::redeclared() const {
  std::vector<std::pair<const Declaration*, const Declaration*>> out;
  out.reserve(redeclared_.size());
  for (const auto& [first, again] : redeclared_)
    out.push_back({&summaries_[first.file].declarations[first.item], &summaries_[again.file].declarations[again.item]});
  return out;
}

std::vector<std::pair<uint32_t, const Reference*>> Index::undeclared(std::span<const uint32_t> files) const {
  std::unordered_set<std::string_view, vemra_preproc::macros::NameHash> reported;
  std::vector<std::pair<uint32_t, const Reference*>> out;
  for (uint32_t f : files) {
    check(f);
    for (const Reference& r : summaries_[f].references) {
      if (r.kind != summary::ReferenceKind::Instance && r.kind != summary::ReferenceKind::Import) continue;
      if (r.name == "std" || lookup(r.name)) continue;
      // `reported` spans every file given, so a name is listed only at its first unresolved
      // reference.
      if (reported.insert(r.name).second) out.push_back({f, &r});
    }
  }
  return out;
}

}  // namespace vemra_index::index
