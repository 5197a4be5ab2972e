/*
 * Runs the documentation window, whose buttons install the reader, register the guide with the
 * shell, open the guide or go back. buttonClick turns a button's position into one of the
 * handlers, which reach the disc and the system through m_services. The reader is looked up anew
 * at each click, so one installed while the window is open is found the next time. Viewing without
 * a reader leads into the install handler.
 */
#include "tools/docsetup/TfrmDocs.h"

#include "tools/docsetup/GuideShortcut.h"
#include "ui/DialogService.h"

#include <QFileInfo>

namespace docsetup {

namespace {

// The values are button positions, so they must keep the order of the list in docsButtons.
enum Button
{
    imgAdobe,
    imgHG,
    imgView,
    imgExit
};

const char* const ReaderSetupPath = "Adobe Acrobat/acroinst";

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<ButtonDefinition>& docsButtons()
{
    static const std::vector<ButtonDefinition> buttons{
        {QStringLiteral("imgAdobe"), QStringLiteral("Install the Adobe Acrobat Reader."),
         QStringLiteral("Install the Reader")},
        {QStringLiteral("imgHG"),
         QStringLiteral("Create a shortcut on the Helmgate selection bar for the Online Guide."),
         QStringLiteral("Guide Shortcut")},
        {QStringLiteral("imgView"), QStringLiteral("View the Online Guide."), QStringLiteral("View the Guide")},
        {QStringLiteral("imgExit"), QStringLiteral("Exit documents setup."), QStringLiteral("Back")},
    };
    return buttons;
}

} // namespace

TfrmDocs::TfrmDocs(const DiscServices& services)
    : TDiscMenu(services, QStringLiteral("Online Documentation"), QColor(120, 60, 140), docsButtons())
{
    setObjectName(QStringLiteral("frmDocs"));
    setAllButtonsLook(0);
}

void TfrmDocs::buttonClick(int position)
{
    switch (position) {
    case -1: // the hidden imgEmpty acts as imgAdobe
    case imgAdobe:
        imgAdobeClick();
        break;
    case imgHG:
        imgHGClick();
        break;
    case imgView:
        imgViewClick();
        break;
    case imgExit:
        close();
        break;
    default:
        break;
    }
}

void TfrmDocs::imgAdobeClick()
{
    if (m_services.readerPath()) {
        const ui::ModalResult answer = ui::messageBox(
            ui::MessageKind::Confirmation,
            QStringLiteral("Adobe Acrobat Reader is already installed.  Would you like to re-install it?"),
            {ui::ModalResult::Yes, ui::ModalResult::No});
        // Only No stops here; another answer goes on to the setup program.
        if (answer == ui::ModalResult::No)
            return;
    }
    // The message also covers a setup file that exists but is not executable, since
    // startDiscProgram returns false for both.
    if (!m_services.startDiscProgram(m_services.discPath(ReaderSetupPath)))
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("The setup file for Adobe Acrobat could not be found."));
}

void TfrmDocs::imgHGClick()
{
    const GuideOutcome outcome = registerOnlineGuide(m_services);
    ui::messageBox(outcome.created ? ui::MessageKind::Plain : ui::MessageKind::Error, outcome.text);
}

void TfrmDocs::imgViewClick()
{
    // The reader runs in its own folder: "/usr/bin/xdg-open" gives "/usr/bin" as the working
    // directory.
    if (const std::optional<std::string> reader = m_services.readerPath()) {
        // The reader gets the guide as its one argument, however the disc's path is spelt.
        if (m_services.start)
            m_services.start(*reader, {m_services.discPath(GuideRelativePath)},
                             QFileInfo(QString::fromStdString(*reader)).absolutePath().toStdString());
        close();
        return;
    }
    // Turns null if the window is deleted while the question is open; without it the call below
    // could run on a destroyed object.
    QPointer<TfrmDocs> self(this);
    const ui::ModalResult answer = ui::messageBox(
        ui::MessageKind::Confirmation,
        QStringLiteral("Before you can view the Online Guide, you must install the Adobe Acrobat Reader.\nWould you "
                       "like to install the Acrobat Reader now?"),
        {ui::ModalResult::Yes, ui::ModalResult::No});
    // Accepting runs the same path as the install button. The guide is not opened afterwards; that
    // takes another click.
    if (self && answer != ui::ModalResult::No)
        imgAdobeClick();
}

} // namespace docsetup
