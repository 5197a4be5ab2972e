/*
 * Stands in for the browser window with a fixed object name and title and the stored main form; a
 * command click ends in a not-available message named after the control that sent it.
 */
#include "admin/frame/LeastBrowser.h"

#include "admin/frame/Main.h"

#include <QAbstractButton>
#include <QAction>

namespace arkadmin {

TfrmLeastBase::TfrmLeastBase(QWidget* parent) : TPCForm(parent, ui::FormKind::Child)
{
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QStringLiteral("Arkelon Resources"));
}

void TfrmLeastBase::StartUp(TfrmMain* main)
{
    frmMain = main;
}

void TfrmLeastBase::MainFormBtnClick(QObject* sender)
{
    ShowCommandNotAvailable(sender);
}

void ShowCommandNotAvailable(QObject* sender)
{
    // Stays empty for a sender that is neither an action nor a button.
    QString caption;
    if (const auto* item = qobject_cast<QAction*>(sender))
        caption = item->text();
    else if (const auto* button = qobject_cast<QAbstractButton*>(sender))
        caption = button->toolTip();
    TfrmMain::ShowNotAvailable(caption.toStdString());
}

} // namespace arkadmin
