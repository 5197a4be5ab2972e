/*
 * Leads the user from log files to a report definition over three stacked pages. btnNextClick
 * drives it: takeFiles checks the selected files, opens the first and sets the time range, then
 * the chosen report and its options become rules and a readable definition, and the last page
 * closes the dialog with Ok. Every page change goes through showPage, which also sets the buttons
 * for the new page. The log opened on the first page is kept, since the definition text and the
 * time fields need it later.
 */
#include "reports/USelect.h"

#include "reports/Main.h"
#include "reports/PluginState.h"
#include "reports/Settings.h"
#include "reports/TimeEntry.h"
#include "reports/actlog/ConversionError.h"
#include "reports/actlog/LogFileNameTime.h"
#include "reports/actlog/LogTime.h"
#include "reports/actlog/TALog.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace arkeo {
namespace {

constexpr const char* NextText = "&Next >";
constexpr const char* FinishText = "Finish";
const QString InvalidFileText = QStringLiteral("The selected file is not a valid Arkelon Activity Log file.");

void errorBox(const QString& text)
{
    ui::messageBox(ui::MessageKind::Error, text);
}

//! Upper-cases what is typed.
void upperCase(QLineEdit* edit)
{
    // textEdited comes from the user's typing and not from setText, so the correction below does
    // not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (text != text.toUpper()) {
            // setText moves the cursor to the end; without restoring it, typing in the middle of
            // the text would jump.
            const int cursor = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(cursor);
        }
    });
}

} // namespace

TfrmUSelect::TfrmUSelect(QWidget* owner, const QString& folder, TfrmMain* main)
    : ui::TForm(owner), m_folder(folder), m_main(main)
{
    setObjectName(QStringLiteral("frmUSelect"));
    setWindowTitle(QStringLiteral("Activity Log Report Generator Setup"));
    // The controls have to exist before FormCreate, which fills the lists and shows the first
    // page.
    buildControls();
    FormCreate();
}

TfrmUSelect::~TfrmUSelect() = default;

void TfrmUSelect::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    nbWizard = new QStackedWidget(this);
    nbWizard->setObjectName(QStringLiteral("nbWizard"));
    pgFileSelect = buildFilePage();
    pgReportSelect = buildReportPage();
    pgFinishUp = buildFinishPage();
    // The order of the pages is the order of the wizard: btnBackClick goes to the page one index
    // lower.
    nbWizard->addWidget(pgFileSelect);
    nbWizard->addWidget(pgReportSelect);
    nbWizard->addWidget(pgFinishUp);
    layout->addWidget(nbWizard, 1);

    auto* buttons = new QHBoxLayout;
    btnBack = new QPushButton(QStringLiteral("< &Back"), this);
    btnNext = new QPushButton(QLatin1String(NextText), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addStretch(1);
    for (QPushButton* button : {btnBack, btnNext, btnCancel, btnHelp})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    // Cancel closes the dialog by its modal result. Next has none, because it ends the dialog only
    // on the last page, where btnNextClick sets Ok itself.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);
    ui::connect(btnNext, &QPushButton::clicked, this, &TfrmUSelect::btnNextClick);
    ui::connect(btnBack, &QPushButton::clicked, this, &TfrmUSelect::btnBackClick);
    ui::connect(btnHelp, &QPushButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    resize(560, 400);
}

QWidget* TfrmUSelect::buildFilePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("FileSelect"));
    auto* grid = new QGridLayout(page);
    lbDir = new QListWidget(page);
    lbDir->setObjectName(QStringLiteral("lbDir"));
    lbDir->setWhatsThis(QStringLiteral("Double-click a folder to open it."));
    lbFiles = new QListWidget(page);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFiles->setWhatsThis(QStringLiteral("Select one or more activity log files."));
    lblLogDate = new QLabel(page);
    lblLogDate->setObjectName(QStringLiteral("lblLogDate"));
    grid->addWidget(new QLabel(QStringLiteral("Folders:"), page), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Files:"), page), 0, 1);
    grid->addWidget(lbDir, 1, 0);
    grid->addWidget(lbFiles, 1, 1);
    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("Log date:"), page));
    date->addWidget(lblLogDate, 1);
    grid->addLayout(date, 2, 0, 1, 2);
    // The visible text is indented and holds only the folder's name, so the full path is kept in
    // the item's data. It is read into a string before setFolder clears the list and deletes the
    // item.
    ui::connect(lbDir, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* item) { setFolder(item->data(Qt::UserRole).toString()); });
    ui::connect(lbFiles, &QListWidget::itemClicked, this, [this] { lbFilesClick(); });
    return page;
}

QWidget* TfrmUSelect::buildReportPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ReportSelect"));
    auto* grid = new QGridLayout(page);
    lbRepTypes = new QListWidget(page);
    lbRepTypes->setObjectName(QStringLiteral("lbRepTypes"));
    // Sorting by name separates the row from the report's number, so the number travels in the
    // item's data and the row must not be used for it.
    lbRepTypes->setSortingEnabled(true);
    grid->addWidget(new QLabel(QStringLiteral("Available reports:"), page), 0, 0);
    grid->addWidget(lbRepTypes, 1, 0, 3, 1);

    nbOptions = new QStackedWidget(page);
    nbOptions->setObjectName(QStringLiteral("nbOptions"));
    auto* sql = new QWidget(nbOptions);
    sql->setObjectName(QStringLiteral("SQL Response Time Filters"));
    auto* sqlLayout = new QGridLayout(sql);
    cbTransType = new QComboBox(sql);
    cbTransType->setObjectName(QStringLiteral("cbTransType"));
    cbTransType->addItems({QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"), QStringLiteral("BOTH")});
    edDBName = new QLineEdit(sql);
    edDBName->setObjectName(QStringLiteral("edDBName"));
    sqlLayout->addWidget(new QLabel(QStringLiteral("Transaction type:"), sql), 0, 0);
    sqlLayout->addWidget(cbTransType, 0, 1);
    sqlLayout->addWidget(new QLabel(QStringLiteral("Database name:"), sql), 1, 0);
    sqlLayout->addWidget(edDBName, 1, 1);
    sqlLayout->setRowStretch(2, 1);
    auto* vset = new QWidget(nbOptions);
    vset->setObjectName(QStringLiteral("VSET Filter"));
    auto* vsetLayout = new QGridLayout(vset);
    edVSetFilter = new QLineEdit(vset);
    edVSetFilter->setObjectName(QStringLiteral("edVSetFilter"));
    upperCase(edVSetFilter);
    vsetLayout->addWidget(new QLabel(QStringLiteral("VSET:"), vset), 0, 0);
    vsetLayout->addWidget(edVSetFilter, 0, 1);
    vsetLayout->setRowStretch(1, 1);
    auto* blank = new QWidget(nbOptions);
    blank->setObjectName(QStringLiteral("Blank"));
    // lbRepTypesClick picks these pages by index: 0 for the SQL filters, 1 for the VSET filter and
    // 2 for the blank page. Keep the order in step with it.
    nbOptions->addWidget(sql);
    nbOptions->addWidget(vset);
    nbOptions->addWidget(blank);
    nbOptions->setCurrentWidget(blank);
    grid->addWidget(nbOptions, 1, 1);

    edStartTime = new QLineEdit(page);
    edStartTime->setObjectName(QStringLiteral("edStartTime"));
    edEndTime = new QLineEdit(page);
    edEndTime->setObjectName(QStringLiteral("edEndTime"));
    auto* range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("From:"), page), 0, 0);
    range->addWidget(edStartTime, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("To:"), page), 1, 0);
    range->addWidget(edEndTime, 1, 1);
    grid->addLayout(range, 2, 1);
    // Both signals are needed: moving with the keyboard changes the row without a click, and a
    // click on the row that is already current changes no row.
    ui::connect(lbRepTypes, &QListWidget::itemClicked, this, [this] { lbRepTypesClick(); });
    ui::connect(lbRepTypes, &QListWidget::currentRowChanged, this, [this] { lbRepTypesClick(); });
    // editingFinished comes on Enter and when the field loses the focus, so a time is checked once
    // it has been entered and not at each key.
    ui::connect(edStartTime, &QLineEdit::editingFinished, this, &TfrmUSelect::edStartTimeExit);
    ui::connect(edEndTime, &QLineEdit::editingFinished, this, &TfrmUSelect::edEndTimeExit);
    return page;
}

QWidget* TfrmUSelect::buildFinishPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("FinishUp"));
    auto* layout = new QVBoxLayout(page);
    auto* caption = new QLabel(
        QStringLiteral("The Activity Log report will be generated according to the following definition:"), page);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    // This box also stores the result: definitionLines reads the definition back from it. It is
    // read-only so that the text keeps matching the rules, and unwrapped so that each line shows
    // as one.
    memDefinition = new QPlainTextEdit(page);
    memDefinition->setObjectName(QStringLiteral("memDefinition"));
    memDefinition->setReadOnly(true);
    memDefinition->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memDefinition, 1);
    return page;
}

void TfrmUSelect::FormCreate()
{
    setFolder(m_folder);
    for (int n = 1; n <= AlogReportCount; ++n) {
        // Passing the list as parent inserts the item at once, at its sorted place; the number is
        // then set through the pointer, which stays valid wherever the item landed.
        auto* item = new QListWidgetItem(reportName(n), lbRepTypes);
        item->setData(Qt::UserRole, n);
    }
    // Starts with no report chosen, so chosenReport gives 0 and Next stays disabled on the second
    // page until the user picks one.
    lbRepTypes->setCurrentRow(-1);
    lbRepTypes->clearSelection();
    cbTransType->setCurrentIndex(0);
    showPage(pgFileSelect);
}

// Shows a folder in both lists and makes it the base for takeFiles. An empty name stands for the
// root. For "/var/log" the folder list holds "/", "var" and "log", each two spaces deeper than the
// one before, then the subfolders of "log" one step deeper again.
void TfrmUSelect::setFolder(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? QDir::rootPath() : folder);
    m_folder = dir.absolutePath();
    lbDir->clear();
    // The path from "/" down to the folder, then its subfolders.
    QStringList parts = m_folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto* root = new QListWidgetItem(path, lbDir);
    root->setData(Qt::UserRole, path);
    QString indent;
    for (const QString& part : parts) {
        indent += QStringLiteral("  ");
        // The root already ends in a slash, so the first part is appended without another: "/"
        // gives "/var", and that gives "/var/log".
        path = path.endsWith(QLatin1Char('/')) ? path + part : path + QLatin1Char('/') + part;
        auto* item = new QListWidgetItem(indent + part, lbDir);
        item->setData(Qt::UserRole, path);
    }
    // Marks the open folder itself. This has to come before the subfolders are added, while the
    // folder is still the last row.
    lbDir->setCurrentRow(lbDir->count() - 1);
    indent += QStringLiteral("  ");
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(indent + sub, lbDir);
        item->setData(Qt::UserRole, dir.filePath(sub));
    }
    lbFiles->clear();
    // The suffix is compared without regard to case, so "A.LOG" is listed as well as "a.log".
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (file.suffix().compare(QLatin1String("log"), Qt::CaseInsensitive) == 0)
            lbFiles->addItem(file.fileName());
    // The file list is new and nothing in it is chosen, so the old date goes and Next waits for a
    // click on a file.
    lblLogDate->clear();
    if (nbWizard->currentWidget() == pgFileSelect)
        btnNext->setEnabled(false);
}

// Shows the time carried in the name of the current file and lets Next follow from it. Only this
// one name is looked at here; takeFiles checks all the selected ones.
void TfrmUSelect::lbFilesClick()
{
    QListWidgetItem* item = lbFiles->currentItem();
    if (!item)
        return;
    const QString time = actlog::LogFileNameTime(item->text());
    lblLogDate->setText(time);
    btnNext->setEnabled(!time.contains(QLatin1String("Invalid")));
}

// Gives the number of the selected report, or 0 when none is selected. FormCreate numbers the
// reports from 1, so 0 cannot be mistaken for one.
int TfrmUSelect::chosenReport() const
{
    const QList<QListWidgetItem*> chosen = lbRepTypes->selectedItems();
    return chosen.isEmpty() ? 0 : chosen.front()->data(Qt::UserRole).toInt();
}

void TfrmUSelect::lbRepTypesClick()
{
    const int report = chosenReport();
    if (report == 0)
        return;
    switch (optionsOf(report)) {
    case ReportOptions::SqlFilters:
        nbOptions->setCurrentIndex(0);
        break;
    case ReportOptions::VsetFilter:
        nbOptions->setCurrentIndex(1);
        break;
    case ReportOptions::None:
        nbOptions->setCurrentIndex(2);
        break;
    }
    // Next belongs to the page on show, so a change in this list may enable it only while the
    // report page is visible.
    if (nbWizard->currentWidget() == pgReportSelect)
        btnNext->setEnabled(true);
}

// Switches the page and works out all the button states afresh, so that a page reached with Back
// offers Next according to what is still chosen on it.
void TfrmUSelect::showPage(QWidget* page)
{
    nbWizard->setCurrentWidget(page);
    btnBack->setEnabled(page != pgFileSelect);
    btnNext->setText(QLatin1String(page == pgFinishUp ? FinishText : NextText));
    // An empty date means that no file has been clicked since the folder was opened; a current
    // item alone is therefore not enough.
    if (page == pgFileSelect)
        btnNext->setEnabled(lbFiles->currentItem() && !lblLogDate->text().contains(QLatin1String("Invalid")) &&
                            !lblLogDate->text().isEmpty());
    else if (page == pgReportSelect)
        btnNext->setEnabled(chosenReport() != 0);
    else
        btnNext->setEnabled(true);
}

// Checks the selection and takes it over. The member fields are written only after every check has
// passed, so a false return leaves the earlier files, log and times as they were.
bool TfrmUSelect::takeFiles()
{
    QStringList files;
    // Goes by row and not by the order of the clicks, so the files come out sorted by name. The
    // first and last entries used below depend on that.
    for (int i = 0; i < lbFiles->count(); ++i)
        if (lbFiles->item(i)->isSelected())
            files << QDir(m_folder).filePath(lbFiles->item(i)->text());
    if (files.isEmpty())
        return false;
    for (const QString& file : files)
        if (actlog::LogFileNameTime(QFileInfo(file).fileName()) == QLatin1String(actlog::InvalidLogFileNameText)) {
            errorBox(QStringLiteral("The file name %1 carries no time stamp.").arg(QFileInfo(file).fileName()));
            return false;
        }
    // Only the first file is opened. It counts as an activity log when it has record types and a
    // first time other than "none".
    auto log = std::make_unique<actlog::TALog>(files.front().toStdString());
    const QString first = QString::fromStdString(log->FirstTime());
    if (log->TypeCount() == 0 || first.isEmpty() || first == QLatin1String("none")) {
        errorBox(InvalidFileText);
        return false;
    }
    QDateTime start;
    QDateTime end;
    // The range runs from the first record of the first file to the time in the name of the last
    // file, so the later files need not be read here. A text that cannot be converted is reported
    // like an invalid file.
    try {
        start = actlog::DisplayToDateTime(actlog::LogTimeToDisplay(first));
        end = actlog::DisplayToDateTime(actlog::LogFileNameTime(QFileInfo(files.back()).fileName()));
    } catch (const actlog::ConversionError&) {
        errorBox(InvalidFileText);
        return false;
    }
    // Everything has succeeded, so the results are stored together. The time fields are
    // overwritten too, which discards times typed for an earlier selection.
    m_log = std::move(log);
    LogFiles = files;
    StartTime = start;
    EndTime = end;
    edStartTime->setText(actlog::DateTimeToDisplay(StartTime));
    edEndTime->setText(actlog::DateTimeToDisplay(EndTime));
    if (m_main)
        SaveLastLogDir(m_main->registry(), pluginState().Current, files.front().toStdString());
    return true;
}

void TfrmUSelect::btnNextClick()
{
    QWidget* page = nbWizard->currentWidget();
    if (page == pgFileSelect) {
        if (takeFiles())
            showPage(pgReportSelect);
    } else if (page == pgReportSelect) {
        // The number is stored before the check, so it is 0 when no report is selected, and the
        // page then stays.
        ReportNo = chosenReport();
        if (ReportNo == 0)
            return;
        // The options of all reports are collected, including those on hidden option pages;
        // BuildRules gets the report's number along with them.
        RuleChoices choices;
        choices.TransType = cbTransType->currentText();
        choices.DBName = edDBName->text();
        choices.VSet = edVSetFilter->text();
        // The rules come first because the definition text is made from them. Both are built again
        // each time this page is left with Next, so changes made after Back take effect.
        Rules = BuildRules(ReportNo, choices);
        memDefinition->setPlainText(ShowDefinition(ReportNo, Rules, m_log.get(), fromText(), toText()).join('\n'));
        showPage(pgFinishUp);
    } else {
        setModalResult(ui::ModalResult::Ok);
    }
}

void TfrmUSelect::btnBackClick()
{
    const int index = nbWizard->currentIndex();
    if (index > 0)
        showPage(nbWizard->widget(index - 1));
}

QString TfrmUSelect::fromText() const
{
    return edStartTime->text();
}

QString TfrmUSelect::toText() const
{
    return edEndTime->text();
}

// Splitting an empty text gives one empty line, so the result has at least one entry.
QStringList TfrmUSelect::definitionLines() const
{
    return memDefinition->toPlainText().split(QLatin1Char('\n'));
}

void TfrmUSelect::edStartTimeExit()
{
    // The field can also lose the focus when another page comes up, and before takeFiles has
    // succeeded there is no log and no range to check against.
    if (nbWizard->currentWidget() == pgReportSelect && m_log)
        timeEntryExit(edStartTime, StartTime, "From", StartTime, EndTime);
}

void TfrmUSelect::edEndTimeExit()
{
    if (nbWizard->currentWidget() == pgReportSelect && m_log)
        timeEntryExit(edEndTime, EndTime, "To", StartTime, EndTime);
}

} // namespace arkeo
