/*
 * Keeps one opener in a function-local static, made on first use, and runs it on request; with an
 * empty opener the run reports false.
 */
#include "admin/frame/FileSearch.h"

#include "admin/frame/Main.h"

namespace arkadmin {

namespace {

FileSearchOpener& installedOpener()
{
    static FileSearchOpener s_opener;
    return s_opener;
}

} // namespace

void setFileSearchOpener(FileSearchOpener opener)
{
    installedOpener() = std::move(opener);
}

bool runInstalledFileSearch(TfrmMain& main)
{
    if (!installedOpener())
        return false;
    installedOpener()(main);
    return true;
}

} // namespace arkadmin
