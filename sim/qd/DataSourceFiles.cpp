/*
 * Writes the driver manager's two ini files, then, if catalogues are wanted, loads a fixture into
 * a model and has its databases written to the same folder. The folder must already exist, as
 * opening a stream does not create it. A fixture that fails to load leaves the ini files behind.
 */
#include "sim/qd/DataSourceFiles.h"

#include "sim/qd/CatalogExtension.h"
#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include <cstdlib>
#include <fstream>

namespace qdsim {

std::filesystem::path catalogueExtensionPath()
{
    // Read on each call; the path is returned without checking that the file exists.
    if (const char* lib = std::getenv("HELMGATE_LIB"))
        return std::filesystem::path(lib) / "libqdcatalog_extension.so";
    return QDSIM_EXTENSION_PATH;
}

platform::Result<void> writeDataSourceFiles(const std::filesystem::path& folder, const DataSourceOptions& options)
{
    {
        std::ofstream drivers(folder / "odbcinst.ini");
        // The driver stays loaded once opened: unloading it between connections costs its start-up each time.
        drivers << "[SQLite3 qd]\nDriver=" << kSQLiteDriverPath << "\nDontDLClose=1\n";
        // Driver= must match the section name written to odbcinst.ini above.
        std::ofstream sources(folder / "odbc.ini");
        // StepAPI: a failing row fails its row, not the whole execution.
        sources << "[" << options.name
                << "]\nDriver=SQLite3 qd\nStepAPI=1\nTimeout=100000\nLoadExt=" << catalogueExtensionPath().string()
                << "\n";
        if (!drivers || !sources)
            return platform::Error{0, "cannot write the driver manager's files in " + folder.string()};
    }
    if (!options.catalogues)
        return {};
    auto model = loadCatalogFixture(options.fixture.empty() ? sampleCataloguePath() : options.fixture);
    if (!model)
        return model.error();
    // Changes the loaded model, so it must precede the write.
    if (!options.account.empty())
        for (Database& database : model->databases)
            database.account = options.account;
    return writeCatalogues(*model, folder);
}

} // namespace qdsim
