// The RemoteGate program itself: started beside a test system folder it
// serves the main port, refuses a second copy and ends on SIGTERM.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/config/user_store.h"
#include "platform/win/paths.h"
#include "platform/win/tests/free_port.h"
#include "platform/win/tests/temp_root.h"
#include "remotegate/tests/test_client.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

using win::testing::FreePort;

// The server, with its standard error into `errors` when one is given.
pid_t Spawn(const std::filesystem::path& errors = {}) {
  char program[] = RGATE_PROGRAM;
  char* argv[] = {program, nullptr};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (!errors.empty())
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Started with room for `limit` open descriptors.
pid_t SpawnWithDescriptorLimit(rlim_t limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit room{limit, limit};
    ::setrlimit(RLIMIT_NOFILE, &room);
    char program[] = RGATE_PROGRAM;
    char* argv[] = {program, nullptr};
    ::execve(program, argv, environ);
    ::_exit(127);
  }
  return pid;
}

// The processor time the process has used.
std::chrono::milliseconds CpuTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);  // user and system time
  return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// Connects to the port, waiting for the server to come up.
std::unique_ptr<TestClient> ConnectWhenUp(int port) {
  std::unique_ptr<TestClient> client;
  for (int i = 0; i < 250 && !(client && client->connected()); ++i) {
    std::this_thread::sleep_for(20ms);
    client = std::make_unique<TestClient>(port);
  }
  return client;
}

void WriteServerConfig(int port) {
  std::ofstream(win::WindowsDirectory() / "halvane.dat")
      << "[System]\nRemoteNetUse=1\nNETPORT1=" << port << "\nNETPORT2=" << FreePort()
      << "\nNETPORT3=" << FreePort() << "\nNETPORT5=" << FreePort() << "\nNETPORT9=" << FreePort() << "\n";
  ASSERT_TRUE(dvr::config::UserStore(win::Hive::CurrentUser)
                  .WriteTable({"admin," + dvr::config::ScramblePassword("Secret1") +
                               ",11111110FFFFFFFF,0,0"},
                              0));
}

// The exit code, or -1 when the process did not end within the limit.
int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RemoteGateProgram, ServesRefusesASecondCopyAndEndsOnSigterm) {
  TempRoot root;
  const int port = FreePort();
  WriteServerConfig(port);
  const pid_t server = Spawn();
  std::unique_ptr<TestClient> client = ConnectWhenUp(port);
  ASSERT_TRUE(client->connected());
  ASSERT_TRUE(client->Send(TestClient::Login("admin", "Secret1")));
  EXPECT_EQ(client->Read(64).value_or("").substr(0, 4), "FAOK");

  EXPECT_EQ(WaitExit(Spawn(), 5000ms), 1);  // a second copy ends at once

  ::kill(server, SIGTERM);
  EXPECT_EQ(WaitExit(server, 10000ms), 0);
  EXPECT_TRUE(client->ClosedWithoutData());
}

// A setting the server cannot use is named on standard error and in the
// server's log, with the file and the key, even when it leaves the server
// idle.
TEST(RemoteGateProgram, NamesTheSettingItCannotUse) {
  TempRoot root;
  const std::filesystem::path config = win::WindowsDirectory() / "halvane.dat";
  std::ofstream(config) << "[System]\nRemoteNetUse=yes\n";
  const std::filesystem::path errors = root.path() / "rgate.err";
  const pid_t server = Spawn(errors);
  const std::string named =
      "RemoteGate: " + config.string() +
      ": [System] RemoteNetUse: \"yes\" is not a number; 0 is used";
  std::string text;
  for (int i = 0; i < 250 && text.find(named) == std::string::npos; ++i) {
    std::this_thread::sleep_for(20ms);
    std::ostringstream read;
    read << std::ifstream(errors).rdbuf();
    text = read.str();
  }
  EXPECT_NE(text.find(named), std::string::npos) << text;
  ::kill(server, SIGTERM);
  EXPECT_EQ(WaitExit(server, 10000ms), 0);
  std::ostringstream log;
  log << std::ifstream(win::ToNativePath("c:\\rgatelog.txt")).rdbuf();
  EXPECT_NE(log.str().find("[Settings] " + named.substr(named.find(' ') + 1)), std::string::npos)
      << log.str();
}

}  // namespace

namespace {

TEST(RemoteGateProgram, OutOfDescriptorsItWaitsAndServesAgainAfter) {
  TempRoot root;
  const int port = FreePort();
  WriteServerConfig(port);
  const pid_t server = SpawnWithDescriptorLimit(48);
  ASSERT_TRUE(ConnectWhenUp(port)->connected());
  {
    // More connections than the server has descriptors for, from five
    // addresses so that the caps per address do not end them first.
    std::vector<std::unique_ptr<TestClient>> crowd;
    for (int i = 0; i < 80; ++i) {
      const std::string from = "127.0.0." + std::to_string(1 + i % 5);
      crowd.push_back(std::make_unique<TestClient>(port, from.c_str()));
    }
    std::this_thread::sleep_for(300ms);
    const auto before = CpuTime(server);
    std::this_thread::sleep_for(1000ms);
    EXPECT_LT(CpuTime(server) - before, 200ms);
  }
  // Once they are gone, a client is served again.
  std::this_thread::sleep_for(300ms);
  auto client = ConnectWhenUp(port);
  ASSERT_TRUE(client->Send(TestClient::Login("admin", "Secret1")));
  EXPECT_EQ(client->Read(64, 5000).value_or("").substr(0, 4), "FAOK");
  ::kill(server, SIGTERM);
  EXPECT_EQ(WaitExit(server, 10000ms), 0);
}

}  // namespace
