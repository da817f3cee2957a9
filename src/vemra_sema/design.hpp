// The design: every lowered file of one run joined into one read-only value,
// with the name tables that answer questions across files: which symbol a
// scope declares under a name, which module, interface or program a name
// instantiates, which package a `p::` prefix or an import names, and what a
// package makes visible under a name, its exports included.
//
// A file's position in the list given to the constructor is its FileId.
// Only definitions written at file level are found by name across files;
// one declared inside another is found through the scope tables. Where two
// declarations share a name the orders below decide, without a diagnostic.
// Lookups probe with borrowed text and allocate nothing; nothing iterates a
// table, so no hash order reaches any output.
//
// Built once on one thread, then only read: any number of threads may use
// one Design at once. Ids from outside the design are broken invariants.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vemra_sema/hir.hpp"
#include "vemra_sema/resolution.hpp"
#include "vemra_sema/table.hpp"

namespace vemra_sema::design {

using resolve::Resolution;

// How many exports deep `imported` and `member_of` follow a name.
inline constexpr uint32_t EXPORT_DEPTH = 16;

// The package the language itself provides: known wherever it is named,
// with members the design does not hold.
inline constexpr std::string_view BUILTIN_PACKAGE = "std";

// What the design keeps of one file beside its model, worked out from that
// file alone, so that it can be built on the worker that lowered the file
// while other files are still read: the name table of every scope, each
// scope's imports and exports, which scopes hold members kept only as names,
// and the definition each instance names within the file.
class Scopes {
 public:
  explicit Scopes(const hir::Hir& h);

  // The first symbol of the name among the scope's own members; `h` is the
  // Hir these tables were built from.
  std::optional<hir::SymbolId> declared(const hir::Hir& h, hir::ScopeId scope, std::string_view name) const;
  // The module, interface, program or checker of the name that the scope or one
  // around it declares, below file level (whose definitions are the
  // design's, found across files).
  std::optional<hir::SymbolId> local_definition(const hir::Hir& h, hir::ScopeId scope, std::string_view name) const;

  // Drops the name tables of the scopes `keep` does not mark (one flag per
  // scope of `h`, the Hir these tables were built from): `declared` then
  // finds nothing there.
  void keep_names(const hir::Hir& h, const std::vector<bool>& keep);

  // The indices into the file's import arena of the scope's own imports
  // and exports.
  std::span<const uint32_t> imports(hir::ScopeId scope) const;

  size_t memory_bytes() const;

 private:
  friend class Design;

  struct Declared {  // a scope-table entry; the name is the symbol's
    hir::ScopeId scope;
    hir::SymbolId symbol;
  };
  // An instance, as far as its own file decides: the definition it names
  // in its scope or one around it, else the name to look up across files.
  struct Instance {
    hir::Opt<hir::SymbolId> holder;  // the definition whose body holds it
    hir::Opt<hir::SymbolId> local;   // the definition found in its file
    hir::Str name;
    bool generate = false;  // it lies in a generate construct
  };

  // A file-level member the design's name tables take, in member order:
  // a package or other definition, or a name that a member kept only as
  // names may declare (LeftOut: one a file left out of the design declares). Found here with the file, so that joining
  // thousands of files reads these short lists rather than every file's model again.
  struct Top {
    enum class Kind : uint8_t { Definition, Package, Opaque, LeftOut };
    Kind kind = Kind::Definition;
    hir::SymbolId symbol{};  // for Definition and Package
    hir::Str name;
    uint64_t hash = 0;  // of the name
  };

  table::Table<Declared> names_;
  std::vector<uint32_t> import_from_;  // per scope and one past: where its imports start
  std::vector<uint32_t> imports_;      // indices into the file's import arena
  std::vector<bool> holds_opaque_;     // per scope: a member is kept as names
  std::vector<Instance> instances_;    // dropped once the design is built
  std::vector<Top> top_;               // dropped once the design is built
  // Every module, interface and program of the file, at any depth, by
  // increasing id; dropped once the design is built.
  std::vector<hir::SymbolId> definitions_;
};

class Design {
 public:
  // Takes every file's Hir, in file-list order.
  explicit Design(std::vector<hir::Hir> files);
  // The same, with each file's Scopes already built from its Hir (one per
  // file, in the same order). Both are taken by pointer, as they were
  // built, so that joining copies nothing and never holds a file's model
  // twice.
  Design(std::vector<std::unique_ptr<hir::Hir>> files, std::vector<std::unique_ptr<Scopes>> scopes);

  size_t file_count() const { return files_.size(); }
  const hir::Hir& file(FileId f) const;
  const hir::Symbol& symbol(SymbolRef r) const;
  const Scopes& scopes(FileId f) const;

  // The module, interface, program or checker declared at file level under the name;
  // of two, the later in file order, then member order.
  std::optional<SymbolRef> definition(std::string_view name) const;
  // The package declared at file level under the name; of two, the later.
  std::optional<SymbolRef> package(std::string_view name) const;
  // Whether the package name is declared more than once in the design.
  bool duplicate_package(std::string_view name) const;
  // How far the exports behind the package (the one `package` gives) lead
  // a lookup of a name it does not declare: within EXPORT_DEPTH, or past it
  // (through a chain of more exports, or round a cycle), where what a name
  // is goes undecided.
  enum class Exports : uint8_t { Within, TooDeep, Cycle };
  Exports exports(std::string_view package) const;
  // The package whose names a wildcard import of this one (the one
  // `package` gives) cannot all decide: this one or one whose every name its
  // exports pass on, the nearest, that holds a member kept only as names,
  // is declared more than once, or is not declared at all. None when each
  // of them is read whole. Reads the packages' member lists once, when the
  // design is built.
  std::optional<std::string_view> undecided_behind(std::string_view package) const;
  // Whether a construct outside every definition, kept only as the names
  // inside it, holds this name; a definition or package that a file left
  // out of the design declares is one too.
  bool opaque_name(std::string_view name) const;
  // Whether a file left out of the design declares this definition or
  // package.
  bool left_out_name(std::string_view name) const;

  // The first symbol of the name among the scope's own members.
  std::optional<hir::SymbolId> declared(FileId f, hir::ScopeId scope, std::string_view name) const;
  // The definition an instance in this scope instantiates: a module,
  // interface or program declared in the scope or one around it, else one
  // declared at file level anywhere in the design.
  std::optional<SymbolRef> instantiated(FileId f, hir::ScopeId scope, std::string_view name) const;

  // The name through the imports of that one scope (exports not counted).
  // One lookup asks each package at most once per depth, however many
  // import and export paths lead to it, so its cost grows with the packages
  // and their exports, not with the paths. `walks`, when given, is increased
  // by the number of package bodies whose exports the lookup walked.
  Resolution imported(FileId f, hir::ScopeId scope, std::string_view name, uint32_t depth,
                      uint64_t* walks = nullptr) const;
  // The name as a member of the package, its exports followed.
  Resolution member_of(std::string_view package, std::string_view name, uint32_t depth,
                       uint64_t* walks = nullptr) const;

  // Whether elaboration builds the definition only through an instance in
  // a generate construct: it is instantiated, and every instance of it lies
  // in a generate construct or in a definition built only so. A definition
  // nothing instantiates (a top) is always built.
  bool conditional(SymbolRef definition) const;

  size_t memory_bytes() const;

 private:
  struct Named {  // a text of a file's pool
    FileId file;
    hir::Str text;
  };

  // What one lookup has learnt: a package's answer at a depth.
  struct Visits;
  Resolution imported(FileId f, hir::ScopeId scope, std::string_view name, uint32_t depth, Visits& v) const;
  Resolution member_of(std::string_view package, std::string_view name, uint32_t depth, Visits& v) const;

  std::string_view text(const Named& n) const;
  std::string_view name_of(SymbolRef r) const;
  static std::optional<SymbolRef> find(const table::Table<SymbolRef>& t, const Design& d, std::string_view name);

  // Joins the files once files_ and scopes_ are in place.
  void build();
  // Which of the packages, in declaration order, lead past EXPORT_DEPTH,
  // and which have names they cannot all decide.
  void find_deep_exports(const std::vector<SymbolRef>& packages);
  void find_undecided(const std::vector<SymbolRef>& nodes, const std::vector<std::vector<uint32_t>>& passed_to,
                      const std::vector<std::optional<Named>>& passes_missing);
  void find_conditional();
  // The file's index, checked.
  uint32_t file_index(FileId f) const;

  std::vector<std::unique_ptr<hir::Hir>> files_;  // none null
  std::vector<uint32_t> first_symbol_;            // per file and one past: its symbols' start in the flat count
  std::vector<bool> conditional_;                 // per symbol of the flat count
  // The imports and exports of one scope, as indices into its file's import
  // arena, so that a lookup passes over nothing else.
  std::span<const uint32_t> imports_of(FileId f, hir::ScopeId scope) const;

  std::vector<std::unique_ptr<Scopes>> scopes_;  // per file
  table::Table<SymbolRef> definitions_;
  table::Table<SymbolRef> packages_;
  table::Table<Named> duplicate_packages_;
  struct Deep {  // a package whose exports lead past EXPORT_DEPTH
    Named name;
    Exports how;
  };
  table::Table<Deep> deep_exports_;
  struct Undecided {  // a package and the one behind it whose names are not all known
    Named name;
    Named behind;
  };
  table::Table<Undecided> undecided_;
  table::Table<Named> opaque_names_;
  table::Table<Named> left_out_names_;
};

}  // namespace vemra_sema::design
