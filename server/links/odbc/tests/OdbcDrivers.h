// Where the tests find the ODBC drivers they run against; shared by every unit's database tests.
#pragma once

namespace hgserver::testing {

inline constexpr const char* SQLiteDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr const char* PostgreSQLDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so";

} // namespace hgserver::testing
