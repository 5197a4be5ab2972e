/*
 * Leads the user page by page to a new shortcut and writes it to the registry at the end.
 * btnNextClick and btnBackClick choose the next page from the current page's name, m_type and
 * m_needsSystem, while the change handlers decide when Next is enabled. For a module that needs an
 * Arkelon system, choosing a server starts a connection through the router; its notices come back
 * to connectionStatus and connectionReceive, which fill the list. SaveShortcut checks the names,
 * writes the records and closes the form.
 */
#include "shell/TfrmConfigWizard.h"

#include "shell/ConsoleRecords.h"
#include "shell/ConsoleRegistry.h"
#include "shell/DataSourceRegistry.h"
#include "ui/FileChooser.h"
#include "shell/TfrmHGServerDef.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"

#include "transport/Qvrnetmt.h"

#include "platform/Registry.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hgframe {

using ui::FileRequest;
using ui::chooseFile;
using ui::programFileRequest;

namespace {

// These are the object names of the pages: showPage looks a page up by them and the Next and Back
// handlers compare against them, so each must be unique.
const QString PageShortcut = QStringLiteral("Shortcut");
const QString PageModule = QStringLiteral("HGModule");
const QString PageDataSource = QStringLiteral("DataSourceName");
const QString PageDocument = QStringLiteral("OnlineDoc");
const QString PageApplication = QStringLiteral("UserApp");
const QString PageParameters = QStringLiteral("Parameters");
const QString PageWorkingDir = QStringLiteral("WorkingDir");
const QString PageShortcutName = QStringLiteral("ShortcutName");

const QString NextCaption = QStringLiteral("&Next  >");
// Set whenever Back is pressed. It has to differ from FinishOnDataSourceCaption, because
// btnNextClick reads the button's text to learn whether the data-source page is the last one.
const QString NextAgainCaption = QStringLiteral("&Next >");
const QString FinishCaption = QStringLiteral("&Finish");
// Next reads "Finish" when the data-source page is the last one; pressing it there saves.
const QString FinishOnDataSourceCaption = QStringLiteral("Finish");

const QString UnableToConnect =
    QStringLiteral("Unable to connect to the selected HG Server.\nBe sure it is running then try again.");

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton* browseButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setFixedWidth(32);
    return button;
}

QHBoxLayout* fieldWithButton(QLineEdit* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QComboBox* dropDownList(const QString& name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    return combo;
}

} // namespace

TfrmConfigWizard::TfrmConfigWizard(QWidget* owner, platform::Registry& registry, ConnectionRouter& router,
                                   WizardShortcutType presetType)
    : ui::TForm(owner, ui::FormKind::Window), m_registry(registry), m_router(router), m_presetType(presetType)
{
    setObjectName(QStringLiteral("frmConfigWizard"));
    setWindowTitle(QStringLiteral("HG Client Configuration Wizard"));
    // Pages come before buttons, yet their signal handlers use btnNext. That works because those
    // handlers run on user input, by which time createButtons has set the pointer.
    createPages();
    createButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nbPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    resize(500, 340);

    // Server and system controls stay hidden until a module is chosen, as cbModulesChange decides
    // from its needs. Hiding the system controls also sets the flag behind qnShown.
    showPage(PageShortcut);
    showServerControls(false);
    showQNControls(false);
}

TfrmConfigWizard::~TfrmConfigWizard()
{
    // The router must not deliver to a wizard that has gone.
    m_router.forgetOwner(this);
    // The cursor is set for the whole screen, so closing the wizard while it still waits for a
    // server would leave the busy cursor behind.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
}

QWidget* TfrmConfigWizard::addPage(const QString& name)
{
    // The page must be a direct child of nbPages, since showPage searches no deeper.
    auto* page = new QWidget(nbPages);
    page->setObjectName(name);
    nbPages->addWidget(page);
    return page;
}

void TfrmConfigWizard::createPages()
{
    nbPages = new QStackedWidget(this);
    nbPages->setObjectName(QStringLiteral("nbPages"));

    QWidget* shortcut = addPage(PageShortcut);
    rgType = new QGroupBox(QStringLiteral("Shortcut type"), shortcut);
    rgType->setObjectName(QStringLiteral("rgType"));
    rgTypeButtons = new QButtonGroup(rgType);
    auto* typeLayout = new QVBoxLayout(rgType);
    // The ids 0, 1 and 2 are cast to WizardShortcutType in btnNextClick and from it in FormShow,
    // so the order of these captions must follow the enum's values.
    int id = 0;
    for (const QString& caption :
         {QStringLiteral("HG module"), QStringLiteral("Online document"), QStringLiteral("User application")}) {
        auto* button = new QRadioButton(caption, rgType);
        rgTypeButtons->addButton(button, id++);
        typeLayout->addWidget(button);
    }
    rgTypeButtons->button(0)->setChecked(true);
    auto* shortcutLayout = new QVBoxLayout(shortcut);
    shortcutLayout->addWidget(
        wrappedLabel(QStringLiteral("Choose the type of shortcut to create, then click Next."), shortcut));
    shortcutLayout->addWidget(rgType);
    shortcutLayout->addStretch(1);

    QWidget* module = addPage(PageModule);
    cbModules = dropDownList(QStringLiteral("cbModules"), module);
    lblMsg = wrappedLabel({}, module);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    cbServer = dropDownList(QStringLiteral("cbServer"), module);
    btnNew = new QPushButton(QStringLiteral("&New ..."), module);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    cbArkelon = dropDownList(QStringLiteral("cbArkelon"), module);
    lblServer = new QLabel(QStringLiteral("HG server:"), module);
    lblArkelon = new QLabel(QStringLiteral("Arkelon system:"), module);
    lblConnect = new QLabel(QStringLiteral("Connecting to HG server for Arkelon list."), module);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->hide();
    auto* moduleLayout = new QFormLayout(module);
    moduleLayout->addRow(QStringLiteral("HG module:"), cbModules);
    moduleLayout->addRow(lblMsg);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(cbServer, 1);
    serverRow->addWidget(btnNew);
    moduleLayout->addRow(lblServer, serverRow);
    moduleLayout->addRow(lblArkelon, cbArkelon);
    moduleLayout->addRow(lblConnect);

    QWidget* dataSource = addPage(PageDataSource);
    edDataSourceName = new QLineEdit(dataSource);
    edDataSourceName->setObjectName(QStringLiteral("edDataSourceName"));
    auto* dataSourceLayout = new QVBoxLayout(dataSource);
    dataSourceLayout->addWidget(wrappedLabel(
        QStringLiteral("Name the data source for this HG server and Arkelon system, or accept the default."),
        dataSource));
    dataSourceLayout->addWidget(edDataSourceName);
    dataSourceLayout->addStretch(1);

    // Builds a page with one field and a browse button. Field and button are taken as references
    // to the member pointers, so each call also fills in the two members that the handlers use
    // later.
    const auto filePage = [this](const QString& pageName, const QString& text, QLineEdit*& field,
                                 const QString& fieldName, QPushButton*& button, const QString& buttonName) {
        QWidget* page = addPage(pageName);
        field = new QLineEdit(page);
        field->setObjectName(fieldName);
        button = browseButton(buttonName, page);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(wrappedLabel(text, page));
        pageLayout->addLayout(fieldWithButton(field, button));
        pageLayout->addStretch(1);
    };
    filePage(PageDocument, QStringLiteral("Choose the online document for the shortcut, then click Next."), edDoc,
             QStringLiteral("edDoc"), btnDoc, QStringLiteral("btnDoc"));
    filePage(PageApplication, QStringLiteral("Choose the program for the shortcut, then click Next."), edApp,
             QStringLiteral("edApp"), btnApp, QStringLiteral("btnApp"));
    filePage(PageParameters, QStringLiteral("Enter the program's command-line parameters, if any, then click Next."),
             edParams, QStringLiteral("edParams"), btnParams, QStringLiteral("btnParams"));
    filePage(PageWorkingDir, QStringLiteral("Choose the program's working directory, then click Next."), edWorkingDir,
             QStringLiteral("edWorkingDir"), btnWorkingDir, QStringLiteral("btnWorkingDir"));

    QWidget* name = addPage(PageShortcutName);
    lblShortcutDSName = wrappedLabel({}, name);
    lblShortcutDSName->setObjectName(QStringLiteral("lblShortcutDSName"));
    edShortcutName = new QLineEdit(name);
    edShortcutName->setObjectName(QStringLiteral("edShortcutName"));
    auto* nameLayout = new QVBoxLayout(name);
    nameLayout->addWidget(lblShortcutDSName);
    nameLayout->addWidget(edShortcutName);
    nameLayout->addStretch(1);

    // activated fires when the user picks an item, not when code sets the index. Code that changes
    // a selection and needs the consequences calls the matching change handler itself, as
    // selectModule and btnNewClick do.
    ui::connect(cbModules, &QComboBox::activated, this, &TfrmConfigWizard::cbModulesChange);
    ui::connect(cbServer, &QComboBox::activated, this, &TfrmConfigWizard::cbServerChange);
    ui::connect(cbArkelon, &QComboBox::activated, this, &TfrmConfigWizard::cbArkelonChange);
    ui::connect(btnNew, &QPushButton::clicked, this, &TfrmConfigWizard::btnNewClick);
    ui::connect(btnDoc, &QPushButton::clicked, this, &TfrmConfigWizard::btnDocClick);
    ui::connect(btnApp, &QPushButton::clicked, this, &TfrmConfigWizard::btnAppClick);
    ui::connect(btnParams, &QPushButton::clicked, this, &TfrmConfigWizard::btnParamsClick);
    ui::connect(btnWorkingDir, &QPushButton::clicked, this, &TfrmConfigWizard::btnWorkingDirClick);
    // The field changes also when the wizard itself puts a name there.
    ui::connect(edDataSourceName, &QLineEdit::textChanged, this, [this] { m_newDataSource = true; });
    // textEdited reports typing but not setText, so fileChosen enables Next on its own.
    for (QLineEdit* field : {edDoc, edApp})
        ui::connect(field, &QLineEdit::textEdited, this, [this] { btnNext->setEnabled(true); });
}

void TfrmConfigWizard::createButtons()
{
    const auto button = [this](const QString& name, const QString& caption) {
        auto* created = new QPushButton(caption, this);
        created->setObjectName(name);
        return created;
    };
    btnBack = button(QStringLiteral("btnBack"), QStringLiteral("<  &Back"));
    btnBack->setEnabled(false);
    btnNext = button(QStringLiteral("btnNext"), NextCaption);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    btnHelp = button(QStringLiteral("btnHelp"), QStringLiteral("&Help"));
    // FIXME: there is no help file for the wizard on this platform; the button stays disabled.
    btnHelp->setEnabled(false);
    // Never shown: SaveShortcut clicks it from code to end the form with the result Ok.
    btnExit = button(QStringLiteral("btnExit"), QStringLiteral("Exit"));
    btnExit->hide();
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setButtonModalResult(btnExit, ui::ModalResult::Ok);
    setCancelButton(btnCancel);
    ui::connect(btnNext, &QPushButton::clicked, this, &TfrmConfigWizard::btnNextClick);
    ui::connect(btnBack, &QPushButton::clicked, this, &TfrmConfigWizard::btnBackClick);
}

void TfrmConfigWizard::FormShow()
{
    // The preset is applied once, so showing the form again does not move the wizard on by another
    // page.
    if (m_presetApplied || m_presetType == WizardShortcutType::None)
        return;
    m_presetApplied = true;
    if (QAbstractButton* type = rgTypeButtons->button(int(m_presetType)))
        type->setChecked(true);
    // Pressing Next from code skips the type page; Back still leads to it, because btnNextClick
    // enables that button.
    btnNextClick();
}

// --- filling ----------------------------------------------------------------------------------------------------

void TfrmConfigWizard::addModule(const std::string& module, uint32_t needsSystem)
{
    // Modules without a need for a system are left out, as are names already listed. The need is
    // stored as the item's data, where cbModulesChange picks it up.
    if (needsSystem == 0 || cbModules->findText(qt(module), Qt::MatchExactly) >= 0)
        return;
    cbModules->addItem(qt(module), needsSystem);
    // A combo box selects its first item by itself, which would look like a choice although
    // cbModulesChange never ran. The reset also drops an earlier selection, so add the modules
    // before calling selectModule.
    cbModules->setCurrentIndex(-1);
}

void TfrmConfigWizard::addServer(const std::string& address)
{
    if (address.empty() || cbServer->findText(qt(address), Qt::MatchExactly) >= 0)
        return;
    cbServer->addItem(qt(address));
    // Undoes the automatic selection of the first item, so that no server appears chosen before a
    // connection to it was tried.
    cbServer->setCurrentIndex(-1);
}

void TfrmConfigWizard::selectModule(const std::string& module)
{
    const int index = cbModules->findText(qt(module), Qt::MatchExactly);
    if (index < 0)
        return;
    cbModules->setCurrentIndex(index);
    cbModulesChange();
}

// --- the module page --------------------------------------------------------------------------------------------

void TfrmConfigWizard::showServerControls(bool shown)
{
    for (QWidget* control :
         {static_cast<QWidget*>(cbServer), static_cast<QWidget*>(btnNew), static_cast<QWidget*>(lblServer)})
        control->setVisible(shown);
}

void TfrmConfigWizard::showQNControls(bool shown)
{
    // Kept as a flag because isVisible is also false while another page is in front, and the later
    // pages still ask qnShown.
    m_qnShown = shown;
    cbArkelon->setVisible(shown);
    lblArkelon->setVisible(shown);
    // Enabled once a list has arrived.
    if (shown)
        cbArkelon->setEnabled(false);
}

bool TfrmConfigWizard::qnShown() const
{
    return m_qnShown;
}

// An empty string stands for no selection, here and in the two getters below; the enabling of Next
// and the data-source search rely on that.
std::string TfrmConfigWizard::selectedModule() const
{
    return cbModules->currentIndex() >= 0 ? cbModules->currentText().toStdString() : std::string();
}

std::string TfrmConfigWizard::selectedServer() const
{
    return cbServer->currentIndex() >= 0 ? cbServer->currentText().toStdString() : std::string();
}

std::string TfrmConfigWizard::selectedQN() const
{
    return cbArkelon->currentIndex() >= 0 ? cbArkelon->currentText().toStdString() : std::string();
}

void TfrmConfigWizard::cbModulesChange()
{
    // Server and system were chosen for the previous module's needs, so both are dropped. Next is
    // switched off as well and comes back at once only if the new module needs no further choice.
    cbServer->setCurrentIndex(-1);
    cbArkelon->setCurrentIndex(-1);
    btnNext->setEnabled(false);
    m_needsSystem = cbModules->currentIndex() >= 0 ? cbModules->currentData().toUInt() : 0;
    const ModuleNeeds needs = moduleNeeds(m_needsSystem, selectedModule());
    lblMsg->setText(qt(needs.message));
    showServerControls(needs.serverControls);
    showQNControls(needs.qnControls);
    if (needs.nextEnabled)
        btnNext->setEnabled(true);
}

void TfrmConfigWizard::btnNewClick()
{
    TfrmHGServerDef definition(this);
    if (definition.ShowModal() == ui::ModalResult::Cancel)
        return;
    // Builds the address as host, comma, port, for example alpha,4100. The lookup is exact, so the
    // same host with another port is a new entry.
    const QString address = definition.edServer->text() + QLatin1Char(',') + definition.edPort->text();
    int index = cbServer->findText(address, Qt::MatchExactly);
    if (index < 0) {
        cbServer->addItem(address);
        index = cbServer->count() - 1;
    } else {
        ui::messageBox(ui::MessageKind::Warning, QStringLiteral("The HG Server is already defined."));
    }
    // Reached for a duplicate too: after the warning the existing entry is selected and handled as
    // if the user had picked it.
    cbServer->setCurrentIndex(index);
    cbServerChange();
}

void TfrmConfigWizard::cbServerChange()
{
    const std::string server = selectedServer();
    // Without an Arkelon system to choose, the server alone completes the page and no connection
    // is made.
    if (!qnShown()) {
        btnNext->setEnabled(!server.empty());
        return;
    }
    if (server.empty())
        return;
    ui::Screen::instance().setCursor(ui::Cursor::AppStart);
    // The old list belongs to another server. Emptying it leaves no selection, and the handler
    // called next therefore disables Next until a new list arrives.
    cbArkelon->clear();
    cbArkelonChange();
    lblConnect->show();
    const int32_t netId = m_router.netConnect(this, server);
    if (netId <= 0) {
        // Refused at once (an address too long for the transport, no socket): no notice will come.
        showUnableToConnect();
        return;
    }
    // Remembers the latest attempt. If the user picks another server meanwhile, the failure of the
    // earlier connection no longer matches this id and shows no message.
    m_pendingNetId = netId;
}

void TfrmConfigWizard::cbArkelonChange()
{
    btnNext->setEnabled(cbArkelon->currentIndex() >= 0);
}

void TfrmConfigWizard::showUnableToConnect()
{
    lblConnect->hide();
    // Restored before the message box, which blocks until it is answered and would otherwise show
    // the busy cursor.
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    ui::messageBox(ui::MessageKind::Error, UnableToConnect);
}

// --- the wizard's connections -----------------------------------------------------------------------------------

void TfrmConfigWizard::connectionStatus(uint16_t netId, int16_t status)
{
    lblConnect->hide();
    // A successful connection is kept open for the reply, and the busy cursor stays until
    // connectionReceive gets it. A request that cannot be sent falls through to the failure
    // handling below.
    if (status == NS_CONNECTED) {
        const auto request = qnListRequest();
        if (m_router.netSend(netId, request.data(), int32_t(request.size())) == 0)
            return;
    }
    // The connection failed, closed or could not carry the request: it is of no more use.
    const bool pending = netId == m_pendingNetId;
    // This resets m_pendingNetId when the ids match, so the comparison has to be made beforehand.
    connectionEnded(netId);
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (pending)
        ui::messageBox(ui::MessageKind::Error, UnableToConnect); // nothing of the wizard is touched after it
}

void TfrmConfigWizard::connectionReceive(uint16_t netId, int32_t size, const char* data)
{
    // A negative size is raised to 0 first, because converted to size_t it would become a huge
    // length.
    for (const std::string& name : qnListNames({data, size_t(std::max(size, 0))}))
        cbArkelon->addItem(qt(name));
    cbArkelon->setEnabled(true);
    // With three names received the first is selected and Next becomes enabled; with an empty list
    // nothing is selected and Next stays off.
    if (cbArkelon->count() > 0)
        cbArkelon->setCurrentIndex(0);
    cbArkelonChange();
    cbArkelon->repaint();
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    // One reply is taken as the complete list, so the connection is closed here.
    connectionEnded(netId);
}

void TfrmConfigWizard::connectionEnded(uint16_t netId)
{
    m_router.netDisconnect(netId);
    // Only the matching id is cleared: if connection 5 ends while 7 is pending, 7 stays pending.
    if (netId == m_pendingNetId)
        m_pendingNetId = 0;
}

// --- moving through the pages -----------------------------------------------------------------------------------

void TfrmConfigWizard::showPage(const QString& name)
{
    // A name that matches no page leaves the current page in front.
    if (auto* page = nbPages->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        nbPages->setCurrentWidget(page);
}

QString TfrmConfigWizard::currentPage() const
{
    return nbPages->currentWidget() ? nbPages->currentWidget()->objectName() : QString();
}

bool TfrmConfigWizard::findDataSource()
{
    const std::optional<std::string> found =
        DataSourceRegistry(m_registry).find(m_dataSources, selectedServer(), selectedQN());
    // Writing the name fires textChanged, which marks the source as new; btnNextClick corrects the
    // flag afterwards.
    if (found)
        edDataSourceName->setText(qt(*found));
    return found.has_value();
}

void TfrmConfigWizard::proposeDataSourceName()
{
    edDataSourceName->setText(qt(proposedDataSourceName(selectedServer(), selectedQN(), qnShown())));
}

void TfrmConfigWizard::prepareShortcutPage()
{
    lblShortcutDSName->setText(
        qt(shortcutPageText(m_type, selectedModule(), edDataSourceName->text().toStdString(), qnShown())));
    // Documents and programs got their name from the chosen file, so just modules get a proposal.
    // It overwrites what the user typed if the page is reached a second time.
    if (m_type == WizardShortcutType::Module)
        edShortcutName->setText(qt(proposedShortcutName(selectedServer(), selectedQN(), qnShown())));
}

// Each branch handles leaving one page. Modules go on to the data source and then the name,
// documents straight to the name, and programs through parameters and working directory to the
// name. The page text is prepared just before the name page opens, because it depends on the
// choices made earlier.
void TfrmConfigWizard::btnNextClick()
{
    btnBack->setEnabled(true);
    const QString page = currentPage();
    if (page == PageShortcut) {
        m_type = WizardShortcutType(rgTypeButtons->checkedId());
        // The document and program pages start with Next off until a file is typed or chosen; the
        // module page sets it again below from the selections already present.
        btnNext->setEnabled(false);
        if (m_type == WizardShortcutType::OnlineDocument) {
            showPage(PageDocument);
        } else if (m_type == WizardShortcutType::Application) {
            showPage(PageApplication);
        } else {
            showPage(PageModule);
            // A module that needs a server only has no storage manager to pick.
            btnNext->setEnabled((!selectedServer().empty() && (!selectedQN().empty() || !qnShown())) ||
                                m_needsSystem == 2);
        }
    } else if (page == PageModule) {
        const bool found = findDataSource();
        if (!found)
            proposeDataSourceName();
        // Must follow the two calls above, whose setText may have set the flag. A found source
        // gives false and is not written again, but if the user later edits its name the flag
        // returns to true and a source is saved under the new name.
        m_newDataSource = !found;
        // With a need of 2 no shortcut is written, so the data-source page is the last one and
        // appears even when a source was found. Otherwise a found source skips that page.
        if (m_needsSystem == 2) {
            btnNext->setText(FinishOnDataSourceCaption);
            showPage(PageDataSource);
        } else if (found) {
            prepareShortcutPage();
            showPage(PageShortcutName);
            btnNext->setText(FinishCaption);
        } else {
            showPage(PageDataSource);
        }
    } else if (page == PageDataSource) {
        if (btnNext->text() == FinishOnDataSourceCaption) {
            SaveShortcut();
        } else {
            prepareShortcutPage();
            showPage(PageShortcutName);
            btnNext->setText(FinishCaption);
        }
    } else if (page == PageDocument) {
        // Deleting the text by hand also enables Next, so an empty field can get this far.
        if (edDoc->text().isEmpty()) {
            ui::messageBox(ui::MessageKind::Error, QStringLiteral("You must select a document."));
            return;
        }
        prepareShortcutPage();
        showPage(PageShortcutName);
        btnNext->setText(FinishCaption);
    } else if (page == PageApplication) {
        showPage(PageParameters);
    } else if (page == PageParameters) {
        showPage(PageWorkingDir);
    } else if (page == PageWorkingDir) {
        prepareShortcutPage();
        showPage(PageShortcutName);
        btnNext->setText(FinishCaption);
    } else if (page == PageShortcutName) {
        // If a check fails SaveShortcut shows its message and returns false, and the wizard simply
        // stays on this page.
        SaveShortcut();
    }
}

void TfrmConfigWizard::btnBackClick()
{
    const QString page = currentPage();
    if (page == PageModule || page == PageDocument || page == PageApplication)
        showPage(PageShortcut);
    else if (page == PageDataSource)
        showPage(PageModule);
    else if (page == PageParameters)
        showPage(PageApplication);
    else if (page == PageWorkingDir)
        showPage(PageParameters);
    else if (page == PageShortcutName)
        showPage(m_type == WizardShortcutType::Module           ? PageDataSource
                 : m_type == WizardShortcutType::OnlineDocument ? PageDocument
                                                                : PageWorkingDir);
    // The first page has nothing before it. The caption is reset as well, so going back from a
    // final data-source page removes its Finish, and Next sets it again when that page is reached
    // once more.
    btnBack->setEnabled(currentPage() != PageShortcut);
    btnNext->setEnabled(true);
    btnNext->setText(NextAgainCaption);
}

// --- saving -----------------------------------------------------------------------------------------------------

bool TfrmConfigWizard::SaveShortcut()
{
    const std::string shortcut = edShortcutName->text().toStdString();
    // False in one case: a module with a need of 2, for which just the data source is stored. The
    // shortcut name is then not checked as a key name.
    const bool writesShortcut = m_type != WizardShortcutType::Module || m_needsSystem != 2;
    if (shortcut.empty() && m_needsSystem != 2) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("You must provide a name for the shortcut."));
        return false;
    }
    // A name becomes a key name: one holding '\' would address another key.
    if (writesShortcut && !isValidKeyName(shortcut)) {
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("A shortcut name must not contain \"\\\"."));
        return false;
    }
    const std::string dataSource = edDataSourceName->text().toStdString();
    // An existing source is merely referred to, so its name is checked only when a new key will be
    // created from it.
    if (m_type == WizardShortcutType::Module && m_newDataSource && !isValidKeyName(dataSource)) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("A data source name must not be empty or contain \"\\\"."));
        return false;
    }

    // The checks above all come before the first write, so a rejected name leaves the registry
    // untouched. For a module the data source is written ahead of the shortcut that refers to it
    // by name.
    ConsoleRegistry consoles(m_registry);
    switch (m_type) {
    case WizardShortcutType::Module:
        if (m_newDataSource)
            DataSourceRegistry(m_registry).write(dataSource, {selectedQN(), selectedServer()});
        if (m_needsSystem != 2)
            consoles.writeModuleShortcut(selectedModule(), shortcut, dataSource);
        break;
    case WizardShortcutType::OnlineDocument:
        consoles.writeDocumentShortcut(shortcut, edDoc->text().toStdString());
        break;
    case WizardShortcutType::Application:
        consoles.writeApplicationShortcut(shortcut, edApp->text().toStdString(), edParams->text().toStdString(),
                                          edWorkingDir->text().toStdString());
        break;
    case WizardShortcutType::None:
        break;
    }
    // Closes the form with Ok, the result assigned to this button in createButtons.
    btnExit->click();
    return true;
}

// --- choosing files ---------------------------------------------------------------------------------------------

void TfrmConfigWizard::fileChosen(QLineEdit* field, const QString& path)
{
    field->setText(path);
    const std::string file = path.toStdString();
    // Fills in the later pages from the chosen file, replacing earlier entries there. Typing a
    // path by hand does not do this, so those fields then keep what they had.
    edShortcutName->setText(qt(shortcutNameForFile(file)));
    edWorkingDir->setText(qt(folderOfFile(file)));
    btnNext->setEnabled(true);
}

void TfrmConfigWizard::btnDocClick()
{
    FileRequest request;
    // The chooser starts in the folder of the current entry; cancelling returns no value and
    // changes nothing.
    request.folder = QFileInfo(edDoc->text()).path();
    request.filter = QStringLiteral("Documents (*.doc *.pdf *.txt)|*.doc;*.pdf;*.txt|All Files (*.*)|*.*");
    if (const std::optional<QString> file = chooseFile(this, request))
        fileChosen(edDoc, *file);
}

void TfrmConfigWizard::btnAppClick()
{
    const FileRequest request = programFileRequest(QFileInfo(edApp->text()).path());
    if (const std::optional<QString> file = chooseFile(this, request))
        fileChosen(edApp, *file);
}

void TfrmConfigWizard::btnParamsClick()
{
    FileRequest request;
    request.folder = QFileInfo(edParams->text()).path();
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    // The chosen path replaces the whole parameter text; shortcut name and working directory are
    // left alone.
    if (const std::optional<QString> file = chooseFile(this, request))
        edParams->setText(*file);
}

void TfrmConfigWizard::btnWorkingDirClick()
{
    FileRequest request;
    request.kind = FileRequest::Kind::Directory;
    request.folder = edWorkingDir->text();
    const std::optional<QString> folder = chooseFile(this, request);
    if (!folder)
        return;
    // The chooser may return a folder that is not there yet. Any answer but Yes, or a failed
    // creation, returns with the field unchanged, so a folder set from here exists at that moment.
    if (!QFileInfo(*folder).isDir()) {
        if (ui::messageBox(ui::MessageKind::Confirmation,
                           QStringLiteral("The specified directory does not exist. Create it?"),
                           {ui::ModalResult::Yes, ui::ModalResult::No}) != ui::ModalResult::Yes)
            return;
        // mkpath also creates missing parent folders.
        if (!QDir().mkpath(*folder)) {
            ui::messageBox(ui::MessageKind::Error, QStringLiteral("Unable to create directory ") + *folder);
            return;
        }
    }
    edWorkingDir->setText(*folder);
}

} // namespace hgframe
