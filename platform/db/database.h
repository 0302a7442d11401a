#pragma once
// A database connection of the suite: SQLite (one file in the system folder)
// or a PostgreSQL server. SQL texts write '?' for each outside value and the
// values travel as bound parameters, never inside the text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

// Result codes in the form the ADO wrappers report (HRESULT values).
inline constexpr uint32_t kErrUnspecified = 0x80004005u;   // connect or command failed
inline constexpr uint32_t kErrNoTable = 0x80040E37u;       // the table does not exist
inline constexpr uint32_t kErrClosed = 0x800A0E78u;        // the object is closed
inline constexpr uint32_t kErrBadArgument = 0x800A0BB9u;   // a malformed argument

struct Error {
  uint32_t code = 0;
  std::string source;       // the engine: "SQLite" or "PostgreSQL"
  std::string description;  // the engine's own message
};

enum class Engine { SQLite, PostgreSQL };

using Param = std::variant<std::nullptr_t, int64_t, std::string>;
using Params = std::vector<Param>;

// Rows of a query, every value as text (nullopt for SQL NULL).
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual Engine engine() const = 0;
  bool Execute(std::string_view sql, const Params& params, Error& error) {
    return Run(sql, params, nullptr, error);
  }
  bool Query(std::string_view sql, const Params& params, ResultSet& rows, Error& error) {
    rows = {};
    return Run(sql, params, &rows, error);
  }
  bool TableExists(std::string_view table) {
    ResultSet rows;
    Error error;
    return Query(TableExistsQuery(), {std::string(table)}, rows, error) && !rows.rows.empty();
  }
  // False once the link to a server is lost (an SQLite file stays open).
  virtual bool IsConnected() const = 0;

 protected:
  // Runs one statement with its values bound; the rows go to `rows` when given.
  virtual bool Run(std::string_view sql, const Params& params, ResultSet* rows,
                   Error& error) = 0;
  // A query with one value, the table name, giving a row when the table exists.
  virtual const char* TableExistsQuery() const = 0;
};

// Opens the database a connection string names (see database.cpp for the keys).
// Null and the reason on failure.
std::unique_ptr<Database> OpenDatabase(std::string_view connectionString, Error& error);

// An identifier (table or column name) for SQL text: letters, digits and '_'
// only, not starting with a digit. Names from outside must pass this before
// they are put into a statement.
bool IsPlainIdentifier(std::string_view name);

}  // namespace db
