#include "vemra_text/files.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "vemra_text/utf8.hpp"

namespace vemra_text::files {

std::string ReadFailure::text() const {
  if (os_error == 0) return std::string(message);
  return fmt::format("{} (os error {})", std::strerror(os_error), os_error);
}

bool ReadFailure::missing() const { return os_error == ENOENT || os_error == ENOTDIR; }

namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Read<std::string> read_text(const std::string& path, Accept accept) {
  constexpr ReadFailure TOO_LARGE{0, "file is 4 GiB or larger"};
  // Non-blocking open, so a FIFO without a writer cannot hang us before the
  // type check below decides.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return ReadFailure{errno, {}};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return ReadFailure{errno, {}};
  if (S_ISDIR(st.st_mode)) return ReadFailure{EISDIR, {}};
  const bool pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(pipe && accept == Accept::FilesAndPipes))
    return ReadFailure{0, "not a regular file"};
  // A pipe is read to its end, waiting for its writer; one that nobody
  // writes to reads as empty.
  if (pipe) {
    int flags = ::fcntl(f.fd, F_GETFL);
    if (flags < 0 || ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return ReadFailure{errno, {}};
    st.st_size = 0;
  }
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX - 1u) return TOO_LARGE;
  // One byte more than fstat says, so end of file shows without a regrowth.
  std::string out(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t got = 0;
  while (true) {
    if (got == out.size()) {
      // The file may have grown since fstat; read on until end of file.
      if (out.size() > UINT32_MAX - 1u) return TOO_LARGE;
      out.resize(out.size() + out.size() / 2 + 4096);
    }
    ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadFailure{errno, {}};
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  if (got > UINT32_MAX - 1u) return TOO_LARGE;
  if (!utf8::valid(out)) return ReadFailure{0, "stream did not contain valid UTF-8"};
  return out;
}

Read<std::shared_ptr<const text::Text>> Reader::read_shared(const std::string& path) const {
  Read<std::string> bytes = read(path);
  if (!bytes.ok()) return bytes.error();
  return text::Text::make(std::move(bytes).value());
}

Read<std::string> Disk::read(const std::string& path) const { return read_text(path); }

std::string clean(std::string_view path) {
  std::string out;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back('/');
    i = 1;
  }
  auto last_is_name = [&out]() {
    if (out.empty() || out == "/") return false;
    size_t slash = out.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(out)
                                                       : std::string_view(out).substr(slash + 1);
    return last != "..";
  };
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view comp = path.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (last_is_name()) {
        size_t slash = out.rfind('/');
        if (slash == std::string::npos)
          out.clear();
        else if (slash == 0)
          out.resize(1);
        else
          out.resize(slash);
        continue;
      }
      if (out == "/") continue;
    }
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(comp);
  }
  return out;
}

}  // namespace vemra_text::files
