#include "vemra_fmt/doc.hpp"

#include <fmt/format.h>

#include "vemra_fmt/width.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra_fmt::doc {

namespace {

std::string_view name(Doc::Kind k) {
  static constexpr std::string_view NAMES[] = {
      "Text",       "Space", "Line",   "SoftLine", "HardLine", "BlankLine", "Group",  "Indent",
      "ColumnZero", "Hang",  "Prefer", "Fill",     "Table",    "CellMark",  "Concat", "Verbatim"};
  return NAMES[static_cast<size_t>(k)];
}

}  // namespace

void Doc::release() noexcept {
  if (boxes(kind_)) {
    delete p_.child;
  } else if (kind_ == Kind::Prefer || kind_ == Kind::Concat) {
    delete[] p_.child;
  } else if (kind_ == Kind::Fill) {
    if (--p_.fill->refs == 0) delete p_.fill;
  } else if (kind_ == Kind::Verbatim) {
    delete p_.verbatim;
  }
  forget();
}

Doc Doc::copy() const {
  Doc d(kind_);
  d.strict_ = strict_;
  d.len_ = len_;
  d.width_ = width_;
  d.p_ = p_;
  if (boxes(kind_)) {
    d.p_.child = new Doc(p_.child->copy());
  } else if (kind_ == Kind::Prefer || kind_ == Kind::Concat) {
    d.p_.child = len_ ? new Doc[len_] : nullptr;
    for (uint32_t i = 0; i < len_; ++i) d.p_.child[i] = p_.child[i].copy();
  } else if (kind_ == Kind::Fill) {
    ++p_.fill->refs;
  } else if (kind_ == Kind::Verbatim) {
    d.p_.verbatim = new Verbatim(*p_.verbatim);
  }
  return d;
}

Doc Doc::text(std::string_view s) {
  if (s.find('\n') != std::string_view::npos)
    vemra_text::fatal::internal_error("a Text document holds a line feed");
  Doc d(Kind::Text);
  d.p_.chars = s.data();
  d.len_ = static_cast<uint32_t>(s.size());
  d.width_ = static_cast<uint32_t>(width::chars(s));
  return d;
}

Doc Doc::token(std::string_view s) {
  size_t lf = s.find('\n');
  if (lf == std::string_view::npos) {
    Doc d(Kind::Text);
    d.p_.chars = s.data();
    d.len_ = static_cast<uint32_t>(s.size());
    d.width_ = static_cast<uint32_t>(width::chars(s));
    return d;
  }
  Verbatim v;
  v.first = std::string(s.substr(0, lf));
  while (lf != std::string_view::npos) {
    s.remove_prefix(lf + 1);
    lf = s.find('\n');
    v.lines.push_back(VerbatimLine::raw(std::string(s.substr(0, lf))));
  }
  return verbatim(std::move(v));
}

Doc Doc::boxed(Kind k, Doc d) {
  Doc out(k);
  out.p_.child = new Doc(std::move(d));
  return out;
}

Doc Doc::prefer(Doc first, Doc second) {
  Doc out(Kind::Prefer);
  out.len_ = 2;
  out.p_.child = new Doc[2];
  out.p_.child[0] = std::move(first);
  out.p_.child[1] = std::move(second);
  return out;
}

Doc Doc::fill(std::vector<Doc> elements) {
  Doc out(Kind::Fill);
  out.p_.fill = new FillList{std::move(elements)};
  return out;
}

Doc Doc::table(Doc d, bool strict) {
  Doc out = boxed(Kind::Table, std::move(d));
  out.strict_ = strict;
  return out;
}

Doc Doc::cell_mark(uint64_t column) {
  Doc out(Kind::CellMark);
  out.p_.column = column;
  return out;
}

Doc Doc::concat(std::vector<Doc> docs) {
  Doc out(Kind::Concat);
  if (docs.empty()) return out;
  out.p_.child = new Doc[docs.size()];
  out.len_ = static_cast<uint32_t>(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) out.p_.child[i] = std::move(docs[i]);
  return out;
}

Doc Doc::join(std::vector<Doc> docs) {
  size_t kept = 0;
  for (Doc& d : docs)
    if (!d.empty()) docs[kept++] = std::move(d);
  if (kept == 1) return std::move(docs[0]);
  docs.resize(kept);
  return concat(std::move(docs));
}

Doc Doc::verbatim(Verbatim v) {
  Doc out(Kind::Verbatim);
  out.p_.verbatim = new Verbatim(std::move(v));
  return out;
}

void Doc::wrong(std::string_view asked) const {
  vemra_text::fatal::internal_error(
      fmt::format("the {} of a {} document was asked for", asked, name(kind_)));
}

std::string_view Doc::text() const {
  if (kind_ != Kind::Text) wrong("text");
  return {p_.chars, len_};
}

uint64_t Doc::width() const {
  if (kind_ != Kind::Text) wrong("width");
  return width_;
}

const Doc& Doc::child() const {
  if (!boxes(kind_)) wrong("child");
  return *p_.child;
}

const Doc& Doc::first() const {
  if (kind_ != Kind::Prefer) wrong("first alternative");
  return p_.child[0];
}

const Doc& Doc::second() const {
  if (kind_ != Kind::Prefer) wrong("second alternative");
  return p_.child[1];
}

std::span<const Doc> Doc::elements() const {
  if (kind_ != Kind::Fill && kind_ != Kind::Concat) wrong("elements");
  return items();
}

bool Doc::strict() const {
  if (kind_ != Kind::Table) wrong("strict flag");
  return strict_;
}

uint64_t Doc::column() const {
  if (kind_ != Kind::CellMark) wrong("column");
  return p_.column;
}

const Verbatim& Doc::verbatim() const {
  if (kind_ != Kind::Verbatim) wrong("block");
  return *p_.verbatim;
}

}  // namespace vemra_fmt::doc
