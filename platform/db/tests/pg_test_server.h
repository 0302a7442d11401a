#pragma once
// A private PostgreSQL server for tests: a fresh cluster in a temporary
// folder, listening only on a Unix socket in that folder. Run as root, the
// server runs as the "postgres" account (or "nobody"), since PostgreSQL
// refuses to run as root.

#include <memory>
#include <optional>
#include <string>

namespace db::testing {

class PgTestServer {
 public:
  // Starts the server; on failure `Start` gives false and `why` says why.
  bool Start(std::string& why);
  void Stop();
  ~PgTestServer() { Stop(); }

  // The connection string of its "postgres" database, user "dvr".
  std::string ConnectionString() const;
  // The socket folder (a "Data Source" value).
  const std::string& SocketFolder() const { return folder_; }

  // The folder of the server programs (initdb, pg_ctl), or nullopt when
  // PostgreSQL is not installed.
  static std::optional<std::string> FindBinaries();

 private:
  std::string bin_;
  std::string folder_;
  std::string runAs_;
  bool running_ = false;
};

// One server for a whole test suite: started from SetUpTestSuite, stopped
// from TearDownTestSuite; null (with the reason) when it did not start.
class SuiteServer {
 public:
  void Start() {
    server_ = std::make_unique<PgTestServer>();
    if (!server_->Start(why_)) server_.reset();
  }
  void Stop() { server_.reset(); }
  PgTestServer* get() const { return server_.get(); }
  const std::string& why() const { return why_; }

 private:
  std::unique_ptr<PgTestServer> server_;
  std::string why_;
};

}  // namespace db::testing
