#pragma once
// A real SMTP server on loopback for tests: smtp_sink.py (aiosmtpd) on a
// port it finds free and binds itself (a port found free here and bound by
// the sink a moment later could be taken by a parallel test in between),
// each accepted message read back as its envelope, its decoded
// headers, its text and its attachments. Also a self-signed certificate for
// 127.0.0.1 made with the openssl tool, for the STARTTLS runs.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace notifier::testing {

struct SinkOptions {
  std::string user, password;  // empty user: no AUTH
  bool plainOk = false;        // AUTH also without TLS
  std::filesystem::path cert, key;  // empty: no STARTTLS
};

struct ReceivedMail {
  std::vector<std::string> envelope;             // "from x", "to y", "peer n", "tls 1"
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::map<std::string, std::string> attachments;  // file name -> bytes

  std::string Envelope(const std::string& key) const {
    for (const std::string& line : envelope)
      if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return {};
  }
  std::vector<std::string> Recipients() const {
    std::vector<std::string> to;
    for (const std::string& line : envelope)
      if (line.starts_with("to ")) to.push_back(line.substr(3));
    return to;
  }
  std::string Header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SmtpSink {
 public:
  explicit SmtpSink(const std::filesystem::path& folder, SinkOptions options = {})
      : dir_(folder) {
    std::filesystem::create_directories(dir_);
    std::vector<std::string> args{"/usr/bin/python3", std::string(NOTIFIER_TEST_DIR) + "/smtp_sink.py",
                                  "--port", "0", "--dir", dir_.string()};
    if (!options.user.empty()) {
      args.insert(args.end(), {"--user", options.user, "--password", options.password});
      if (options.plainOk) args.push_back("--plain-ok");
    }
    if (!options.cert.empty())
      args.insert(args.end(), {"--cert", options.cert.string(), "--key", options.key.string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(dir_ / "ready") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::istringstream ready(ReadAll(dir_ / "ready"));
    std::string word;
    if (!(ready >> word >> port_) || word != "ready") ADD_FAILURE() << "the SMTP sink did not start";
  }
  ~SmtpSink() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int port() const { return port_; }

  // The messages received so far, in order.
  std::vector<ReceivedMail> Mails() const {
    std::vector<ReceivedMail> mails;
    for (int n = 1; std::filesystem::is_directory(dir_ / ("msg" + std::to_string(n))); ++n) {
      const std::filesystem::path folder = dir_ / ("msg" + std::to_string(n));
      ReceivedMail mail;
      std::istringstream envelope(ReadAll(folder / "envelope.txt"));
      for (std::string line; std::getline(envelope, line);) mail.envelope.push_back(line);
      std::istringstream headers(ReadAll(folder / "headers.txt"));
      for (std::string line; std::getline(headers, line);) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) mail.headers.emplace(line.substr(0, colon), line.substr(colon + 2));
      }
      mail.body = ReadAll(folder / "body.txt");
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("attach-")) mail.attachments[name.substr(7)] = ReadAll(entry.path());
      }
      mails.push_back(std::move(mail));
    }
    return mails;
  }
  // Waits until `count` messages arrived (or the time passed).
  std::vector<ReceivedMail> WaitForMails(size_t count, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::vector<ReceivedMail> mails = Mails();
    while (mails.size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      mails = Mails();
    }
    return mails;
  }

 private:
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// A self-signed certificate and key for 127.0.0.1 in the folder.
inline bool MakeTestCertificate(const std::filesystem::path& folder) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
      (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() +
      "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace notifier::testing
