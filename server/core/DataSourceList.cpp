/*
 * Rebuilds and serves the set of system data source names under one mutex. A rebuild clears the
 * published list, gathers names into a local vector through a scoped environment handle, and
 * publishes that vector only when it is not empty. Readers tell "no list" from a list by the
 * optional alone, so a list that exists holds at least one name.
 */
#include "server/core/DataSourceList.h"

#include "server/core/ConfigValues.h"
#include "server/core/OdbcDataSources.h"
#include "server/core/ServerLog.h"

#include <algorithm>
#include <sql.h>
#include <sqlext.h>

namespace hgserver {

namespace {

// Owns an ODBC environment handle.
class Environment
{
public:
    Environment()
    {
        // A failed allocation is normalised to the null handle, the one value that both the
        // destructor and the caller test.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle)))
            m_handle = SQL_NULL_HENV;
    }
    ~Environment()
    {
        if (m_handle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
    }
    // A copy would free the same handle a second time.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV handle() const { return m_handle; }

private:
    SQLHENV m_handle = SQL_NULL_HENV;
};

void insertName(std::vector<std::string>& names, std::string name)
{
    // Both sides are folded to upper case, so the sort order and the duplicate test below ignore
    // case alike. With "Archive" and "SALES" present, "sales" lands on "SALES" and is dropped: the
    // first spelling wins.
    auto lessNoCase = [](const std::string& a, const std::string& b) { return upperText(a) < upperText(b); };
    const auto at = std::lower_bound(names.begin(), names.end(), name, lessNoCase);
    if (at != names.end() && equalsNoCase(*at, name))
        return;
    names.insert(at, std::move(name));
}

} // namespace

bool TDataSourceList::GetODBCDataSources()
{
    std::lock_guard guard(m_lock);
    auto& log = Logger();
    // Clearing before any ODBC call means that each failing return below leaves no list rather
    // than a stale one.
    m_names.reset();
    std::vector<std::string> names;

    Environment environment;
    if (environment.handle() == SQL_NULL_HENV) {
        log.LogColorMsg(LogColor::Red, "ODBC Error...Could not allocate an Environment handle to obtain list of "
                                       "available Data Sources");
        return false;
    }
    // ODBC requires the version to be declared before the environment is used for other calls; the
    // integer travels in the pointer argument itself.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(environment.handle(), SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        log.LogColorMsg(LogColor::Red, "ODBC Error: Unable to set ODBC version.");
    } else {
        const SQLRETURN result =
            visitSystemDataSources(environment.handle(), [&](std::string_view name, std::string_view) {
                insertName(names, std::string(name));
                return true;
            });
        // SQL_NO_DATA is the normal end of the enumeration. Any other result is logged, yet names
        // gathered before it are kept and can still be published.
        if (result != SQL_NO_DATA)
            log.LogColorMsg(LogColor::Red, "ODBC Error = " + environmentDiagnostics(environment.handle()));
    }
    if (names.empty()) {
        log.LogColorMsg(LogColor::Red, "Could not locate any suitable ODBC drivers");
        return false;
    }
    m_names = std::move(names);
    return true;
}

bool TDataSourceList::exists() const
{
    std::lock_guard guard(m_lock);
    return m_names.has_value();
}

bool TDataSourceList::contains(std::string_view name) const
{
    std::lock_guard guard(m_lock);
    if (!m_names)
        return false;
    return std::any_of(m_names->begin(), m_names->end(),
                       [&](const std::string& entry) { return equalsNoCase(entry, name); });
}

std::optional<std::vector<std::string>> TDataSourceList::names() const
{
    std::lock_guard guard(m_lock);
    // The copy is made under the lock, so a later rebuild cannot change what the caller holds.
    return m_names;
}

TDataSourceList& DSNList()
{
    static TDataSourceList list;
    return list;
}

} // namespace hgserver
