// The origins table: every text loaded or made while one file is processed,
// and every macro expansion. A SourceId names a view of one of these texts;
// the same text seen through an expansion gets a view of its own, so a span
// remembers the expansion that produced it. The table only grows, but for a
// made text that nothing refers to any more, whose record may take the next
// one. Texts have stable addresses: views and spans handed out stay valid
// while it grows.
// A table is kept per file until a whole design has been read, so its own
// bookkeeping is a few flat vectors, and `shrink` gives back their spare room
// once the file is done.
// Ids, rows, offsets and spans it did not issue are fatal internal errors.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vemra_text/files.hpp"
#include "vemra_text/span.hpp"
#include "vemra_text/text.hpp"

namespace vemra_text::origins {

using span::LineCol;
using span::SourceId;
using span::Span;

struct FileOrigin {
  std::string path;                 // as read, unchanged
  std::optional<Span> included_at;  // the include directive that loaded it
};

struct Buffer {
  // The text and its line index, shared with every other table that loaded
  // the same header.
  std::shared_ptr<const text::Text> content;
  // Null for texts made by expansion, which are most of a table's buffers:
  // held apart, a made text's record stays a few words while the table is
  // kept for the rest of the run.
  std::unique_ptr<const FileOrigin> file;
  SourceId id;  // the buffer's own plain view

  const std::string& text() const { return content->bytes; }
};

struct View {
  bool through = false;  // seen through expansion `row`
  uint32_t row = 0;
  uint32_t buffer = 0;
};

// One macro usage expanded, or one built-in text made.
struct Expansion {
  std::optional<Span> body;  // the defining directive's line; absent for built-ins
  Span name;                 // the usage's macro name as written
  Span at;                   // the whole usage: the call site
};

struct Included {
  enum class Kind : uint8_t { Loaded, NotFound, Cycle };
  Kind kind;
  SourceId id{};  // meaningful for Loaded
  // For NotFound: the first candidate that exists but could not be read as
  // text (a directory, a device, text that is not UTF-8), and why.
  std::optional<std::pair<std::string, files::ReadFailure>> unreadable;
};

class Origins {
 public:
  // Registers a text; returns the id of its plain view.
  SourceId add(std::optional<FileOrigin> file, std::string text);
  SourceId add(std::optional<FileOrigin> file, std::shared_ptr<const text::Text> text);
  // Puts `text` in the place of the made text whose plain view is `id`, for
  // a text nothing refers to any more: its record and views serve the new
  // one, and a span into the old text is out of bounds or means the new
  // one. A text read from a file, or an id that is no plain view, is a fatal
  // internal error.
  void refill(SourceId id, std::string text);
  // Records an expansion; returns its row.
  uint32_t expand(const Expansion& e);
  // The same bytes seen through `row`, or in their buffer's plain view.
  Span through(Span s, std::optional<uint32_t> row);

  const std::string* path(SourceId id) const;
  std::string_view text(SourceId id) const;
  std::string_view slice(Span s) const;
  const Buffer& buffer(SourceId id) const;
  const View& view(SourceId id) const;
  const Expansion& expansion(uint32_t row) const;

  // Where a span is shown: the outermost usage written in a plain text.
  Span reported_at(Span s) const;
  // The expansions the span came through, innermost first.
  std::vector<Expansion> trace(Span s) const;
  // The include directives above the view's file, innermost first.
  std::vector<Span> include_trace(SourceId id) const;
  size_t include_depth(SourceId id) const;

  // Reads the first readable candidate and registers it, unless its path is
  // already open on the include chain above `site` (a cycle). A candidate
  // that is missing or cannot be read moves the search on to the next.
  Included load_included(const files::Reader& reader, const std::vector<std::string>& candidates, Span site);

  // The 1-based line (binary search over the line starts) and column (in
  // characters) of a byte offset of the id's text. An offset past the text
  // or inside a character is a fatal internal error.
  LineCol line_col(SourceId id, uint32_t offset) const;
  // The plain view of every buffer, in the order added.
  std::vector<SourceId> files() const;

  size_t view_count() const { return views_.size(); }

  // Gives back the room the table's lists hold beyond what they use.
  void shrink();

 private:
  static constexpr uint32_t NO_VIEW = UINT32_MAX;
  struct Row {
    Expansion record;
    uint32_t last_view = NO_VIEW;  // the latest view through this row
  };
  const View& checked_view(SourceId id) const;
  void check_span(Span s) const;

  // The buffers of one table, in blocks that double in size (1, 2, 4, ...):
  // a buffer never moves once added, and a table that holds none holds no
  // memory, which matters where a table is kept per file for the whole run.
  class Buffers {
   public:
    size_t size() const { return size_; }
    Buffer& operator[](size_t i) {
      const auto [block, slot] = place(i);
      return blocks_[block][slot];
    }
    const Buffer& operator[](size_t i) const {
      const auto [block, slot] = place(i);
      return blocks_[block][slot];
    }
    void push_back(Buffer b) {
      const auto [block, slot] = place(size_);
      if (block == blocks_.size()) blocks_.push_back(std::make_unique<Buffer[]>(size_t{1} << block));
      blocks_[block][slot] = std::move(b);
      ++size_;
    }
    void shrink_to_fit() { blocks_.shrink_to_fit(); }

   private:
    // Buffer i sits in block k = floor(log2(i + 1)), at slot i + 1 - 2^k.
    static std::pair<size_t, size_t> place(size_t i) {
      const size_t k = static_cast<size_t>(std::bit_width(i + 1)) - 1;
      return {k, i + 1 - (size_t{1} << k)};
    }
    std::vector<std::unique_ptr<Buffer[]>> blocks_;
    size_t size_ = 0;
  };
  Buffers buffers_;
  std::vector<View> views_;
  // Per view: the view made before it through the same row, or NO_VIEW; the
  // views of one row form a list from its `last_view`.
  std::vector<uint32_t> earlier_in_row_;
  std::vector<Row> rows_;
};

// Path equality for cycle tests: equal component sequences, where runs of
// separators count as one, a trailing separator is ignored and "." is ignored
// except as the first component of a relative path.
bool same_path(std::string_view a, std::string_view b);

}  // namespace vemra_text::origins
