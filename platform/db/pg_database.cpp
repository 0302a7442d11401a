/*
 * Runs the Database interface on a PostgreSQL server through libpq. OpenPostgres connects and
 * hands the connection to a PgDatabase, which owns it until destruction. Run turns the parameters
 * into text, numbers the '?' marks, sends the statement and copies the result into the caller's
 * ResultSet before freeing it.
 */
#include <libpq-fe.h>

#include <string>

#include "platform/db/engines.h"
#include "platform/db/placeholders.h"

namespace db {
namespace {

constexpr const char* kSource = "PostgreSQL";

// libpq ends its messages with a newline, which is cut off here; a null message becomes an empty
// text.
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class PgDatabase final : public Database {
 public:
  explicit PgDatabase(PGconn* conn) : conn_(conn) {}
  ~PgDatabase() override { PQfinish(conn_); }

  Engine engine() const override { return Engine::PostgreSQL; }
  bool IsConnected() const override { return PQstatus(conn_) == CONNECTION_OK; }

  // Both sides are lowered, so case does not matter. current_schemas(false) limits the search to
  // the schemas on the search path, without the implicit system ones.
  const char* TableExistsQuery() const override {
    return "SELECT 1 FROM information_schema.tables WHERE lower(table_name) = lower(?) "
           "AND table_schema = ANY (current_schemas(false))";
  }

 private:
  bool Run(std::string_view sql, const Params& params, ResultSet* rows, Error& error) override {
    // `values` points into `texts`. Both get their full size first, because a growing vector would
    // move the strings and leave dangling pointers.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      if (const auto* text = std::get_if<std::string>(&params[i])) {
        texts[i] = *text;
        values[i] = texts[i].c_str();
      } else if (const auto* number = std::get_if<int64_t>(&params[i])) {
        texts[i] = std::to_string(*number);
        values[i] = texts[i].c_str();
      } else {
        // A null pointer is how libpq takes SQL NULL; an empty string would be a value.
        values[i] = nullptr;
      }
    }
    PGresult* result;
    if (params.empty()) {
      // No values: the text may hold several statements.
      result = PQexec(conn_, std::string(sql).c_str());
    } else {
      // With no types given the server infers each from the statement, so the number 42 can travel
      // as the text "42". The final 0 asks for results as text.
      result = PQexecParams(conn_, NumberPlaceholders(sql).c_str(),
                            static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0);
    }
    ExecStatusType status = PQresultStatus(result);
    // A null result reports a fatal error status and so lands here too; its message then has to
    // come from the connection.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error = {kErrUnspecified, kSource,
               Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_))};
      PQclear(result);
      return false;
    }
    if (rows && status == PGRES_TUPLES_OK) {
      int nColumns = PQnfields(result);
      for (int c = 0; c < nColumns; ++c) rows->columns.emplace_back(PQfname(result, c));
      for (int r = 0; r < PQntuples(result); ++r) {
        auto& row = rows->rows.emplace_back();
        for (int c = 0; c < nColumns; ++c) {
          // PQgetvalue gives an empty string for NULL as well, so only this test tells the two
          // apart.
          if (PQgetisnull(result, r, c))
            row.emplace_back(std::nullopt);
          else
            row.emplace_back(std::string(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
      }
    }
    PQclear(result);
    return true;
  }

  PGconn* conn_;
};

}  // namespace

std::unique_ptr<Database> OpenPostgres(const PgTarget& target, Error& error) {
  // Keyword and value arrays: no value can add another keyword.
  std::vector<const char*> keys, values;
  // Only the pointer is kept, so each value must outlive the connect call; that is why the timeout
  // is a named string. A keyword left out falls back to libpq's default.
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    keys.push_back(key);
    values.push_back(value.c_str());
  };
  add("host", target.host);
  add("port", target.port);
  add("dbname", target.database);
  add("user", target.user);
  add("password", target.password);
  static const std::string kTimeout = "10";
  add("connect_timeout", kTimeout);
  // libpq reads the arrays up to a null keyword.
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // The 0 keeps libpq from expanding a database name that looks like a connection string.
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    error = {kErrUnspecified, kSource,
             conn ? Trimmed(PQerrorMessage(conn)) : "out of memory"};
    // A failed connection still holds memory and must be finished, after its message is copied;
    // null is accepted.
    PQfinish(conn);
    return nullptr;
  }
  PQsetClientEncoding(conn, "UTF8");
  return std::make_unique<PgDatabase>(conn);
}

}  // namespace db
