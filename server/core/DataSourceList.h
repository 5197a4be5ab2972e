// DSNList: the names of the ODBC system data sources that relational-database sessions may use, rebuilt from the
// ODBC driver manager (GetODBCDataSources). Names are kept sorted, duplicates (without regard to case) ignored.
// Until the first build, and after a failed one, there is no list at all.
//
// Threading: every member may be called from any thread; DSNListLock is held for a whole rebuild, so a reader sees
// the old list, the new one, or none.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hgserver {

class TDataSourceList
{
public:
    //! Lists the system data sources anew; true when at least one was found.
    bool GetODBCDataSources();
    //! True when a list exists (the last build found data sources).
    bool exists() const;
    //! True when a list exists and holds the name (compared without regard to case).
    bool contains(std::string_view name) const;
    //! The names in order, or std::nullopt when there is no list.
    std::optional<std::vector<std::string>> names() const;

private:
    mutable std::mutex m_lock; // DSNListLock
    std::optional<std::vector<std::string>> m_names;
};

//! The process-wide list.
TDataSourceList& DSNList();

} // namespace hgserver
