/*
 * Sets up the browser window, keeps the main form's pointer and answers its commands with a "not
 * available" notice.
 */
#include "admin/frame/Base.h"

#include "admin/frame/Main.h"

#include <QAbstractButton>
#include <QAction>

namespace arkadmin {

TfrmBase::TfrmBase(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("Arkelon Resources"));
}

void TfrmBase::StartUp(TfrmMain* main)
{
    frmMain = main;
}

void TfrmBase::MainFormBtnClick(QObject* sender)
{
    QString caption;
    // Actions are named by their text, buttons by their tool tip; any other sender leaves the
    // caption empty.
    if (const auto* item = qobject_cast<QAction*>(sender))
        caption = item->text();
    else if (const auto* button = qobject_cast<QAbstractButton*>(sender))
        caption = button->toolTip();
    TfrmMain::ShowNotAvailable(caption.toStdString());
}

} // namespace arkadmin
