/*
 * Implements the origins table: each registered text becomes a buffer with one plain view, and a
 * span seen through an expansion row gets another view of the same buffer, kept in a list per row
 * so one row makes one view per buffer. Every id, row and span is checked on the way in, and one
 * not issued here is a fatal internal error. Reports walk back from a view, through rows to the
 * call site or through include directives to the top file, and include loading walks the same
 * include chain to refuse cycles.
 */
#include "vemra_text/origins.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vemra_text/fatal.hpp"
#include "vemra_text/utf8.hpp"

namespace vemra_text::origins {

using fatal::internal_error;

// A table keeps a buffer per text made by expansion, for the whole run in
// `check` and `lint`: keep the record small.
static_assert(sizeof(Buffer) <= 4 * sizeof(void*));

// Ids index views_ directly, and add and through only ever append, so a raw value at or past its
// size was never issued.
const View& Origins::checked_view(SourceId id) const {
  if (span::raw(id) >= views_.size())
    internal_error(fmt::format("source id {} was not issued by this origins table", span::raw(id)));
  return views_[span::raw(id)];
}

// A span must be ordered, lie inside its view's text and start and end on character boundaries:
// 5..3 is refused, as is an end in the middle of a two-byte character.
void Origins::check_span(Span s) const {
  std::string_view t = text(s.source);
  if (s.start > s.end || s.end > t.size() || !utf8::is_boundary(t, s.start) || !utf8::is_boundary(t, s.end))
    internal_error(
        fmt::format("span {}..{} does not fit text {} of {} bytes", s.start, s.end, span::raw(s.source), t.size()));
}

SourceId Origins::add(std::optional<FileOrigin> file, std::string text) {
  return add(std::move(file), text::Text::make(std::move(text)));
}

SourceId Origins::add(std::optional<FileOrigin> file, std::shared_ptr<const text::Text> text) {
  // Sizes up to UINT32_MAX - 1 are taken, so every offset, one past the end included, fits a
  // uint32_t.
  if (text->bytes.size() > UINT32_MAX - 1u) internal_error("a text of 4 GiB or more cannot be registered");
  if (views_.size() >= UINT32_MAX) internal_error("too many source views");
  const SourceId id{static_cast<uint32_t>(views_.size())};
  // The id is the new view's index, and the view names the buffer about to be pushed, whose index
  // is buffers_.size() here.
  views_.push_back(View{false, 0, static_cast<uint32_t>(buffers_.size())});
  // earlier_in_row_ holds one entry per view; a plain view belongs to no row.
  earlier_in_row_.push_back(NO_VIEW);
  buffers_.push_back(
      Buffer{std::move(text), file ? std::make_unique<const FileOrigin>(std::move(*file)) : nullptr, id});
  return id;
}

void Origins::refill(SourceId id, std::string text) {
  const View& v = checked_view(id);
  Buffer& b = buffers_[v.buffer];
  // Only a made text's own plain view is accepted; views through rows name the buffer by index, so
  // afterwards they show the new text too.
  if (v.through || b.id != id || b.file) internal_error(fmt::format("source id {} is no made text", span::raw(id)));
  b.content = text::Text::make(std::move(text));
}

uint32_t Origins::expand(const Expansion& e) {
  // Spans are checked before the row is stored, so the walks in reported_at and trace can index
  // views_ unchecked.
  if (e.body) check_span(*e.body);
  check_span(e.name);
  check_span(e.at);
  rows_.push_back(Row{e});
  return static_cast<uint32_t>(rows_.size() - 1);
}

// Repeated calls for the same buffer and row return one id: the first for buffer 2 through row 0
// makes a new view, say 7, at the head of the row's list; the next finds 7 there.
Span Origins::through(Span s, std::optional<uint32_t> row) {
  check_span(s);
  uint32_t buf = checked_view(s.source).buffer;
  if (!row) return Span{buffers_[buf].id, s.start, s.end};
  if (*row >= rows_.size()) internal_error(fmt::format("expansion row {} was not issued", *row));
  Row& r = rows_[*row];
  for (uint32_t v = r.last_view; v != NO_VIEW; v = earlier_in_row_[v])
    if (views_[v].buffer == buf) return Span{SourceId{v}, s.start, s.end};
  const uint32_t id = static_cast<uint32_t>(views_.size());
  views_.push_back(View{true, *row, buf});
  earlier_in_row_.push_back(r.last_view);
  r.last_view = id;
  return Span{SourceId{id}, s.start, s.end};
}

const Buffer& Origins::buffer(SourceId id) const { return buffers_[checked_view(id).buffer]; }

const View& Origins::view(SourceId id) const { return checked_view(id); }

const Expansion& Origins::expansion(uint32_t row) const {
  if (row >= rows_.size()) internal_error(fmt::format("expansion row {} was not issued", row));
  return rows_[row].record;
}

const std::string* Origins::path(SourceId id) const {
  const Buffer& b = buffer(id);
  return b.file ? &b.file->path : nullptr;
}

std::string_view Origins::text(SourceId id) const { return buffer(id).text(); }

std::string_view Origins::slice(Span s) const {
  check_span(s);
  return text(s.source).substr(s.start, s.end - s.start);
}

Span Origins::reported_at(Span s) const {
  const View* v = &checked_view(s.source);
  // A call site may itself lie in a view through another row; the walk stops at the first plain
  // view.
  while (v->through) {
    s = rows_[v->row].record.at;
    v = &views_[span::raw(s.source)];
  }
  return s;
}

std::vector<Expansion> Origins::trace(Span s) const {
  std::vector<Expansion> out;
  const View* v = &checked_view(s.source);
  while (v->through) {
    const Expansion& e = rows_[v->row].record;
    out.push_back(e);
    v = &views_[span::raw(e.at.source)];
  }
  return out;
}

std::vector<Span> Origins::include_trace(SourceId id) const {
  std::vector<Span> out;
  const Buffer* b = &buffer(id);
  // Stops at a made text or at a file read without an include directive.
  while (b->file && b->file->included_at) {
    out.push_back(*b->file->included_at);
    b = &buffer(b->file->included_at->source);
  }
  return out;
}

size_t Origins::include_depth(SourceId id) const { return include_trace(id).size(); }

// A missing candidate is passed over silently; the first that exists but cannot be read is
// remembered and reported only when no candidate loads.
Included Origins::load_included(const files::Reader& reader, const std::vector<std::string>& candidates, Span site) {
  check_span(site);
  std::optional<std::pair<std::string, files::ReadFailure>> unreadable;
  for (const std::string& candidate : candidates) {
    files::Read<std::shared_ptr<const text::Text>> text = reader.read_shared(candidate);
    if (!text.ok()) {
      if (!unreadable && !text.error().missing()) unreadable.emplace(candidate, text.error());
      continue;
    }
    // The first readable candidate decides, cycle or not.
    for (const Buffer* b = &buffer(site.source);;) {
      if (b->file && same_path(b->file->path, candidate)) return {Included::Kind::Cycle, {}, std::nullopt};
      if (!b->file || !b->file->included_at) break;
      b = &buffer(b->file->included_at->source);
    }
    SourceId id = add(FileOrigin{candidate, site}, std::move(text).value());
    return {Included::Kind::Loaded, id, std::nullopt};
  }
  return {Included::Kind::NotFound, {}, std::move(unreadable)};
}

LineCol Origins::line_col(SourceId id, uint32_t offset) const {
  const Buffer& b = buffer(id);
  if (!utf8::is_boundary(b.text(), offset))
    internal_error(fmt::format("offset {} is not a character boundary of text {} ({} bytes)", offset, span::raw(id),
                               b.text().size()));
  return b.content->line_col(offset);
}

// Made texts are included, not only files.
std::vector<SourceId> Origins::files() const {
  std::vector<SourceId> out;
  out.reserve(buffers_.size());
  for (size_t i = 0; i < buffers_.size(); ++i) out.push_back(buffers_[i].id);
  return out;
}

void Origins::shrink() {
  // Trims only the list of blocks; each block keeps all its slots.
  buffers_.shrink_to_fit();
  views_.shrink_to_fit();
  earlier_in_row_.shrink_to_fit();
  rows_.shrink_to_fit();
}

namespace {

// The components of a path one at a time, with no list built: a leading
// "/" is one, runs of separators part them, and "." counts only as the
// first component of a relative path.
class Components {
 public:
  explicit Components(std::string_view p) : p_(p), root_(!p.empty() && p[0] == '/') {}
  // The next component, or false at the end.
  bool next(std::string_view& c) {
    if (root_) {
      root_ = false;
      emitted_ = true;
      c = "/";
      return true;
    }
    // A trailing separator leaves an empty last part, which is skipped; i_ then passes the end.
    while (i_ <= p_.size()) {
      size_t j = p_.find('/', i_);
      if (j == std::string_view::npos) j = p_.size();
      std::string_view part = p_.substr(i_, j - i_);
      i_ = j + 1;
      if (part.empty()) continue;
      // "./a" yields ".", "a", but "a/./b" and "/./a" drop the ".".
      const bool leading = first_ && !emitted_;
      first_ = false;
      if (part == "." && !leading) continue;
      emitted_ = true;
      c = part;
      return true;
    }
    return false;
  }

 private:
  std::string_view p_;
  size_t i_ = 0;
  bool root_;
  bool first_ = true;
  bool emitted_ = false;
};

}  // namespace

// No ".." is folded: "a/../b" and "b" differ, while "a//b/" and "a/b" match.
bool same_path(std::string_view a, std::string_view b) {
  // Checked at every include against each file on the chain above it.
  if (a == b) return true;
  Components x(a), y(b);
  for (;;) {
    std::string_view cx, cy;
    const bool more_x = x.next(cx), more_y = y.next(cy);
    if (more_x != more_y) return false;
    if (!more_x) return true;
    if (cx != cy) return false;
  }
}

}  // namespace vemra_text::origins
