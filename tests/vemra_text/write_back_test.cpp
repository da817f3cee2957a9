// Writing a file back in place: the refusals, what is kept of the file
// (mode, owner, group, hard links), and the temporary file, which nothing
// but SIGKILL leaves behind.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/folder.hpp"
#include "vemra_text/files.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = vemra_text::files;

constexpr uid_t NOBODY = 65534;

struct Folder : vemra_test::Folder {
  Folder() : vemra_test::Folder("vemra-write-back") {
    // Open to the unprivileged user that some tests switch to.
    fs::permissions(dir, fs::perms::all);
  }
  std::string write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    vemra_test::Folder::write(name, text);
    ::chmod(path(name).c_str(), mode);
    return path(name);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// "" on success, else the failure's text.
std::string outcome(const std::optional<files::WriteFailure>& why) { return why ? why->text() : ""; }

bool root() { return ::geteuid() == 0; }

// Runs `body` in a child process as the unprivileged user; returns its exit
// status (the body's result), or -1 if it did not exit.
int as_nobody(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string OLD = "module   m;\nendmodule\n";
const std::string NEW = "module m;\nendmodule\n";

}  // namespace

TEST(WriteBack, NewTextWithTheFilesModeOwnerAndGroup) {
  struct Case {
    mode_t mode;
    uid_t uid;  // for the superuser only
    gid_t gid;
  } cases[] = {{0644, 0, 0}, {0600, 0, 0}, {0640, 1234, 5678}, {04751, 1234, 5678}, {02660, 0, 5678}};
  for (const Case& c : cases) {
    Folder f;
    const std::string p = f.write("a.sv", OLD);
    if (root()) {
      ASSERT_EQ(::chown(p.c_str(), c.uid, c.gid), 0);
    }
    ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
    const struct stat before = stat_of(p);
    EXPECT_EQ(outcome(files::write_back(p, NEW)), "") << std::oct << c.mode;
    EXPECT_EQ(read(p), NEW);
    const struct stat after = stat_of(p);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(f.entries(), std::vector<std::string>{"a.sv"});
  }
}

TEST(WriteBack, RefusedFilesAreLeftAsTheyAre) {
  struct Case {
    const char* name;
    mode_t mode;  // 0: not made here
    std::string why;
  } cases[] = {
      // Read-only for everyone: refused for the superuser too.
      {"ro.sv", 0444, "the file is read-only (mode 0444); it is left as it is"},
      {"rx.sv", 0555, "the file is read-only (mode 0555); it is left as it is"},
      {"missing.sv", 0, "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    Folder f;
    if (c.mode != 0) f.write(c.name, OLD, c.mode);
    const std::vector<std::string> before = f.entries();
    EXPECT_EQ(outcome(files::write_back(f.path(c.name), NEW)), c.why) << c.name;
    if (c.mode != 0) {
      EXPECT_EQ(read(f.path(c.name)), OLD) << c.name;
    }
    EXPECT_EQ(f.entries(), before) << c.name;
  }
  Folder f;
  fs::create_directory(f.dir / "d.sv");
  ASSERT_EQ(::mkfifo(f.path("p.sv").c_str(), 0644), 0);
  for (const char* name : {"d.sv", "p.sv"})
    EXPECT_EQ(outcome(files::write_back(f.path(name), NEW)), "not a regular file");
  EXPECT_EQ(f.entries(), (std::vector<std::string>{"d.sv", "p.sv"}));
}

TEST(WriteBack, WithoutWritePermissionRefused) {
  if (!root()) GTEST_SKIP() << "needs to switch to another user";
  Folder f;
  const std::string p = f.write("a.sv", OLD, 0644);  // the superuser's, not writable by others
  EXPECT_EQ(as_nobody([&] { return outcome(files::write_back(p, NEW)) == "Permission denied (os error 13)" ? 0 : 1; }),
            0);
  EXPECT_EQ(read(p), OLD);
  EXPECT_EQ(f.entries(), std::vector<std::string>{"a.sv"});
}

TEST(WriteBack, AFileOfAnotherOwnerKeepsItsOwner) {
  if (!root()) GTEST_SKIP() << "needs to switch to another user";
  Folder f;
  // Writable by all, owned by someone else: a new file could not be given
  // that owner, so the file is written through.
  const std::string p = f.write("a.sv", OLD, 0666);
  ASSERT_EQ(::chown(p.c_str(), 1234, 5678), 0);
  const ino_t inode = stat_of(p).st_ino;
  EXPECT_EQ(as_nobody([&] { return outcome(files::write_back(p, NEW)).empty() ? 0 : 1; }), 0);
  EXPECT_EQ(read(p), NEW);
  const struct stat after = stat_of(p);
  EXPECT_EQ(std::tuple(after.st_uid, after.st_gid, after.st_mode & 07777, after.st_ino),
            std::tuple(1234u, 5678u, 0666u, inode));
  EXPECT_EQ(f.entries(), std::vector<std::string>{"a.sv"});
}

// A writable file in a folder where the writer may not make files is
// written through, its text kept meanwhile in the system's temporary folder
// (TMPDIR), which is left empty; with no temporary folder to write to either,
// the file is refused and left as it is.
TEST(WriteBack, AWritableFileInAReadOnlyFolder) {
  if (!root()) GTEST_SKIP() << "needs to switch to another user";
  struct Case {
    const char* name;
    bool temporary_folder_writable;
    std::string why;
  } cases[] = {
      {"written through", true, ""},
      {"no room anywhere", false, "cannot create a file beside it: Permission denied (os error 13)"},
  };
  for (const Case& c : cases) {
    Folder f, temp;
    const std::string p = f.write("a.sv", OLD, 0666);
    ASSERT_EQ(::chown(p.c_str(), NOBODY, NOBODY), 0);
    const ino_t inode = stat_of(p).st_ino;
    fs::permissions(f.dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    if (!c.temporary_folder_writable) fs::permissions(temp.dir, fs::perms::owner_all);
    EXPECT_EQ(as_nobody([&] {
                ::setenv("TMPDIR", temp.dir.c_str(), 1);
                return outcome(files::write_back(p, NEW)) == c.why ? 0 : 1;
              }),
              0)
        << c.name;
    EXPECT_EQ(read(p), c.why.empty() ? NEW : OLD) << c.name;
    EXPECT_EQ(stat_of(p).st_ino, inode) << c.name;
    EXPECT_EQ(f.entries(), std::vector<std::string>{"a.sv"}) << c.name;
    EXPECT_EQ(temp.entries(), std::vector<std::string>{}) << c.name;
  }
}

TEST(WriteBack, HardLinksStayOneFile) {
  // Longer, shorter and empty new texts: the file ends where the new text does.
  for (const std::string& text : {NEW + "// and a longer tail\n", std::string("m\n"), std::string()}) {
    Folder f;
    const std::string a = f.write("a.sv", OLD, 0640);
    ASSERT_EQ(::link(a.c_str(), f.path("b.sv").c_str()), 0);
    ASSERT_EQ(::link(a.c_str(), f.path("c.sv").c_str()), 0);
    EXPECT_EQ(outcome(files::write_back(f.path("b.sv"), text)), "");
    for (const char* name : {"a.sv", "b.sv", "c.sv"}) EXPECT_EQ(read(f.path(name)), text) << name;
    const struct stat st = stat_of(a);
    EXPECT_EQ(st.st_nlink, 3u);
    EXPECT_EQ(st.st_ino, stat_of(f.path("c.sv")).st_ino);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(f.entries(), (std::vector<std::string>{"a.sv", "b.sv", "c.sv"}));
  }
}

TEST(Temporary, NamedAfterTheFileItStandsBeside) {
  Folder f;
  for (const std::string& name : {std::string("a.sv"), std::string(250, 'x')}) {
    auto made = files::Temporary::beside(f.path(name));
    ASSERT_TRUE(std::holds_alternative<files::Temporary>(made)) << std::get<files::WriteFailure>(made).text();
    const files::Temporary& t = std::get<files::Temporary>(made);
    const std::string file = fs::path(t.path()).filename().string();
    EXPECT_EQ(fs::path(t.path()).parent_path(), f.dir);
    EXPECT_EQ(file.rfind(name.substr(0, 200) + ".", 0), 0u) << file;
    EXPECT_TRUE(file.ends_with(".vemra-tmp")) << file;
    EXPECT_EQ(stat_of(t.path()).st_mode & 07777, 0600u);
  }
  // Removed when the object goes, unless kept.
  EXPECT_EQ(f.entries(), std::vector<std::string>{});
  std::string kept;
  {
    auto made = files::Temporary::beside(f.path("a.sv"));
    files::Temporary& t = std::get<files::Temporary>(made);
    t.keep();
    kept = t.path();
  }
  EXPECT_TRUE(fs::exists(kept));
  auto none = files::Temporary::beside(f.path("no/such/folder/a.sv"));
  ASSERT_TRUE(std::holds_alternative<files::WriteFailure>(none));
  EXPECT_EQ(std::get<files::WriteFailure>(none).text(),
            "cannot create a file beside it: No such file or directory (os error 2)");
}

// A child makes a temporary file, says where, and waits; it is sent the
// signals of the row, in order. The last must end it, by that signal, with
// the temporary file gone.
TEST(Temporary, RemovedWhenASignalEndsTheProcess) {
  struct Case {
    std::vector<int> signals;
    bool ignore_hangup;  // as under nohup
  } cases[] = {{{SIGINT}, false}, {{SIGTERM}, false}, {{SIGHUP}, false}, {{SIGHUP, SIGTERM}, true}};
  for (const Case& c : cases) {
    Folder f;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      if (c.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
      auto made = files::Temporary::beside(f.path("a.sv"));
      if (!std::holds_alternative<files::Temporary>(made)) ::_exit(1);
      const std::string& name = std::get<files::Temporary>(made).path();
      if (::write(ready[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) ::_exit(1);
      ::close(ready[1]);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char buf[4096];
    ssize_t n = ::read(ready[0], buf, sizeof buf);
    ::close(ready[0]);
    ASSERT_GT(n, 0);
    const std::string name(buf, static_cast<size_t>(n));
    EXPECT_TRUE(fs::exists(name));
    for (int sig : c.signals) {
      ::kill(pid, sig);
      // An ignored signal changes nothing; give it time to arrive.
      if (sig != c.signals.back()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signals.back());
    EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_EQ(f.entries(), std::vector<std::string>{});
  }
}

// A child writes two large texts back in turn, without end, and is ended by
// SIGTERM at some moment of its work: whenever it lands, the file holds one
// of the two texts whole and no temporary file is left. For a file with one
// name and for one with two (written through).
TEST(WriteBack, AWriterEndedBySignalLeavesAWholeFileAndNoTemporary) {
  const std::string a(4 << 20, 'a'), b((3 << 20) + 17, 'b');
  for (bool linked : {false, true}) {
    for (int delay_ms : {1, 7, 20, 45}) {
      Folder f;
      const std::string p = f.write("big.sv", a);
      if (linked) {
        ASSERT_EQ(::link(p.c_str(), f.path("other.sv").c_str()), 0);
      }
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        for (uint64_t i = 0;; ++i) {
          if (files::write_back(p, i % 2 ? a : b)) ::_exit(1);
          if (i == 0) ::close(ready[1]);  // one write done
        }
      }
      ::close(ready[1]);
      char c;
      (void)::read(ready[0], &c, 1);
      ::close(ready[0]);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      ::kill(pid, SIGTERM);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed: " << status;
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
      const std::string now = read(p);
      EXPECT_TRUE(now == a || now == b) << "linked " << linked << ", " << delay_ms << " ms: " << now.size() << " bytes";
      if (linked) {
        EXPECT_EQ(read(f.path("other.sv")), now);
      }
      EXPECT_EQ(f.entries(),
                linked ? (std::vector<std::string>{"big.sv", "other.sv"}) : std::vector<std::string>{"big.sv"});
    }
  }
}
