// The ODBC driver manager's system data sources, as the server's data-source list and the relational-database
// wrapper both walk them, and the environment's diagnostics that a failed walk reports.
#pragma once

#include <sql.h>

#include <functional>
#include <string>
#include <string_view>

namespace hgserver {

//! Visits the system data sources from the first with their names and driver descriptions; `visit` returns false
//! to stop there. The result of the last SQLDataSources call: SQL_NO_DATA after the last source, a success code
//! when the visit stopped, a failure otherwise.
SQLRETURN visitSystemDataSources(SQLHENV environment,
                                 const std::function<bool(std::string_view name, std::string_view description)>& visit);

//! The environment's diagnostic records: the first message with its SQL state, then each further message after
//! two blanks.
std::string environmentDiagnostics(SQLHENV environment);

} // namespace hgserver
