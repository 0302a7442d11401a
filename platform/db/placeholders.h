#pragma once
// '?' placeholders as PostgreSQL numbers them ($1, $2, ...). Question marks
// inside quoted literals, quoted identifiers and comments stay as they are.

#include <string>
#include <string_view>

namespace db {

std::string NumberPlaceholders(std::string_view sql);

}  // namespace db
