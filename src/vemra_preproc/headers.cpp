#include "vemra_preproc/headers.hpp"

#include <stdlib.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "vemra_preproc/session.hpp"
#include "vemra_syntax/lexer.hpp"

namespace vemra_preproc::headers {

namespace {

// The path with symbolic links, "." and ".." resolved, when it names
// something that exists.
std::optional<std::string> canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

bool settled(const vemra_text::files::ReadFailure& why) {
  switch (why.os_error) {
    case 0:  // a reason of our own: not a regular file, too large, a byte refused
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case EACCES:
    case ELOOP:
    case ENAMETOOLONG: return true;
    default: return false;
  }
}

}  // namespace

Header::~Header() {
  for (const Replay* r = replays_.load(std::memory_order_acquire); r;) {
    const Replay* next = r->next;
    delete r;
    r = next;
  }
}

void Header::keep(std::unique_ptr<Replay> r) const {
  const Replay* head = replays_.load(std::memory_order_acquire);
  for (;;) {
    int n = 0;
    for (const Replay* p = head; p; p = p->next) ++n;
    if (n >= MAX_REPLAYS) return;
    r->next = head;
    if (replays_.compare_exchange_weak(head, r.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
      r.release();
      return;
    }
  }
}

Read<std::shared_ptr<const Header>> Headers::load(const Reader& from, const std::string& path) const {
  {
    std::shared_lock lock(m_);
    if (auto it = spelled_.find(path); it != spelled_.end()) return it->second;
  }
  // Outside the lock: two workers may read and lex the same new header at
  // once; the first to store it wins and the other's copy is dropped.
  std::optional<std::string> real = canonical(path);
  std::shared_ptr<const Header> found;
  if (real) {
    std::shared_lock lock(m_);
    if (auto it = canonical_.find(*real); it != canonical_.end()) found = it->second;
  }
  std::optional<Entry> entry;
  if (found) {
    entry.emplace(std::move(found));
  } else {
    Read<std::string> text = from.read(path);
    if (text.ok()) {
      auto h = std::make_shared<Header>();
      h->text = vemra_text::text::Text::make(std::move(text).value());
      h->tokens = std::make_shared<const tokens::TokenList>(vemra_syntax::lexer::Lexer(h->text->bytes).tokenize());
      if (auto why = session::refused(*h->text, *h->tokens)) entry.emplace(std::move(*why));
      else entry.emplace(std::shared_ptr<const Header>(std::move(h)));
    } else {
      entry.emplace(text.error());
    }
  }
  // A failure is remembered when it says what the file is (not there, not
  // text); one that may pass (out of descriptors or memory) is not.
  if (!entry->ok() && !settled(entry->error())) return std::move(*entry);
  std::unique_lock lock(m_);
  if (real && entry->ok()) entry.emplace(canonical_.try_emplace(*real, entry->value()).first->second);
  return spelled_.try_emplace(path, std::move(*entry)).first->second;
}

Read<std::string> Through::read(const std::string& path) const {
  Read<std::shared_ptr<const Header>> h = headers_.load(from_, path);
  if (!h.ok()) return h.error();
  last_ = h.value();
  return last_->text->bytes;
}

Read<std::shared_ptr<const vemra_text::text::Text>> Through::read_shared(const std::string& path) const {
  Read<std::shared_ptr<const Header>> h = headers_.load(from_, path);
  if (!h.ok()) return h.error();
  last_ = h.value();
  return last_->text;
}

}  // namespace vemra_preproc::headers
