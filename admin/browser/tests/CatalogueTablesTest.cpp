// The catalogue's own tables as the simulated catalogue lists them in SYSTABLES agree with the plug-in's test for
// a catalogue table, and the tables the simulation adds besides them are no catalogue tables to it.
#include "admin/frame/CodeTables.h"
#include "sim/qd/CatalogWriter.h"

#include <gtest/gtest.h>

#include <set>

TEST(CatalogueTables, TheSimulatedCatalogueListsTheTablesThePlugInKnows)
{
    const std::set<std::string_view> names(qdsim::kCatalogTables.begin(), qdsim::kCatalogTables.end());
    EXPECT_EQ(names.size(), qdsim::kCatalogTables.size());
    for (std::string_view name : names)
        EXPECT_TRUE(arkadmin::GenFuncs::IsCatalogTable(name)) << name;
    for (std::string_view other : {"SYSQNTSEGMENTS", "QD_SETTINGS", "QD_DBAUTH_ROWS", "EMPLOYEES"})
        EXPECT_FALSE(arkadmin::GenFuncs::IsCatalogTable(other)) << other;
}
