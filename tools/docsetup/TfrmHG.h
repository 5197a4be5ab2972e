// The software sub-menu: starts the setup programs of the disc's components.
#pragma once

#include "tools/docsetup/DiscMenu.h"

namespace docsetup {

class TfrmHG : public TDiscMenu
{
    Q_OBJECT

public:
    explicit TfrmHG(const DiscServices& services);

protected:
    void buttonClick(int position) override;
};

} // namespace docsetup
