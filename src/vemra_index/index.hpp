// The summaries of one run joined into a graph of files: a file depends on
// the files that declare the definition names it uses. On it: the tops (the
// declarations nothing uses), the files some tops need, an order in which
// every file comes after the files it depends on, the shortest chain that
// explains why a file is needed, and the names declared twice or nowhere.
//
// Files are their positions in the list of summaries (the file list's
// order). Every list a query returns follows the file list, declaration and
// reference order, or ascending positions, never hash order. The index is
// built once and only read afterwards; results that point at declarations
// and references point into the summaries it owns. Positions out of range
// are fatal internal errors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "vemra_index/summary.hpp"
#include "vemra_preproc/macros.hpp"

namespace vemra_index::index {

using summary::Declaration;
using summary::Reference;
using summary::Summary;

// A file, and a declaration or a reference of it, by position.
struct At {
  uint32_t file = 0;
  uint32_t item = 0;

  friend bool operator==(const At&, const At&) = default;
};

// One link of an explanation: a file, and the reference of the previous
// step's file through which that file needs this one (none on the first).
struct Step {
  uint32_t file = 0;
  const Reference* via = nullptr;
};

// The first requested top name that no file declares.
struct UnknownTop {
  std::string name;

  // "no file declares the top `{name}`", the name's control bytes escaped.
  std::string message() const;
};

template <class T>
using OrUnknown = std::variant<T, UnknownTop>;

class Index {
 public:
  // Takes the summaries in file-list order. A name declared again is
  // recorded, and its last declaration wins.
  explicit Index(std::vector<Summary> summaries);

  const std::vector<Summary>& summaries() const { return summaries_; }
  // The files a file depends on, each once, in the order of the file's first
  // reference to it; `item` is that reference.
  const std::vector<At>& deps(uint32_t file) const;

  // Every declaration whose name no reference of any file uses, in file,
  // then declaration order.
  std::vector<std::pair<uint32_t, const Declaration*>> tops() const;
  // The same files, each once, every one after those among them it depends
  // on; in a cycle, the file met first comes last.
  std::vector<uint32_t> ordered(std::span<const uint32_t> files) const;
  // The files the tops need, with every encrypted file and what it needs,
  // ascending.
  OrUnknown<std::vector<uint32_t>> reachable(std::span<const std::string> tops) const;
  // The shortest chain from a top's file to `target`; none when the tops do
  // not need it.
  OrUnknown<std::optional<std::vector<Step>>> why(std::span<const std::string> tops, uint32_t target) const;
  // (earlier, later) for each name declared again, in the order met.
  std::vector<std::pair<const Declaration*, const Declaration*>> redeclared() const;
  // The same pairs by file and declaration position.
  const std::vector<std::pair<At, At>>& redeclared_at() const { return redeclared_; }
  // The instance and import references of `files` that name nothing
  // declared ("std" aside), the first of each name only.
  std::vector<std::pair<uint32_t, const Reference*>> undeclared(std::span<const uint32_t> files) const;
  // The file of each top's last declaration, in the given order.
  OrUnknown<std::vector<uint32_t>> resolve(std::span<const std::string> tops) const;

 private:
  using Names = std::unordered_map<std::string, At, vemra_preproc::macros::NameHash, std::equal_to<>>;

  void check(uint32_t file) const;
  const At* lookup(std::string_view name) const;

  std::vector<Summary> summaries_;
  std::vector<std::vector<At>> deps_;
  std::vector<std::pair<At, At>> redeclared_;
  Names declared_;  // each name's last declaration
};

}  // namespace vemra_index::index
