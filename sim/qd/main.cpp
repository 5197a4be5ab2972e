// qdcatalog: writes the catalogue files of simulated relational databases from a catalogue fixture
// (sim/qd/CatalogFixture.h), and optionally the storage manager's site with the catalogues' segment files.
//
//   qdcatalog --fixture FILE --folder DIR [--account NAME] [--site-in MODEL --site-out MODEL]
//
// Each database NAME of the fixture gets DIR/NAME.sysadm, found by the catalogue extension beside the database
// file DIR/NAME. Exit status: 0 done, 1 a bad fixture or a failed write (nothing partial is left), 2 bad usage.
#include "sim/qd/CatalogFixture.h"
#include "sim/qd/CatalogWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: qdcatalog --fixture FILE --folder DIR [--account NAME] [--site-in MODEL --site-out MODEL]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fixture, folder, account, siteIn, siteOut;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (option == "--fixture")
            fixture = value;
        else if (option == "--folder")
            folder = value;
        else if (option == "--account")
            account = value;
        else if (option == "--site-in")
            siteIn = value;
        else if (option == "--site-out")
            siteOut = value;
        else
            return usage();
    }
    if (fixture.empty() || folder.empty() || siteIn.empty() != siteOut.empty())
        return usage();

    auto model = qdsim::loadCatalogFixture(fixture);
    if (!model) {
        std::cerr << "qdcatalog: " << fixture << ": " << model.error().text << "\n";
        return 1;
    }
    if (!account.empty())
        for (qdsim::Database& database : model->databases)
            database.account = account;
    if (auto written = qdsim::writeCatalogues(*model, folder); !written) {
        std::cerr << "qdcatalog: " << written.error().text << "\n";
        return 1;
    }
    if (!siteIn.empty()) {
        std::ifstream in(siteIn, std::ios::binary);
        std::ostringstream site;
        site << in.rdbuf();
        std::ofstream out(siteOut, std::ios::binary);
        out << qdsim::siteWithSegmentFiles(site.str(), *model);
        if (!in || !out) {
            std::cerr << "qdcatalog: cannot copy the site " << siteIn << " to " << siteOut << "\n";
            return 1;
        }
    }
    return 0;
}
