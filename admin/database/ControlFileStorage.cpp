/*
 * Holds the wizard page on which a subspace and a control file name are chosen, and turns the
 * widgets' state into the two strings the file writing needs. The wizard first calls proposeFile,
 * which also fixes the folder the chooser opens in, and adds one list entry per subspace row. At
 * the end it reads subspace() and fileName(), which take the values straight from the widgets, so
 * nothing has to be kept in step. No file is written here.
 */
#include "admin/database/ControlFileStorage.h"

#include "admin/database/ControlFiles.h"
#include "admin/database/FormHelpers.h"
#include "admin/frame/AdminPrefs.h"
#include "admin/frame/Main.h"

#include "ui/FileChooser.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace arkadmin {

namespace {

using forms::named;

} // namespace

TControlFileStorage::TControlFileStorage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsStorage"));
    radRotate = named(new QRadioButton(QStringLiteral("Rotate subspaces")), "radRotate");
    radRotate->setChecked(true);
    radSubspace = named(new QRadioButton(QStringLiteral("Use subspace:")), "radSubspace");
    cbxSubspaces = named(new QComboBox, "cbxSubspaces");
    cbxSubspaces->setEnabled(false);
    edtFileName = named(new QLineEdit, "edtFileName");
    btnBrowse = named(new QPushButton(QStringLiteral("...")), "btnBrowse");
    btnBrowse->setToolTip(QStringLiteral("Browse"));
    btnBrowse->setMaximumWidth(30);
    // Choosing Rotate unchecks this button, as sibling radio buttons exclude each other, so
    // toggled arrives then too and the list is disabled again.
    ui::connect(radSubspace, &QRadioButton::toggled, this, [this] { radSubspaceClick(); });
    ui::connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a storage option:")), 0, 0, 1, 3);
    layout->addWidget(radRotate, 1, 0, 1, 3);
    layout->addWidget(radSubspace, 2, 0);
    layout->addWidget(cbxSubspaces, 2, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Enter a file name for the control file:")), 3, 0, 1, 3);
    layout->addWidget(edtFileName, 4, 0, 1, 2);
    layout->addWidget(btnBrowse, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Click Finish to write out the file.")), 5, 0, 1, 3);
    layout->setRowStretch(6, 1);
}

std::filesystem::path TControlFileStorage::scriptFolder(const TfrmMain* main)
{
    if (!AdminPrefs.ScriptDir.empty())
        return AdminPrefs.ScriptDir;
    return defaultScriptFolder(main ? main->environment().installationFolder : std::filesystem::path());
}

void TControlFileStorage::proposeFile(const TfrmMain* main, std::string_view name)
{
    m_folder = scriptFolder(main);
    // An absolute name would replace the folder, since that is how a path's / operator joins.
    edtFileName->setText(QString::fromStdString((m_folder / std::string(name)).string()));
}

void TControlFileStorage::addSubspace(std::string_view number, std::string_view objectType)
{
    cbxSubspaces->addItem(QString::fromStdString(database::subspaceEntry(number, objectType)));
    // Some entry must be current once a row exists, because subspace() takes "no selection" for
    // rotation.
    if (cbxSubspaces->currentIndex() < 0)
        cbxSubspaces->setCurrentIndex(0);
}

std::string TControlFileStorage::subspace() const
{
    // An empty list with "Use subspace" checked also gives the empty operand, which the control
    // file writes as ROTATE.
    if (!radSubspace->isChecked() || cbxSubspaces->currentIndex() < 0)
        return {};
    return database::subspaceOperand(cbxSubspaces->currentText().toStdString());
}

std::string TControlFileStorage::fileName() const
{
    return edtFileName->text().toStdString();
}

void TControlFileStorage::radSubspaceClick()
{
    cbxSubspaces->setEnabled(radSubspace->isChecked());
}

void TControlFileStorage::btnBrowseClick()
{
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Save;
    // The folder stays the one set by proposeFile, even when the user has since typed a path
    // elsewhere.
    request.folder = QString::fromStdString(m_folder.string());
    request.filter = QStringLiteral("Load control files (*.ldr)|*.LDR");
    request.fileName = edtFileName->text();
    request.defaultExtension = QStringLiteral("ldr");
    request.askOverwrite = false; // Finish asks, and offers appending where the wizard can
    const std::optional<QString> chosen = ui::chooseFile(window(), request);
    // A cancelled chooser gives no value, and the name typed before is kept.
    if (chosen && !chosen->isEmpty())
        edtFileName->setText(*chosen);
}

} // namespace arkadmin
