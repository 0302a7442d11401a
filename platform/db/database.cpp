// Which engine a connection string names:
//  - "Data Source" empty, or "Provider" naming SQLite: an SQLite file
//    <system folder>/database/<Initial Catalog>.sqlite3 ("dvr" without a
//    catalog). The catalog must be a plain file name.
//  - otherwise a PostgreSQL server: "Data Source" is the host (a name, an
//    address, or an absolute socket folder), optionally "host,port" as
//    SQL Server writes it, or a separate "Port"; "Initial Catalog" the
//    database, "User ID"/"UID" the user, "PASSWORD"/"PWD" the password.
#include "platform/db/database.h"

#include <cctype>

#include "platform/db/connection_string.h"
#include "platform/db/engines.h"
#include "platform/win/paths.h"
#include "platform/win/text_case.h"

namespace db {
namespace {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
      return false;
  }
  return true;
}

bool NamesSqlite(std::string_view provider) {
  return win::ToLower(provider).find("sqlite") != std::string::npos;
}

}  // namespace

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name.front())))
    return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

std::unique_ptr<Database> OpenDatabase(std::string_view connectionString, Error& error) {
  auto parsed = ConnectionString::Parse(connectionString);
  if (!parsed) {
    error = {kErrBadArgument, "Connection", "malformed connection string"};
    return nullptr;
  }
  std::string server = parsed->Get({"Data Source", "Server", "Host"});
  std::string catalog = parsed->Get({"Initial Catalog", "Database"});
  if (server.empty() || NamesSqlite(parsed->Get({"Provider"}))) {
    if (catalog.empty()) catalog = "dvr";
    if (!IsPlainFileName(catalog)) {
      error = {kErrBadArgument, "SQLite", "the database name is not a plain file name"};
      return nullptr;
    }
    auto folder = win::SystemRoot() / "database";
    return OpenSqlite(folder, catalog + ".sqlite3", error);
  }
  PgTarget target;
  target.host = server;
  target.port = parsed->Get({"Port"});
  if (size_t comma = server.rfind(','); comma != std::string::npos) {
    target.host = server.substr(0, comma);
    target.port = server.substr(comma + 1);
  }
  target.database = catalog;
  target.user = parsed->Get({"User ID", "UID", "User"});
  target.password = parsed->Get({"PASSWORD", "PWD"});
  return OpenPostgres(target, error);
}

}  // namespace db
