// The entry point: answers the completion layer's two hidden requests,
// parses the command line, runs one command and turns its result into the
// exit status.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <mimalloc.h>

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"
#include "vemra/cmd/check.hpp"
#include "vemra/cmd/completion.hpp"
#include "vemra/cmd/files.hpp"
#include "vemra/cmd/fmt.hpp"
#include "vemra/cmd/lex.hpp"
#include "vemra/cmd/lint.hpp"
#include "vemra/cmd/parse.hpp"
#include "vemra/cmd/pickle.hpp"
#include "vemra/cmd/preprocess.hpp"
#include "vemra/complete.hpp"
#include "vemra/io.hpp"
#include "vemra/render.hpp"
#include "vemra_pipeline/blocks.hpp"
#include "vemra_pipeline/pool.hpp"
#include "vemra_text/fatal.hpp"

namespace vemra {

namespace {

// The main thread's work runs on a thread of its own with the workers' deep
// stack, so a pass on one thread can walk the trees a pool worker can.
constexpr size_t MAIN_STACK = vemra_pipeline::pool::WORKER_STACK;

error::Status dispatch(const cli::Commands& command, cmd::Ctx ctx) {
  struct Run {
    cmd::Ctx ctx;
    error::Status operator()(const cmd::lex::Lex& c) const { return cmd::lex::run(c, ctx); }
    error::Status operator()(const cmd::preprocess::Preprocess& c) const { return cmd::preprocess::run(c, ctx); }
    error::Status operator()(const cmd::parse::Parse& c) const { return cmd::parse::run(c, ctx); }
    error::Status operator()(const cmd::fmt::Fmt& c) const { return cmd::fmt::run(c, ctx); }
    error::Status operator()(const cmd::lint::Lint& c) const { return cmd::lint::run(c, ctx); }
    error::Status operator()(const cmd::check::Check& c) const { return cmd::check::run(c, ctx); }
    error::Status operator()(const cmd::files::Files& c) const { return cmd::files::run(c, ctx); }
    error::Status operator()(const cmd::pickle::Pickle& c) const { return cmd::pickle::run(c, ctx); }
    error::Status operator()(const cmd::completion::Completion& c) const { return cmd::completion::run(c, ctx); }
  };
  return std::visit(Run{ctx}, command);
}

// The exit status of a finished run: 0 on success or a closed pipe, else 1,
// after the error's line unless it is silent.
int status_of(const error::Status& result) {
  if (result.ok()) return 0;
  const error::Error& e = result.error();
  if (e.is<error::Error::Silent>()) return 1;
  if (e.is<error::Error::Io>() && e.as<error::Error::Io>().error.broken_pipe()) return 0;
  (void)io::write_stderr(fmt::format("vemra: {}\n", e));
  return 1;
}

}  // namespace

int main(const std::vector<std::string>& argv) {
  std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());

  if (!args.empty() && (args[0] == complete::REQUEST || args[0] == complete::DESCRIBE)) {
    std::string out = args[0] == complete::REQUEST
                          ? complete::candidates(std::vector<std::string>(args.begin() + 1, args.end()))
                          : complete::describe();
    return status_of(io::write_fd(1, out));
  }

  const cli::Environment env = cli::Environment::process();
  cli::Parsed parsed = cli::parse(args, env);
  if (auto* h = std::get_if<cli::HelpPage>(&parsed)) return status_of(io::write_fd(1, h->text));
  if (auto* v = std::get_if<cli::VersionLine>(&parsed)) return status_of(io::write_fd(1, v->text));
  if (auto* e = std::get_if<cli::CliError>(&parsed)) {
    (void)io::write_stderr(e->text);
    return 2;
  }
  const cli::Vemra& vemra = std::get<cli::Vemra>(parsed);

  render::FORMAT = vemra.run.diagnostics;
  render::STYLE = {env.terminal.stderr_colour, env.terminal.stderr_unicode};
  io::Stdout out(1);
  error::Status result = dispatch(vemra.command, cmd::Ctx{out, vemra.run});
  error::Status flushed = out.flush();
  if (result.ok() && !flushed.ok()) result = std::move(flushed);
  return status_of(result);
}

}  // namespace vemra

namespace {

constexpr size_t RESERVED_REGION = size_t{1} << 30;

// Memory that cannot be had ends the run as a failure with one line, on
// whichever thread asked: left alone, mimalloc aborts (it cannot see the
// new-handler from inside its own library) and an allocation by the standard
// library throws where nothing catches it, without a word either way.
// Nothing here allocates; what standard output still holds is dropped.
[[noreturn]] void out_of_memory() {
  constexpr std::string_view line = "vemra: out of memory\n";
  for (std::string_view rest = line; !rest.empty();) {
    ssize_t n = ::write(2, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  std::_Exit(1);
}

// Whether a thread failed to start (`error`, from pthread_create) because
// its stack could not be mapped, as under a tight address-space limit, and
// not because of a limit on threads, which fails the same way.
bool no_room_for_stack(int error) {
  if (error != EAGAIN && error != ENOMEM) return false;
  void* probe = ::mmap(nullptr, vemra::MAIN_STACK, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return true;
  ::munmap(probe, vemra::MAIN_STACK);
  return false;
}

// mimalloc's other errors (a bad pointer freed, say) are let pass, as it
// does by default.
void allocator_error(int number, void*) {
  if (number == ENOMEM) out_of_memory();
}

// The allocator's region held for the run (see main).
void* ALLOCATOR_REGION = nullptr;
size_t ALLOCATOR_REGION_BYTES = 0;

// The bytes of the allocator's region that hold nothing: pages never
// touched, or handed back since.
size_t region_unused() {
  constexpr size_t PAGE = vemra_pipeline::blocks::PAGE;
  std::vector<unsigned char> resident(ALLOCATOR_REGION_BYTES / PAGE);
  if (::mincore(ALLOCATOR_REGION, resident.size() * PAGE, resident.data()) != 0) return 0;
  size_t unused = 0;
  for (unsigned char r : resident) unused += (r & 1) == 0;
  return unused * PAGE;
}

// From here on the allocator's region faults in pages of 2 MiB where the
// system offers them; what was already touched stays as it is.
void large_pages() {
  if (ALLOCATOR_REGION != nullptr) (void)::madvise(ALLOCATOR_REGION, ALLOCATOR_REGION_BYTES, MADV_HUGEPAGE);
}

#if !defined(__SANITIZE_ADDRESS__)
// Address space for the large blocks of the whole run; pages are used only
// as blocks need them.
constexpr size_t REGION = size_t{16} << 30;

constinit vemra_pipeline::blocks::Region LARGE_REGION;
constinit vemra_pipeline::blocks::Recent LARGE_BLOCKS(LARGE_REGION);

void* allocate(size_t bytes) {
  if (bytes >= vemra_pipeline::blocks::LARGE)
    if (void* p = LARGE_BLOCKS.take(bytes)) return p;
  return mi_new(bytes);
}

void* allocate_nothrow(size_t bytes) noexcept {
  if (bytes >= vemra_pipeline::blocks::LARGE)
    if (void* p = LARGE_BLOCKS.take(bytes)) return p;
  return mi_new_nothrow(bytes);
}

void release(void* p) noexcept {
  if (LARGE_BLOCKS.holds(p)) LARGE_BLOCKS.give(p);
  else mi_free(p);
}

void discard(std::byte* start, size_t bytes) { (void)::madvise(start, bytes, MADV_DONTNEED); }

// The large blocks' pages, held for the run without being committed; where
// the system will not give them, every block comes from mimalloc.
void attach_region() {
  constexpr size_t LARGE_PAGE = size_t{2} << 20;
  void* mapped =
      ::mmap(nullptr, REGION + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return;
  auto* base = reinterpret_cast<std::byte*>((reinterpret_cast<uintptr_t>(mapped) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1));
  // Large blocks are written whole: in pages of 2 MiB, where the system
  // offers them, a file's lists take a few faults instead of thousands.
  (void)::madvise(base, REGION, MADV_HUGEPAGE);
  LARGE_REGION.attach(base, REGION, discard, LARGE_PAGE / vemra_pipeline::blocks::PAGE);
  vemra_pipeline::blocks::install(&LARGE_BLOCKS);
}
#endif

}  // namespace

// Every C++ allocation of the program goes to mimalloc, but large blocks,
// which come from one region shared by the threads (vemra_pipeline/blocks.hpp). A
// sanitizer build keeps its own.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return allocate_nothrow(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return allocate_nothrow(bytes); }
void* operator new(size_t bytes, std::align_val_t al) { return mi_new_aligned(bytes, static_cast<size_t>(al)); }
void* operator new[](size_t bytes, std::align_val_t al) { return mi_new_aligned(bytes, static_cast<size_t>(al)); }
void* operator new(size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return mi_new_aligned_nothrow(bytes, static_cast<size_t>(al));
}
void* operator new[](size_t bytes, std::align_val_t al, const std::nothrow_t&) noexcept {
  return mi_new_aligned_nothrow(bytes, static_cast<size_t>(al));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { mi_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { mi_free(p); }
#endif

int main(int argc, char** argv) {
  // Where the region of large blocks cannot be had, the largest lists of
  // one file (the pieces and events of a file of a million expanded tokens)
  // come from mimalloc, and are too large for its segments: each gets one
  // of its own, which goes back to the system when freed and is faulted in
  // afresh for the next such file. Taken from one region of mimalloc's held
  // for the run instead, they are used again. Only address space is taken
  // up front; where the system will not give it, memory comes as before,
  // so a failure here is no error (and comes before the error handler).
  if (mi_arena_id_t arena; mi_reserve_os_memory_ex(RESERVED_REGION, true, false, false, &arena) == 0) {
    ALLOCATOR_REGION = mi_arena_area(arena, &ALLOCATOR_REGION_BYTES);
    vemra_pipeline::blocks::on_keep(large_pages);
    vemra_pipeline::pool::unused_reserve = region_unused;
  }
  std::set_new_handler(out_of_memory);
  mi_register_error(allocator_error, nullptr);
  // A write to a closed pipe must fail with EPIPE, not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  // What a worker frees after one file (token lists, event lists, trees) is
  // what it allocates again for the next: keep freed memory committed a
  // while rather than handing it back and faulting it in afresh.
  mi_option_set(mi_option_decommit_delay, 1000);
#if !defined(__SANITIZE_ADDRESS__)
  attach_region();
#endif

  struct Call {
    std::vector<std::string> argv;
    int status = 0;
  } call{std::vector<std::string>(argv, argv + argc)};

  pthread_attr_t attr;
  pthread_t thread;
  int failed = pthread_attr_init(&attr);
  if (failed == 0) failed = pthread_attr_setstacksize(&attr, vemra::MAIN_STACK);
  if (failed == 0)
    failed = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
          auto* c = static_cast<Call*>(p);
          c->status = vemra::main(c->argv);
          return nullptr;
        },
        &call);
  if (failed != 0) {
    if (no_room_for_stack(failed)) out_of_memory();
    vemra_text::fatal::internal_error("could not start the main thread");
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return call.status;
}
