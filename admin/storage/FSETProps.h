// TfrmFSProps, "FSET Properties": every property of one FSET (FSET and VSET, set by the opener), read from its SHOW
// FSET reply.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/FileDialogReaders.h"
#include "admin/storage/PropertiesDialog.h"

#include <string>

namespace arkadmin {

class TfrmFSProps : public TPropertiesDialog
{
public:
    static constexpr uint8_t kProperties = 1;

    explicit TfrmFSProps(QWidget* owner);

    std::string FSET;
    std::string VSET;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;

private:
    void readPlain(std::span<const uint8_t> message);
};

} // namespace arkadmin
