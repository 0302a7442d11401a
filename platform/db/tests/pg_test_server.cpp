/*
 * Sets up and removes a throwaway PostgreSQL cluster by running the server's own programs as child
 * processes. Start finds the programs, makes a temporary folder, creates the cluster in it with
 * initdb and starts it with pg_ctl; Stop goes the other way. Both work from the same stored state:
 * the program folder, the temporary folder, the account to run as and whether the server is up. A
 * Start that fails midway leaves the folder recorded, so Stop, which the destructor calls, can
 * still clean up.
 */
#include "platform/db/tests/pg_test_server.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace db::testing {
namespace fs = std::filesystem;
namespace {

// Runs a program to its end in folder `cwd` (the server's account may not
// enter the test's own folder); its output goes to `logFile`. True on exit 0.
bool Run(const std::vector<std::string>& argv, const std::string& logFile,
         const std::string& cwd = "/") {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The child leaves through _exit, so it neither flushes the test's buffered output a second
    // time nor runs its exit handlers. Codes 126 and 127 reach the parent as plain failures.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    FILE* log = std::fopen(logFile.c_str(), "a");
    if (log) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execvp needs a null pointer after the last argument.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait; only other errors give up.
    if (errno != EINTR) return false;
  }
  // A program ended by a signal counts as failed too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Executable(const fs::path& p) { return access(p.c_str(), X_OK) == 0; }

// The last lines of a log, for a failure message.
std::string Tail(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return {};
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  // Cuts by bytes, so the text may begin in the middle of a line.
  return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

}  // namespace

std::optional<std::string> PgTestServer::FindBinaries() {
  std::vector<fs::path> versions;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // search goes on to PATH.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    if (Executable(entry.path() / "bin" / "pg_ctl")) versions.push_back(entry.path() / "bin");
  }
  if (!versions.empty()) {
    // Compares the version folders as numbers: for .../16/bin the parent's name is "16", which
    // must sort after "9", though as text it would come before. The last one is the newest.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
      return std::atoi(a.parent_path().filename().c_str()) <
             std::atoi(b.parent_path().filename().c_str());
    });
    return versions.back().string();
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // For "/a:/b" the passes take 0 to 2 and 3 to 5; start then becomes 6, past the size of 5, and
  // the loop ends. Empty entries are skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path dir = dirs.substr(start, end - start);
    if (!dir.empty() && Executable(dir / "pg_ctl") && Executable(dir / "initdb"))
      return dir.string();
    start = end + 1;
  }
  return std::nullopt;
}

bool PgTestServer::Start(std::string& why) {
  auto bin = FindBinaries();
  if (!bin) {
    why = "PostgreSQL server programs (initdb, pg_ctl) are not installed";
    return false;
  }
  bin_ = *bin;
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/dvrpg-XXXXXX";
  if (!mkdtemp(pattern)) {
    why = "cannot create a temporary folder";
    return false;
  }
  folder_ = pattern;
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    runAs_ = getpwnam("postgres") ? "postgres" : "nobody";
    struct passwd* pw = getpwnam(runAs_.c_str());
    // mkdtemp gives access to the owner alone, so the server's account must own the folder before
    // initdb can write there.
    if (!pw || chown(folder_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      why = "cannot hand the temporary folder to " + runAs_;
      return false;
    }
    prefix = {"runuser", "-u", runAs_, "--"};
  }
  std::string data = folder_ + "/data";
  std::string log = folder_ + "/server.log";
  auto command = [&](std::vector<std::string> args) {
    std::vector<std::string> full = prefix;
    full.insert(full.end(), args.begin(), args.end());
    return full;
  };
  // The log of the set-up steps stays outside the folder the server owns.
  std::string setupLog = folder_ + ".setup.log";
  // The cluster asks for no password and its superuser is "dvr", which is why ConnectionString
  // carries a user only.
  if (!Run(command({bin_ + "/initdb", "-D", data, "-A", "trust", "-U", "dvr", "-E", "UTF8",
                    "--no-sync", "--no-instructions"}),
           setupLog)) {
    why = "initdb failed: " + Tail(setupLog);
    return false;
  }
  // Puts the socket in the temporary folder, turns TCP off and skips fsync, as the data need not
  // survive a crash.
  std::string options = "-k " + folder_ + " -c listen_addresses='' -F";
  // The -w flag waits up to 30 seconds for the server to accept connections, so callers can
  // connect as soon as Start gives true.
  if (!Run(command({bin_ + "/pg_ctl", "-D", data, "-l", log, "-o", options, "-w", "-t", "30",
                    "start"}),
           setupLog)) {
    why = "pg_ctl start failed: " + Tail(setupLog) + Tail(log);
    return false;
  }
  running_ = true;
  return true;
}

void PgTestServer::Stop() {
  // An empty folder name means never started or already stopped, so a second call does nothing.
  if (folder_.empty()) return;
  std::vector<std::string> args;
  if (!runAs_.empty()) args = {"runuser", "-u", runAs_, "--"};
  if (running_) {
    // The immediate mode skips a clean shutdown, since the data is deleted next. Waiting matters:
    // the server must be gone before its folder is.
    args.insert(args.end(), {bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w",
                             "stop"});
    Run(args, "/dev/null");
    running_ = false;
  }
  // Errors in the removal are dropped, as this also runs from the destructor.
  std::error_code ec;
  fs::remove_all(folder_, ec);
  fs::remove(folder_ + ".setup.log", ec);
  folder_.clear();
}

std::string PgTestServer::ConnectionString() const {
  return "Data Source=" + folder_ + ";Initial Catalog=postgres;User ID=dvr";
}

}  // namespace db::testing
