#include "vemra_text/files.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <atomic>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "vemra_text/utf8.hpp"

namespace vemra_text::files {

std::string ReadFailure::text() const {
  if (os_error == 0) return message;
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

ReadFailure too_large() { return ReadFailure{0, "file is 4 GiB or larger"}; }

// Reads `fd` to its end into `out`, which holds room for what is expected
// plus one byte, so that the end shows without a regrowth.
std::optional<ReadFailure> read_to_end(int fd, std::string& out, Bytes bytes) {
  size_t got = 0;
  while (true) {
    if (got == out.size()) {
      // More than expected (a file that grew, a pipe): read on to the end.
      if (out.size() > UINT32_MAX - 1u) return too_large();
      out.resize(out.size() + out.size() / 2 + 4096);
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ReadFailure{errno, {}};
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  if (got > UINT32_MAX - 1u) return too_large();
  if (bytes == Bytes::Utf8 && !utf8::valid(out)) return ReadFailure{0, "stream did not contain valid UTF-8"};
  return std::nullopt;
}

}  // namespace

Read<std::string> read_stdin(Bytes bytes) {
  std::string out(65536, '\0');
  if (std::optional<ReadFailure> why = read_to_end(0, out, bytes)) return *why;
  return out;
}

ReadFailure stray_byte(const text::Text& text, uint32_t offset) {
  const span::LineCol at = text.line_col(offset);
  return ReadFailure{
      0,
      fmt::format("byte 0x{:02X} at line {}, column {} is not UTF-8, and lies outside any comment or string",
                  static_cast<unsigned char>(text.bytes[offset]), at.line, at.col),
      true};
}

Read<std::string> read_text(const std::string& path, Accept accept, Bytes bytes) {
  // Non-blocking open, so a FIFO without a writer cannot hang us before the
  // type check below decides.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return ReadFailure{errno, {}};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return ReadFailure{errno, {}};
  if (S_ISDIR(st.st_mode)) return ReadFailure{EISDIR, {}};
  const bool pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  if (!S_ISREG(st.st_mode) && !(pipe && accept == Accept::FilesAndPipes)) return ReadFailure{0, "not a regular file"};
  // A pipe is read to its end, waiting for its writer; one that nobody
  // writes to reads as empty.
  if (pipe) {
    int flags = ::fcntl(f.fd, F_GETFL);
    if (flags < 0 || ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return ReadFailure{errno, {}};
    st.st_size = 0;
  }
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX - 1u) return too_large();
  std::string out(static_cast<size_t>(st.st_size) + 1, '\0');
  if (std::optional<ReadFailure> why = read_to_end(f.fd, out, bytes)) return *why;
  return out;
}

// ---- Writing a file back -----------------------------------------------------

std::string WriteFailure::text() const {
  if (os_error == 0) return message;
  std::string system = fmt::format("{} (os error {})", std::strerror(os_error), os_error);
  return message.empty() ? system : message + ": " + system;
}

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::string_view SUFFIX = ".vemra-tmp";

// The temporary files that exist, for the signal handler to remove. A slot
// holds the name of one, owned by its Temporary at a fixed address; one slot
// per file being written at once, far more than workers.
constexpr size_t SLOTS = 1024;
std::atomic<const char*> live[SLOTS];
// Threads inside a section a signal must let finish (below); set once a
// handled signal is ending the process.
std::atomic<int> busy{0};
std::atomic<bool> ending{false};

extern "C" void remove_temporaries_and_end(int sig) {
  // Only async-signal-safe calls from here on. Let every section in flight
  // finish (a new one waits for the end), so that no temporary is being
  // made or named while the slots are read, and no file is left written
  // part-way.
  ending.store(true);
  while (busy.load() != 0) {
    struct timespec ms {
      0, 1000000
    };
    ::nanosleep(&ms, nullptr);
  }
  for (std::atomic<const char*>& slot : live)
    if (const char* name = slot.load()) ::unlink(name);
  // End by the same signal, so the parent sees what ended us.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  ::sigaction(sig, &plain, nullptr);
  ::raise(sig);  // delivered once this handler returns
}

void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : SIGNALS) {
      struct sigaction old {};
      // A signal the process ignores (nohup) or handles itself is left so.
      if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction handler {};
      handler.sa_handler = remove_temporaries_and_end;
      sigemptyset(&handler.sa_mask);
      for (int other : SIGNALS) sigaddset(&handler.sa_mask, other);
      handler.sa_flags = SA_RESTART;
      ::sigaction(sig, &handler, nullptr);
    }
  });
}

// A section that SIGINT, SIGTERM and SIGHUP do not cut short: this thread
// holds them off, and a handler running on another thread waits for the
// section to end. Once a signal is ending the process, a new section never
// starts.
class HeldOff {
 public:
  HeldOff() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : SIGNALS) sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    busy.fetch_add(1);
    if (ending.load()) {
      busy.fetch_sub(1);
      for (;;) ::pause();
    }
  }
  ~HeldOff() {
    busy.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  HeldOff(const HeldOff&) = delete;
  HeldOff& operator=(const HeldOff&) = delete;

 private:
  sigset_t old_;
};

int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

struct Temporary::Name {
  std::string name;
  std::atomic<const char*>* slot = nullptr;  // none once renamed, removed or kept
};

std::variant<Temporary, WriteFailure> Temporary::beside(const std::string& target) {
  install_handlers();
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // Room for the added 17 bytes within a folder entry's 255.
  if (base.size() > 200) base.resize(200);
  auto name = std::make_unique<Name>();
  name->name = folder + base + ".XXXXXX" + std::string(SUFFIX);
  int fd = -1, error = 0;
  {
    HeldOff section;
    fd = ::mkostemps(name->name.data(), static_cast<int>(SUFFIX.size()), O_CLOEXEC);
    error = errno;
    if (fd >= 0) {
      for (std::atomic<const char*>& slot : live) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, name->name.c_str())) {
          name->slot = &slot;
          break;
        }
      }
      if (!name->slot) {
        ::close(fd);
        ::unlink(name->name.c_str());
        return WriteFailure{0, "too many files are being written at once"};
      }
    }
  }
  if (fd < 0) return WriteFailure{error, "cannot create a file beside it"};
  return Temporary(fd, std::move(name));
}

Temporary::Temporary(int fd, std::unique_ptr<Name> name) : fd_(fd), path_(std::move(name)) {}

const std::string& Temporary::path() const { return path_->name; }

Temporary::Temporary(Temporary&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

Temporary::~Temporary() { drop(); }

void Temporary::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_ || !path_->slot) return;
  // Removed before it leaves its slot, so that a signal in between cannot
  // leave it behind.
  ::unlink(path_->name.c_str());
  keep();
}

void Temporary::keep() {
  if (!path_ || !path_->slot) return;
  // The name is freed only after a handler can no longer read it.
  HeldOff section;
  path_->slot->store(nullptr);
  path_->slot = nullptr;
}

int Temporary::write(std::string_view text) { return write_all(fd_, text); }

int Temporary::rename_over(const std::string& target) {
  int error = ::close(fd_) != 0 ? errno : 0;
  fd_ = -1;
  if (error == 0 && ::rename(path_->name.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    drop();
    return error;
  }
  keep();  // it is the file now
  return 0;
}

namespace {

// Writes `text` over the file's own bytes, keeping its inode: its hard links
// and its owner. `temp` holds the complete text already.
std::optional<WriteFailure> write_through(const std::string& target, std::string_view text, Temporary& temp) {
  Fd f{::open(target.c_str(), O_WRONLY | O_CLOEXEC)};
  if (f.fd < 0) return WriteFailure{errno, {}};
  // Reserve the space first where the file system can, so a full disk fails
  // here rather than part-way.
  if (!text.empty() && ::fallocate(f.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    return WriteFailure{errno, {}};
  int error = 0;
  {
    HeldOff section;
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::pwrite(f.fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (error == 0 && ::ftruncate(f.fd, static_cast<off_t>(text.size())) != 0) error = errno;
    if (::close(f.fd) != 0 && error == 0) error = errno;
    f.fd = -1;
  }
  if (error == 0) return std::nullopt;
  temp.keep();
  return WriteFailure{error, fmt::format("the file may be written part-way; its formatted text is in {}", temp.path())};
}

}  // namespace

std::optional<WriteFailure> write_back(const std::string& path, std::string_view text) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return WriteFailure{errno, {}};
  if (!S_ISREG(st.st_mode)) return WriteFailure{0, "not a regular file"};
  // Through a symbolic link, the file it points to is the one written.
  std::string target = path;
  if (struct stat lst; ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return WriteFailure{errno, {}};
    target = real;
    std::free(real);
  }
  if ((st.st_mode & 0222) == 0)
    return WriteFailure{0, fmt::format("the file is read-only (mode {:04o}); it is left as it is", st.st_mode & 07777)};
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return WriteFailure{errno, {}};

  bool through = st.st_nlink > 1;
  std::variant<Temporary, WriteFailure> made = [&]() -> std::variant<Temporary, WriteFailure> {
    std::variant<Temporary, WriteFailure> beside = Temporary::beside(target);
    const WriteFailure* why = std::get_if<WriteFailure>(&beside);
    if (!why || (why->os_error != EACCES && why->os_error != EPERM)) return beside;
    // A writable file in a folder that takes no new files is written
    // through, its complete text first kept in the system's temporary
    // folder, so that a write that fails part-way loses nothing.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return beside;
    std::variant<Temporary, WriteFailure> elsewhere =
        Temporary::beside((folder / std::filesystem::path(target).filename()).string());
    if (!std::holds_alternative<Temporary>(elsewhere)) return beside;
    through = true;
    return elsewhere;
  }();
  if (auto* why = std::get_if<WriteFailure>(&made)) return std::move(*why);
  Temporary& temp = std::get<Temporary>(made);
  if (int e = temp.write(text)) return WriteFailure{e, {}};

  if (!through) {
    struct stat made_st;
    if (::fstat(temp.fd(), &made_st) != 0) return WriteFailure{errno, {}};
    if ((made_st.st_uid != st.st_uid || made_st.st_gid != st.st_gid) &&
        ::fchown(temp.fd(), st.st_uid, st.st_gid) != 0) {
      // Not allowed to give a file that owner or group: write through the
      // file, which keeps them.
      if (errno != EPERM && errno != EINVAL) return WriteFailure{errno, {}};
      through = true;
    }
  }
  if (through) return write_through(target, text, temp);
  // After the owner: changing it may clear the set-user-ID bits.
  if (::fchmod(temp.fd(), st.st_mode & 07777) != 0) return WriteFailure{errno, {}};
  if (int e = temp.rename_over(target)) return WriteFailure{e, {}};
  return std::nullopt;
}

Read<std::shared_ptr<const text::Text>> Reader::read_shared(const std::string& path) const {
  Read<std::string> bytes = read(path);
  if (!bytes.ok()) return bytes.error();
  return text::Text::make(std::move(bytes).value());
}

Read<std::string> Disk::read(const std::string& path) const { return read_text(path, Accept::Files, Bytes::Any); }

namespace {

// Whether `clean` gives the path back as it is: no empty, "." or ".."
// component and no trailing separator, the root alone aside. Most paths an
// include search makes are, and are then copied without being rebuilt.
bool is_clean(std::string_view p) {
  if (p.empty() || p == "/") return true;
  size_t i = p[0] == '/' ? 1 : 0;
  for (;;) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    const std::string_view c = p.substr(i, j - i);
    if (c.empty() || c == "." || c == "..") return false;
    if (j == p.size()) return true;
    i = j + 1;
  }
}

}  // namespace

std::string clean(std::string_view path) {
  if (is_clean(path)) return std::string(path);
  std::string out;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out.push_back('/');
    i = 1;
  }
  auto last_is_name = [&out]() {
    if (out.empty() || out == "/") return false;
    size_t slash = out.rfind('/');
    std::string_view last =
        slash == std::string::npos ? std::string_view(out) : std::string_view(out).substr(slash + 1);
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
        if (slash == std::string::npos) out.clear();
        else if (slash == 0) out.resize(1);
        else out.resize(slash);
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
