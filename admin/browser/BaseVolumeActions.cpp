// The browser's catalogue operations on volumes and VSETs, VSET creation and the VSET filter.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::UncatalogVolume()
{
    standIn("UncatalogVolume");
}

void TfrmBase::UncatalogVSET()
{
    standIn("UncatalogVSET");
}

void TfrmBase::CatalogVSET()
{
    standIn("CatalogVSET");
}

void TfrmBase::CatalogVolumeVSET()
{
    standIn("CatalogVolumeVSET");
}

void TfrmBase::ValidateVolume()
{
    standIn("ValidateVolume");
}

void TfrmBase::CreateVSET()
{
    standIn("CreateVSET");
}

void TfrmBase::CloneVSET()
{
    standIn("CloneVSET");
}

void TfrmBase::FilterVSETs()
{
    standIn("FilterVSETs");
}

void TfrmBase::EraseVolume()
{
    standIn("EraseVolume");
}

void TfrmBase::EraseVSET()
{
    standIn("EraseVSET");
}

} // namespace arkadmin
