// Mutation fuzzing of the built `vemra`: takes seed files, mutates them
// (bytes, hostile fragments, splices, repeats, macro bombs) and runs each
// result through a rotation of commands, several at once. A run that ends by
// a signal, with a status other than 0 or 1, with a sanitizer report or an
// internal error, that outlives the time bound or peaks above the memory
// bound is kept under OUT/finds with the command that showed it.
//
// Usage: vemra_mutate VEMRA SEEDS OUT [SECONDS [JOBS [SEED]]]
//   VEMRA    the executable under test (best a sanitizer build)
//   SEEDS    a file naming one seed file per line
//   OUT      a directory for the work files and the finds
//   SECONDS  how long to run (default 60); JOBS runs at once (default 4)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TIME_BOUND = 30.0;        // seconds, sanitizer build
constexpr long MEMORY_BOUND_KB = 1 << 20;  // 1 GiB peak resident
constexpr size_t WINDOW = 16 << 10;        // the most of a seed one input takes

const std::vector<std::vector<std::string>> COMMANDS = {
    {"lex", "in.sv"},
    {"pp", "in.sv"},
    {"--diagnostics", "short", "pp", "in.sv"},
    {"pp", "--emit", "origins", "in.sv"},
    {"parse", "in.sv"},
    {"parse", "--expand", "in.sv"},
    {"fmt", "--check", "in.sv"},
    {"lint", "in.sv"},
    {"check", "in.sv"},
    {"pickle", "in.sv"},
    {"files", "in.sv"},
};

const std::vector<std::string> FRAGMENTS = {
    "`define ",
    "`define M(a, b=1) a``b ",
    "`undef ",
    "`undefineall\n",
    "`ifdef A\n",
    "`ifndef A\n",
    "`elsif B\n",
    "`else\n",
    "`endif\n",
    "`include \"h0.svh\"\n",
    "`include \"h1.svh\"\n",
    "`include <x.svh>\n",
    "`include `M\n",
    "`line 1 \"x.sv\" 0\n",
    "`pragma protect begin_protected\n",
    "`pragma protect end_protected\n",
    "`__FILE__",
    "`__LINE__",
    "`M(",
    "`M",
    "``",
    "`\"",
    "`\\`\"",
    "\\\n",
    "\n",
    "\r\n",
    "(",
    ")",
    ",",
    "[",
    "]",
    "{",
    "}",
    "#(",
    ";",
    "begin ",
    "end ",
    "module m;",
    "endmodule\n",
    "class c;",
    "endclass\n",
    "function f;",
    "endfunction\n",
    "/*",
    "*/",
    "//",
    "\"",
    "'",
    "'{",
    "1'b",
    "32'hx_z?",
    "$display(",
    "\\esc ",
    "@(*)",
    std::string(1, '\0'),
    "\x1b[31m",
    "\xff",
    "\xc3",
    "\xe4\xb8\xad",
    "\t",
    "    ",
    "::",
    "->",
    "##[0:$]",
    "interface i;",
    "endinterface\n",
    "generate ",
    "endgenerate\n",
    "always_ff @(posedge c) ",
    "assign a = ",
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class Mutator {
 public:
  Mutator(std::vector<std::string> seeds, uint64_t seed) : seeds_(std::move(seeds)), rng_(seed) {}

  std::string next() {
    if (pick(40) == 0) return bomb();
    std::string s = window(seeds_[pick(seeds_.size())]);
    for (size_t n = 1 + pick(8); n > 0; --n) mutate(s);
    return s;
  }

 private:
  size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  std::string window(const std::string& s) {
    if (s.size() <= WINDOW) return s;
    return s.substr(pick(s.size() - WINDOW), WINDOW);
  }

  void mutate(std::string& s) {
    const size_t at = pick(s.size() + 1);
    const size_t len = std::min(s.size() - at, 1 + pick(64));
    switch (pick(9)) {
      case 0:  // flip a byte
        if (at < s.size()) s[at] = static_cast<char>(s[at] ^ (1 << pick(8)));
        break;
      case 1:  // a random byte
        s.insert(at, 1, static_cast<char>(pick(256)));
        break;
      case 2:  // drop a range
        s.erase(at, len);
        break;
      case 3:  // repeat a range
        if (len > 0) {
          std::string piece = s.substr(at, len);
          std::string rep;
          for (size_t k = 1 + pick(pick(2) ? 4 : 200); k > 0; --k) rep += piece;
          s.insert(at, rep);
        }
        break;
      case 4:
      case 5:  // a hostile fragment
        s.insert(at, FRAGMENTS[pick(FRAGMENTS.size())]);
        break;
      case 6: {  // a piece of another seed
        const std::string other = window(seeds_[pick(seeds_.size())]);
        const size_t from = pick(other.size());
        s.insert(at, other.substr(from, 1 + pick(512)));
        break;
      }
      case 7:  // cut the end
        s.resize(at);
        break;
      case 8:  // join lines: a long line of what was there
        for (size_t i = at; i < std::min(s.size(), at + 4096); ++i)
          if (s[i] == '\n' && pick(2)) s[i] = ' ';
        break;
    }
  }

  // Macros that use the one before them several times, pasting or not.
  std::string bomb() {
    const size_t levels = 2 + pick(30), fan = 2 + pick(9);
    const bool paste = pick(2);
    std::string s = paste ? "`define X0(a) a``a\n" : "`define X0(a) aaaaaaaaaaaaaaaa_a\n";
    for (size_t n = 1; n <= levels; ++n) {
      s += "`define X" + std::to_string(n) + "(a) ";
      for (size_t k = 0; k < fan; ++k) s += "`X" + std::to_string(n - 1) + "(a) ";
      s += "\n";
    }
    s += "module m; `X" + std::to_string(levels) + "(z) endmodule\n";
    for (size_t n = pick(3); n > 0; --n) mutate(s);
    return s;
  }

  std::vector<std::string> seeds_;
  std::mt19937_64 rng_;
};

struct Slot {
  fs::path dir;
  pid_t pid = 0;
  size_t command = 0;
  Clock::time_point start;
  bool killed = false;
};

struct Figures {
  uint64_t runs = 0, signals = 0, statuses = 0, sanitizer = 0, internal = 0, timeouts = 0, memory = 0;
  long peak_kb = 0;
  std::string peak_at;
  double slowest = 0;
  std::string slowest_at;
  std::map<int, uint64_t> by_status;
};

std::string show(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vemra_mutate VEMRA SEEDS OUT [SECONDS [JOBS [SEED]]]\n");
    return 2;
  }
  const std::string vemra = fs::absolute(argv[1]);
  const fs::path out = fs::absolute(argv[3]);
  const double seconds = argc > 4 ? std::stod(argv[4]) : 60;
  const size_t jobs = argc > 5 ? std::stoul(argv[5]) : 4;
  const uint64_t seed = argc > 6 ? std::stoull(argv[6]) : 1;

  std::vector<std::string> seeds;
  std::ifstream list(argv[2]);
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) seeds.push_back(read_file(line));
  if (seeds.empty()) {
    std::fprintf(stderr, "vemra_mutate: no seeds in %s\n", argv[2]);
    return 2;
  }
  fs::create_directories(out / "finds");
  Mutator mutator(std::move(seeds), seed);
  std::vector<Slot> slots(jobs);
  for (size_t i = 0; i < jobs; ++i) {
    slots[i].dir = out / ("slot" + std::to_string(i));
    fs::create_directories(slots[i].dir);
  }

  Figures fig;
  uint64_t started = 0;
  const Clock::time_point begin = Clock::now();
  auto keep = [&](Slot& s, const std::string& why) {
    const fs::path to = out / "finds" / (std::to_string(fig.runs) + "-" + why);
    fs::create_directories(to);
    for (const char* f : {"in.sv", "h0.svh", "h1.svh", "err"})
      if (fs::exists(s.dir / f)) fs::copy_file(s.dir / f, to / f, fs::copy_options::overwrite_existing);
    write_file(to / "command", show(COMMANDS[s.command]) + "\n");
  };
  auto launch = [&](Slot& s) {
    write_file(s.dir / "in.sv", mutator.next());
    for (const char* h : {"h0.svh", "h1.svh"}) write_file(s.dir / h, mutator.next());
    s.command = started++ % COMMANDS.size();
    s.start = Clock::now();
    s.killed = false;
    s.pid = ::fork();
    if (s.pid == 0) {
      if (::chdir(s.dir.c_str()) != 0) ::_exit(126);
      int null = ::open("/dev/null", O_RDWR);
      int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      rlimit big{256 << 20, 256 << 20};  // the most standard error may take
      ::setrlimit(RLIMIT_FSIZE, &big);
      std::vector<std::string> args = {vemra};
      for (const std::string& a : COMMANDS[s.command]) args.push_back(a);
      std::vector<char*> av;
      for (std::string& a : args) av.push_back(a.data());
      av.push_back(nullptr);
      ::execv(vemra.c_str(), av.data());
      ::_exit(127);
    }
  };
  auto finish = [&](Slot& s, int status, const rusage& ru) {
    ++fig.runs;
    const double took = std::chrono::duration<double>(Clock::now() - s.start).count();
    const std::string what = show(COMMANDS[s.command]);
    // The costliest inputs so far are kept too, to look at.
    auto keep_as = [&](const char* name) {
      fs::copy_file(s.dir / "in.sv", out / name, fs::copy_options::overwrite_existing);
      write_file(out / (std::string(name) + ".command"), what + "\n");
    };
    if (ru.ru_maxrss > fig.peak_kb) fig.peak_kb = ru.ru_maxrss, fig.peak_at = what, keep_as("peak.sv");
    if (took > fig.slowest) fig.slowest = took, fig.slowest_at = what, keep_as("slowest.sv");
    const std::string err = read_file(s.dir / "err");
    if (s.killed) {
      ++fig.timeouts;
      keep(s, "timeout");
    } else if (WIFSIGNALED(status)) {
      ++fig.signals;
      keep(s, "signal" + std::to_string(WTERMSIG(status)));
    } else {
      const int code = WEXITSTATUS(status);
      ++fig.by_status[code];
      if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos) {
        ++fig.sanitizer;
        keep(s, "sanitizer");
      } else if (err.find("internal error") != std::string::npos || err.find("formatter bug") != std::string::npos) {
        ++fig.internal;
        keep(s, "internal");
      } else if (code != 0 && code != 1) {
        ++fig.statuses;
        keep(s, "status" + std::to_string(code));
      }
    }
    if (ru.ru_maxrss > MEMORY_BOUND_KB) {
      ++fig.memory;
      keep(s, "memory");
    }
  };

  auto report = [&] {
    const double el = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf(
        "%.0f s: %llu runs, %llu signals, %llu odd statuses, %llu sanitizer reports, %llu internal errors, "
        "%llu timeouts (>%.0f s), %llu over %ld MB; peak %ld MB (%s), slowest %.2f s (%s); statuses:",
        el, (unsigned long long)fig.runs, (unsigned long long)fig.signals, (unsigned long long)fig.statuses,
        (unsigned long long)fig.sanitizer, (unsigned long long)fig.internal, (unsigned long long)fig.timeouts,
        TIME_BOUND, (unsigned long long)fig.memory, MEMORY_BOUND_KB >> 10, fig.peak_kb >> 10, fig.peak_at.c_str(),
        fig.slowest, fig.slowest_at.c_str());
    for (auto [code, n] : fig.by_status) std::printf(" %d:%llu", code, (unsigned long long)n);
    std::printf("\n");
    std::fflush(stdout);
  };

  for (Slot& s : slots) launch(s);
  Clock::time_point last_report = begin;
  size_t running = slots.size();
  while (running > 0) {
    const bool more = std::chrono::duration<double>(Clock::now() - begin).count() < seconds;
    bool any = false;
    for (Slot& s : slots) {
      if (s.pid == 0) continue;
      int status = 0;
      rusage ru{};
      pid_t got = ::wait4(s.pid, &status, WNOHANG, &ru);
      if (got == s.pid) {
        any = true;
        s.pid = 0;
        finish(s, status, ru);
        if (more) launch(s);
        else --running;
      } else if (!s.killed && std::chrono::duration<double>(Clock::now() - s.start).count() > TIME_BOUND) {
        s.killed = true;
        ::kill(s.pid, SIGKILL);
      }
    }
    if (!any) ::usleep(2000);
    if (Clock::now() - last_report > std::chrono::seconds(60)) {
      report();
      last_report = Clock::now();
    }
  }
  report();
  return fig.signals + fig.statuses + fig.sanitizer + fig.internal + fig.timeouts + fig.memory == 0 ? 0 : 1;
}
