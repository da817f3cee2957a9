// The headers of one run: each included file's text read once and lexed
// once, then shared read-only by the session of every file the run expands,
// on every worker. Files that include the same headers (an assertion-macro
// header, a register package) neither read nor lex them again. What a header
// means depends on the macros defined where it is included, so each file
// expands it itself, unless a recorded expansion (Replay) read nothing but
// the header and met the same macros defined or not.
//
// Entries are keyed by canonical path (symbolic links resolved), so a file
// reached through two spellings is one entry, and every spelling asked for
// is remembered, also one that names nothing readable. Nothing outlives the
// run. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "vemra_preproc/directive.hpp"
#include "vemra_preproc/tokens.hpp"
#include "vemra_text/files.hpp"

namespace vemra_preproc::headers {

using vemra_text::files::Read;
using vemra_text::files::Reader;

// One expansion of a header that read nothing but its own text: no macro
// usage, no include, nothing reported. A later include of the header that
// would take the same branches expands it to the same tokens and changes the
// macro table the same way, so it takes this record instead of walking the
// header again.
struct Replay {
  // The names its conditional regions tested before the header defined or
  // removed them itself, each with whether it was defined.
  std::vector<std::pair<std::string, bool>> asked;
  // The output, all in the header's own text: offsets and kinds.
  std::vector<tokens::Token> tokens;
  // The defines, undefs and undefineall it met, in order; their token ids
  // name the text of the file that recorded them and are moved to the
  // includer's text of the header when replayed.
  std::vector<directive::Directive> effects;
  uint64_t charge = 0;  // what it added to the size of the expansion
  uint32_t depth = 0;   // the deepest nesting it reached below the include
  const Replay* next = nullptr;
};

// One header as read: its text with its line index, and the text's tokens.
struct Header {
  std::shared_ptr<const vemra_text::text::Text> text;
  tokens::SharedTokens tokens;  // ending with EOF

  Header() = default;
  Header(const Header&) = delete;
  Header& operator=(const Header&) = delete;
  ~Header();

  // The recorded expansions, newest first (at most MAX_REPLAYS), shared by
  // every worker: a record is never changed once it is in the list.
  static constexpr int MAX_REPLAYS = 4;
  const Replay* replays() const { return replays_.load(std::memory_order_acquire); }
  // Adds a record, unless the list is full.
  void keep(std::unique_ptr<Replay> r) const;
  // Whether an expansion read more than the header (then none is recorded
  // again: such a header most often does so wherever it is included).
  bool unreplayable() const { return unreplayable_.load(std::memory_order_relaxed); }
  void give_up() const { unreplayable_.store(true, std::memory_order_relaxed); }

 private:
  mutable std::atomic<const Replay*> replays_{nullptr};
  mutable std::atomic<bool> unreplayable_{false};
};

class Headers {
 public:
  // The header at `path`: read through `from` and lexed the first time any
  // spelling of it is asked for, then the same entry; or why `from` could
  // not read it.
  Read<std::shared_ptr<const Header>> load(const Reader& from, const std::string& path) const;

 private:
  using Entry = Read<std::shared_ptr<const Header>>;
  mutable std::shared_mutex m_;
  mutable std::unordered_map<std::string, Entry> spelled_;
  mutable std::unordered_map<std::string, std::shared_ptr<const Header>> canonical_;
};

// A reader over a run's headers, for one include: reads as `load` does, and
// keeps the last header it gave, so the includer can take its tokens too.
class Through final : public Reader {
 public:
  Through(const Headers& headers, const Reader& from) : headers_(headers), from_(from) {}
  Read<std::string> read(const std::string& path) const override;
  // The header's own text, which the run keeps.
  Read<std::shared_ptr<const vemra_text::text::Text>> read_shared(const std::string& path) const override;
  // The header of the last successful read, if any.
  const std::shared_ptr<const Header>& last() const { return last_; }

 private:
  const Headers& headers_;
  const Reader& from_;
  mutable std::shared_ptr<const Header> last_;
};

}  // namespace vemra_preproc::headers
