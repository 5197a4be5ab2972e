// The browser's move, import and export of volumes and VSETs, which run in sessions of their own.
#include "admin/browser/Base.h"

namespace arkadmin {

void TfrmBase::MoveVolume()
{
    standIn("MoveVolume");
}

void TfrmBase::MoveVSET()
{
    standIn("MoveVSET");
}

void TfrmBase::ImportIntoVSET()
{
    standIn("ImportIntoVSET");
}

void TfrmBase::ImportVSET()
{
    standIn("ImportVSET");
}

void TfrmBase::ExportVolume()
{
    standIn("ExportVolume");
}

void TfrmBase::ExportVSET()
{
    standIn("ExportVSET");
}

} // namespace arkadmin
