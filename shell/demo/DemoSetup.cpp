// hgframe-demo-setup: writes what a module installer and a person at the configuration wizard would leave in the
// shell's registry, so that a demo run of hgframe starts with its entries: one data source and, for each module
// given, the module key and a shortcut on that data source; documents and programs for the other sheets. Without
// a data source only the modules are registered (as their installer would), with no shortcut. With --report-data
// the data source also carries the report plug-in's values: its performance data folder, the file prefix "qn"
// and six libraries of six drives.
//
//   hgframe-demo-setup [--source NAME --server HOST,PORT [--qn NAME] [--report-data DIR]]
//                      [--module "NAME=PATH=NEEDSSYSTEM"]... [--document "NAME=PATH"]... [--program "NAME=PATH"]...
//
// The registry is the installation's ($HELMGATE_HOME). Exit status 0 when everything was written, 1 when a write
// failed, 2 for a bad command line.
#include "shell/ConsoleRegistry.h"
#include "shell/DataSourceRegistry.h"

#include "platform/Registry.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: hgframe-demo-setup [--source NAME --server HOST,PORT [--qn NAME] [--report-data DIR]]\n"
    "                          [--module \"NAME=PATH=NEEDSSYSTEM\"]...\n"
    "                          [--document \"NAME=PATH\"]... [--program \"NAME=PATH\"]...\n";

struct Entry
{
    std::string name;
    std::string path;
    uint32_t needsSystem = 0;
};

struct Options
{
    std::string source;
    std::string server;
    std::string qn;
    std::string reportData;
    std::vector<Entry> modules;
    std::vector<Entry> documents;
    std::vector<Entry> programs;
};

std::optional<Entry> parseEntry(const std::string& text, bool withNeeds)
{
    const size_t first = text.find('=');
    if (first == std::string::npos || first == 0)
        return std::nullopt;
    Entry entry{text.substr(0, first), text.substr(first + 1)};
    if (withNeeds) {
        const size_t second = entry.path.rfind('=');
        if (second == std::string::npos)
            return std::nullopt;
        const std::string needs = entry.path.substr(second + 1);
        if (needs != "0" && needs != "1" && needs != "2")
            return std::nullopt;
        entry.needsSystem = uint32_t(needs[0] - '0');
        entry.path.resize(second);
    }
    if (entry.path.empty() || !hgframe::isValidKeyName(entry.name))
        return std::nullopt;
    return entry;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--source") {
            options.source = value;
        } else if (option == "--server") {
            options.server = value;
        } else if (option == "--qn") {
            options.qn = value;
        } else if (option == "--report-data") {
            options.reportData = value;
        } else if (option == "--module" || option == "--document" || option == "--program") {
            const std::optional<Entry> entry = parseEntry(value, option == "--module");
            if (!entry) {
                std::cerr << "hgframe-demo-setup: bad entry \"" << value << "\"\n";
                return std::nullopt;
            }
            (option == "--module"     ? options.modules
             : option == "--document" ? options.documents
                                      : options.programs)
                .push_back(*entry);
        } else {
            std::cerr << "hgframe-demo-setup: unknown option " << option << "\n";
            return std::nullopt;
        }
    }
    const bool noSource = options.source.empty() && options.server.empty() && options.qn.empty();
    if (argc % 2 == 0 || (!noSource && (!hgframe::isValidKeyName(options.source) || options.server.empty())))
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    platform::Registry& registry = platform::Registry::machine();
    hgframe::ConsoleRegistry consoles(registry);
    const bool withSource = !options->source.empty();
    bool written =
        !withSource || hgframe::DataSourceRegistry(registry).write(options->source, {options->qn, options->server});
    if (withSource && !options->reportData.empty()) {
        const std::string key = std::string(hgframe::SystemsKey) + "\\" + options->source;
        written = registry.writeString(key, "DataPath", options->reportData) &&
                  registry.writeString(key, "DefaultPrefix", "qn") && registry.writeDword(key, "Libraries", 6) &&
                  registry.writeDword(key, "Devices", 6) && written;
    }
    for (const Entry& module : options->modules) {
        const std::string key = std::string(hgframe::ConsolesKey) + "\\" + module.name;
        written = registry.writeString(key, "ExePath", module.path) &&
                  registry.writeDword(key, "NeedsSystem", module.needsSystem) && written;
        if (module.needsSystem != 0 && withSource)
            written = consoles.writeModuleShortcut(module.name, options->source, options->source) && written;
    }
    for (const Entry& document : options->documents)
        written = consoles.writeDocumentShortcut(document.name, document.path) && written;
    for (const Entry& program : options->programs)
        written = consoles.writeApplicationShortcut(program.name, program.path, {}, {}) && written;
    if (!written) {
        std::cerr << "hgframe-demo-setup: the registry could not be written\n";
        return 1;
    }
    return 0;
}
