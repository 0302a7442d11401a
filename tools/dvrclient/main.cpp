// dvrclient: a command-line client of the recorder's network protocol.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/records/main_port.h"
#include "platform/win/private_files.h"
#include "tools/dvrclient/dvr_client.h"

namespace {

constexpr const char* kUsage =
    "usage: dvrclient [options] [command...]\n"
    "Connects to the main port of a recorder's network server, logs in when\n"
    "--user is given, then runs the commands in order:\n"
    "  hello         the hello and status reply (version, session key, cameras)\n"
    "  names [CAM]   the camera names, of all cameras or of camera CAM (0-based)\n"
    "  version       the version reply\n"
    "  echo          the echo reply\n"
    "options:\n"
    "  --host ADDR       server address (default 127.0.0.1)\n"
    "  --port N          main port (default 3000)\n"
    "  --user NAME       log in as NAME; the password is taken from the\n"
    "                    environment variable DVR_PASSWORD, else from the first\n"
    "                    line of standard input\n"
    "  --scramble        send the name and password scrambled under the login key\n"
    "  --login-key K     the login key (default the server's default)\n"
    "  --timeout MS      how long to wait for each reply (default 5000)\n"
    "  --help            this text\n"
    "exit codes: 0 done, 1 usage, 2 no connection, 3 login refused, 4 no reply\n";

enum Exit { kDone = 0, kUsageError = 1, kNoConnection = 2, kRefused = 3, kNoReply = 4 };

int Fail(const dvrclient::DvrClient& client) {
  std::cerr << "dvrclient: " << client.error() << "\n";
  return kNoReply;
}

std::string Password() {
  if (const char* env = std::getenv("DVR_PASSWORD")) return env;
  std::string line;
  std::getline(std::cin, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::string host = "127.0.0.1", user;
  int port = 3000, timeoutMs = 5000, loginKey = rgate::kDefaultLoginKey;
  bool scramble = false;
  std::vector<std::string> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "dvrclient: " << arg << " needs a value\n";
        std::exit(kUsageError);
      }
      return argv[++i];
    };
    if (arg == "--help") {
      std::cout << kUsage;
      return kDone;
    } else if (arg == "--host") {
      host = value();
    } else if (arg == "--port") {
      port = std::atoi(value().c_str());
    } else if (arg == "--user") {
      user = value();
    } else if (arg == "--scramble") {
      scramble = true;
    } else if (arg == "--login-key") {
      loginKey = std::atoi(value().c_str());
    } else if (arg == "--timeout") {
      timeoutMs = std::atoi(value().c_str());
    } else if (arg.rfind("--", 0) == 0) {
      std::cerr << "dvrclient: unknown option " << arg << "\n" << kUsage;
      return kUsageError;
    } else {
      commands.push_back(arg);
    }
  }
  if (port <= 0 || port > 65535 || timeoutMs <= 0 || loginKey <= 0 || loginKey > 255) {
    std::cerr << "dvrclient: bad port, time-out or login key\n";
    return kUsageError;
  }

  dvrclient::DvrClient client(timeoutMs);
  if (!client.Connect(host, port)) {
    std::cerr << "dvrclient: " << client.error() << "\n";
    return kNoConnection;
  }
  if (!user.empty()) {
    auto reply = client.Login(user, Password(),
                              scramble ? std::optional<uint8_t>(static_cast<uint8_t>(loginKey))
                                       : std::nullopt);
    if (!reply) return Fail(client);
    std::cout << "login: " << reply->result << " rights=" << reply->rights << "\n";
    if (reply->result == "NO") return kRefused;
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::string& command = commands[i];
    if (command == "hello") {
      auto hello = client.Hello();
      if (!hello) return Fail(client);
      char key[16];
      std::snprintf(key, sizeof key, "%08x", hello->sessionKey);
      std::cout << "hello: version=" << hello->version << " key=" << key
                << " pos=" << hello->posButton << " channels=" << hello->channels
                << " cameras=" << hello->cameras << "\n";
    } else if (command == "names") {
      int camera = 99;
      if (i + 1 < commands.size() && commands[i + 1].find_first_not_of("0123456789") == std::string::npos)
        camera = std::atoi(commands[++i].c_str());
      auto names = client.CameraNames(camera);
      if (!names) return Fail(client);
      for (const auto& [number, name] : *names) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02d", number);
        std::cout << "camera " << digits << ": " << name << "\n";
      }
    } else if (command == "version") {
      auto version = client.Version();
      if (!version) return Fail(client);
      std::cout << "version: " << *version << "\n";
    } else if (command == "echo") {
      auto echo = client.Echo();
      if (!echo) return Fail(client);
      std::cout << "echo: " << *echo << "\n";
    } else {
      std::cerr << "dvrclient: unknown command " << command << "\n" << kUsage;
      return kUsageError;
    }
  }
  return kDone;
}
