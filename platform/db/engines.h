/*
 * Declares one opener for each engine; both give an open Database, or null with the reason in
 * `error`.
 */
#pragma once
// The two engines behind OpenDatabase.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/database.h"

namespace db {

std::unique_ptr<Database> OpenSqlite(const std::filesystem::path& folder,
                                     const std::string& fileName, Error& error);

// Empty fields are left out of the connection request.
struct PgTarget {
  std::string host, port, database, user, password;
};
std::unique_ptr<Database> OpenPostgres(const PgTarget& target, Error& error);

}  // namespace db
