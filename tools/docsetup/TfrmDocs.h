// The documentation sub-menu: install the document reader, register the online guide as a shortcut of the
// shell, or view the guide.
#pragma once

#include "tools/docsetup/DiscMenu.h"

namespace docsetup {

class TfrmDocs : public TDiscMenu
{
    Q_OBJECT

public:
    explicit TfrmDocs(const DiscServices& services);

protected:
    void buttonClick(int position) override;

private:
    void imgAdobeClick();
    void imgHGClick();
    void imgViewClick();
};

} // namespace docsetup
