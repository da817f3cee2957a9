// Running the built executable in a child process for the end-to-end tests:
// both output streams (read together, so neither pipe fills up and stalls
// the child) and the exit status; they run in a vemra_test::Folder.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/folder.hpp"

namespace vemra_test {

struct Ran {
  std::string out, err;
  int status = -1;         // the exit status, or 128 + the signal that ended it
  double cpu_seconds = 0;  // the child's processor time, user and system
  long peak_kb = 0;        // the child's peak resident memory
};

// Runs argv in `dir` with exactly `env` as its environment, standard input
// empty; collects both output streams and the exit status. With
// `cpu_limit` seconds, the child is ended (SIGXCPU) once it has used that much
// processor time, so a run that would never end fails instead of hanging.
inline Ran run(const std::filesystem::path& dir, const std::vector<std::string>& argv,
               const std::vector<std::string>& env, unsigned cpu_limit = 0) {
  int out[2], err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    for (int fd : {out[0], out[1], err[0], err[1], null}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (cpu_limit > 0) {
      struct rlimit cpu {
        cpu_limit, cpu_limit
      };
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Ran r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.peak_kb = usage.ru_maxrss;
  return r;
}

// One row of an end-to-end table: `vemra ARGS` run in a folder, with what it
// must write on each stream and the status it must end with.
struct Expected {
  std::string name{};
  std::vector<std::string> args{};  // after `vemra`
  std::string out{};
  std::string err{};
  int status = 0;
};

inline void PrintTo(const Expected& c, std::ostream* os) { *os << c.name; }

// Runs the row's command in `dir` and checks both streams and the status.
inline void expect_run(const std::filesystem::path& dir, const Expected& c) {
  std::vector<std::string> argv = {VEMRA_EXE};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  Ran r = run(dir, argv, {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
}

}  // namespace vemra_test
