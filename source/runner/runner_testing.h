// Helpers of the runner's tests: small PDF files made with qpdf, a scratch
// folder, files written and read back whole, a delivery's folders, and a
// program run with an argument vector.
#ifndef KLV_RUNNER_RUNNER_TESTING_H
#define KLV_RUNNER_RUNNER_TESTING_H

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "runner.h"

namespace runner::testing {

// Writes a PDF of `pages` letter pages; page i shows "<title> page <i>".
inline void writePdf(const std::filesystem::path& file, const std::string& title, int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle font = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  for (int i = 1; i <= pages; ++i) {
    const std::string text =
        "BT /F1 18 Tf 72 700 Td (" + title + " page " + std::to_string(i) + ") Tj ET";
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, text);
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", contents);
    pdf.addPage(page, false);
  }
  QPDFWriter w(pdf, file.c_str());
  w.write();
}

// Runs `argv` (no shell) and answers its standard output; *status the
// exit status (-1 when it did not end normally).
inline std::string runProgram(const std::vector<std::string>& argv, int* status) {
  int fds[2];
  if (::pipe(fds) != 0) return std::string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// The page count pdfinfo reads from `file`, or -1.
inline int pdfPages(const std::filesystem::path& file) {
  int status = 0;
  const std::string out = runProgram({"pdfinfo", file.string()}, &status);
  const size_t at = out.find("Pages:");
  if (status != 0 || at == std::string::npos) return -1;
  return std::stoi(out.substr(at + 6));
}

// The text pdftotext reads from `file`.
inline std::string pdfText(const std::filesystem::path& file) {
  int status = 0;
  return runProgram({"pdftotext", file.string(), "-"}, &status);
}

// A fresh scratch folder under the test's temporary folder, removed by the
// destructor.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() /
            ("klv-runner-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fresh scratch folder that other users can reach, for the tests that
// act as another user (asAnotherUser): the test's temporary folder may lie
// in a folder only its owner may enter (a clone in root's home, or in a
// folder from mktemp -d), where that user could not follow. It is made in
// /tmp with mode 0755; a link to it in the test's temporary folder stands
// for it there, so that a check of what the tests left behind finds it
// too (unless that folder is /tmp). Both go with the object.
class ReachableScratchFolder {
 public:
  explicit ReachableScratchFolder(const std::string& name) {
    std::string made = "/tmp/klv-runner-test-" + name + "-XXXXXX";
    if (::mkdtemp(made.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a folder in /tmp: " << std::strerror(errno);
      return;
    }
    path_ = made;
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
    // Where the temporary folder is /tmp itself, the folder stands there
    // already and needs no link.
    const std::filesystem::path link = std::filesystem::temp_directory_path() / path_.filename();
    std::error_code ec;
    if (std::filesystem::equivalent(link.parent_path(), path_.parent_path(), ec)) return;
    link_ = link;
    std::filesystem::create_symlink(path_, link_, ec);
    if (ec) ADD_FAILURE() << "cannot link " << link_ << " to " << path_ << ": " << ec.message();
  }
  ~ReachableScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    if (!link_.empty()) std::filesystem::remove(link_, ignored);
  }
  ReachableScratchFolder(const ReachableScratchFolder&) = delete;
  ReachableScratchFolder& operator=(const ReachableScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, link_;
};

// The names in `folder`, sorted.
inline std::vector<std::string> listFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `text` as the whole of `file`, made anew or truncated.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Whatever `folder` itself holds (not below it), byte for byte: each name
// with its contents, "<folder>" for a folder.
inline std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out[e.path().filename().string()] =
        e.is_directory() ? std::string("<folder>") : readFile(e.path());
  return out;
}

// Everything under `folder`, byte for byte: each path below it (relative)
// with its contents, "<folder>" for a folder, "-> TARGET" for a link.
inline std::map<std::string, std::string> snapshotTree(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      out[name] = "-> " + fs::read_symlink(it->path()).string();
    } else {
      out[name] = it->is_directory() ? std::string("<folder>") : readFile(it->path());
    }
  }
  return out;
}

// The folders of a delivery of three files over two old ones: `dest`
// holds A.PDF and B.PDF (replaced) and keep.txt (no file of the
// delivery's), `run` the new A.PDF, B.PDF and C.PDF staged as `files`.
// oldSet and newSet are what `dest` holds before and after the delivery.
struct DeliveryFolders {
  std::filesystem::path run, dest;
  std::map<std::string, std::string> oldSet, newSet;
  std::vector<StagedFile> files;
  explicit DeliveryFolders(const std::filesystem::path& dir)
      : run(dir / "run"), dest(dir / "dest") {}
  // Makes both folders anew, as above.
  void Reset() {
    std::filesystem::remove_all(run);
    std::filesystem::remove_all(dest);
    std::filesystem::create_directories(run);
    std::filesystem::create_directories(dest);
    oldSet = {{"A.PDF", "old A"}, {"B.PDF", "old B"}, {"keep.txt", "other"}};
    for (const auto& [name, text] : oldSet) writeText(dest / name, text);
    files.clear();
    newSet = {{"keep.txt", "other"}};
    for (const char* name : {"A.PDF", "B.PDF", "C.PDF"}) {
      writeText(run / name, std::string("new ") + name);
      files.push_back({run / name, name});
      newSet[name] = std::string("new ") + name;
    }
  }
};

// Recovers `dest` after a runklv that ended part-way in a delivery: the
// folder then holds `expected` (as folderContents reads it), recovery said
// at least one line and each names a file left behind by that runklv, and
// a second recovery has nothing more to do.
inline void expectRecoveredOnce(const std::filesystem::path& dest,
                                const std::map<std::string, std::string>& expected) {
  std::vector<std::string> lines;
  recoverFolder(dest, &lines);
  EXPECT_EQ(folderContents(dest), expected);
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines)
    EXPECT_NE(line.find(" left behind by a runklv that ended"), std::string::npos) << line;
  lines.clear();
  recoverFolder(dest, &lines);
  EXPECT_EQ(lines, std::vector<std::string>{});
}

// A file's owner and contents, for the files no recovery may touch:
// "UID:TEXT", or "<missing>".
inline std::string ownerAndText(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return "<missing>";
  return std::to_string(st.st_uid) + ":" + readFile(file);
}

// A user as the runner's lines name one: "user NAME", or "user UID".
inline std::string userNamed(uid_t uid) {
  const struct passwd* pw = ::getpwuid(uid);
  return pw != nullptr ? std::string("user ") + pw->pw_name : "user " + std::to_string(uid);
}

// Runs `body` in a child process as user `uid` (group `uid`): its answer
// and the text it put in *why. Fails the test where this process cannot
// change its user (not root): callers skip first. The files `body` reaches
// lie in a ReachableScratchFolder, not under the test's own temporary
// folder, which that user may not be able to enter.
inline bool asAnotherUser(uid_t uid, const std::function<bool(std::string*)>& body,
                          std::string* why) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
    std::string text;
    const bool ok = body(&text);
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  char buffer[4096];
  why->clear();
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) why->append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "cannot run as user " << uid;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace runner::testing

#endif  // KLV_RUNNER_RUNNER_TESTING_H
