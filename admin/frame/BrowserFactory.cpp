#include "admin/frame/BrowserFactory.h"

#include "admin/frame/LeastBrowser.h"

namespace arkadmin {

namespace {

BrowserFactory& installedFactory()
{
    static BrowserFactory factory;
    return factory;
}

} // namespace

void setBrowserFactory(BrowserFactory factory)
{
    installedFactory() = std::move(factory);
}

TPCForm* makeBrowser(QWidget* parent)
{
    if (const BrowserFactory& factory = installedFactory())
        return factory(parent);
    return new TfrmLeastBase(parent); // a child of the parent, which owns it
}

} // namespace arkadmin
