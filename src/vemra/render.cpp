#include "vemra/render.hpp"

#include <unistd.h>
#include <utf8proc.h>

#include <fmt/format.h>

#include "vemra/utf8.hpp"
#include "vemra_diag/report.hpp"

namespace vemra::render {

cli::DiagnosticFormat FORMAT = cli::DiagnosticFormat::Pretty;

namespace {

constexpr size_t ELIDE_BYTES = 60;

// Not printable (Rust's rule: the control, format, surrogate, private-use,
// unassigned and separator categories, the plain space excepted) or a
// grapheme extender.
bool escaped(char32_t c) {
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
  switch (p->category) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
      return true;
    default:
      return p->boundclass == UTF8PROC_BOUNDCLASS_EXTEND;
  }
}

}  // namespace

void elide_into(std::string& out, std::string_view text) {
  bool cut = false;
  if (text.size() > ELIDE_BYTES) {
    size_t end = ELIDE_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
    cut = true;
  }
  out += '"';
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (b == '"' || b == '\\') out += '\\';
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t len = 1;
    char32_t c = utf8::decode(text, i, len);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (escaped(c)) fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<uint32_t>(c));
        else out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  if (cut) out += "...";
}

std::string elide(std::string_view text) {
  std::string out;
  elide_into(out, text);
  return out;
}

vemra_diag::terminal::Style style() {
  static const vemra_diag::terminal::Style s = [] {
    bool tty = ::isatty(2) == 1;
    return vemra_diag::terminal::Style{tty, tty};
  }();
  return s;
}

bool colour() {
  static const bool c = ::isatty(1) == 1;
  return c;
}

error::Result<uint64_t> diagnostics(io::Writer out, const vemra_text::origins::Origins& origins,
                                    const std::vector<vemra_text::diagnostic::Diagnostic>& list) {
  if (list.empty()) return uint64_t{0};
  std::string text;
  auto form = FORMAT == cli::DiagnosticFormat::Short ? vemra_diag::report::Format::Short
                                                     : vemra_diag::report::Format::Pretty;
  size_t errors = vemra_diag::report::write(text, origins, list, form, style());
  error::Status s = out.write(text);
  if (!s.ok()) return std::move(s.error());
  return static_cast<uint64_t>(errors);
}

}  // namespace vemra::render
