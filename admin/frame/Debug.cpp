/*
 * Shows diagnostics lines in a text box and, when switched on, also appends them to a log. addLine
 * is the way in: it masks the line, adds the time if asked, then feeds the window and the log. The
 * check marks in clbOptions are the only record of the options; option reads them on every line,
 * so a change takes effect from the next one. Switching the log on or off runs through
 * clbOptionsClick, which starts or stops the session in m_log.
 */
#include "admin/frame/Debug.h"

#include "admin/frame/MessageBoxes.h"
#include "admin/frame/ModalScope.h"
#include "admin/frame/SecretMask.h"

#include "ui/Handlers.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

namespace arkadmin {

namespace {

// The label keeps this gap to the window's right edge.
constexpr int s_labelMargin = 20;

QToolButton* toolButton(const char* name, const char* hint)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(hint));
    button->setToolTip(QString::fromLatin1(hint));
    return button;
}

// Only the window gets this form; the log receives the line with its own line breaks. "\r\n" is
// replaced first so that it becomes one break, and any "\r" left over is removed.
QString shownText(const std::string& line)
{
    QString text = QString::fromStdString(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.remove(QChar('\r'));
    return text;
}

} // namespace

// prefs is kept as a reference and must outlive the window. LogDir is read afresh whenever a
// folder is needed, so a changed preference is picked up without reopening the window.
TfrmDebug::TfrmDebug(QWidget* parent, const TrecPrefs& prefs, std::filesystem::path fallbackLogFolder,
                     ui::FormKind kind)
    : ui::TForm(parent, kind), m_prefs(prefs), m_log(std::move(fallbackLogFolder))
{
    setWindowTitle(QStringLiteral("Diagnostics"));

    btnClear = toolButton("btnClear", "Clear");
    btnSave = toolButton("btnSave", "Save");
    btnOptions = toolButton("btnOptions", "Options");
    btnOptions->setCheckable(true);
    lblLogging = new QLabel(QStringLiteral("Logging: Off"));
    lblLogging->setObjectName(QStringLiteral("lblLogging"));
    lblLogging->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    clbOptions = new QListWidget;
    clbOptions->setObjectName(QStringLiteral("clbOptions"));
    // Items are added in the order of kDebugOptionTexts, and option finds them by the value of
    // DebugOption. The two must stay in the same order.
    for (std::string_view text : kDebugOptionTexts) {
        auto* item = new QListWidgetItem(QString::fromUtf8(text.data(), qsizetype(text.size())), clbOptions);
        // The list turns the check over itself on any click on an item (see clbOptionsClick).
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    clbOptions->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Limits the list to the height of its rows, taking the first row's height for all of them,
    // plus a few pixels for the frame.
    clbOptions->setMaximumHeight(clbOptions->sizeHintForRow(0) * int(kDebugOptionTexts.size()) + 8);
    clbOptions->hide();

    mmoDebug = new QPlainTextEdit;
    mmoDebug->setObjectName(QStringLiteral("mmoDebug"));
    mmoDebug->setReadOnly(true);
    mmoDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* tools = new QHBoxLayout;
    tools->addWidget(btnClear);
    tools->addWidget(btnSave);
    tools->addWidget(btnOptions);
    tools->addWidget(lblLogging, 1);
    tools->addSpacing(s_labelMargin);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addWidget(clbOptions);
    layout->addWidget(mmoDebug, 1);

    // A replaceable function, so that a save can run without a dialog on screen. The default
    // returns std::nullopt on cancel, which btnSaveClick takes as nothing to do.
    chooseSaveFile = [this](const QString& startFolder) -> std::optional<QString> {
        QFileDialog dialog(this, QStringLiteral("Save"), startFolder, QStringLiteral("Text files (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        const ModalScope modal;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    };

    ui::connect(btnClear, &QToolButton::clicked, this, &TfrmDebug::btnClearClick);
    ui::connect(btnSave, &QToolButton::clicked, this, &TfrmDebug::btnSaveClick);
    ui::connect(btnOptions, &QToolButton::clicked, this, &TfrmDebug::btnOptionsClick);
    ui::connect(clbOptions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Turns the check over before calling clbOptionsClick, which reads the new state. Setting
        // the state does not emit itemClicked, so the handler does not call itself.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        clbOptionsClick();
    });
}

bool TfrmDebug::option(DebugOption option) const
{
    const QListWidgetItem* item = clbOptions->item(static_cast<int>(option));
    // An option without an item in the list counts as off.
    return item != nullptr && item->checkState() == Qt::Checked;
}

void TfrmDebug::addLine(std::string_view text)
{
    // Masking comes before everything else, so neither the window nor the log gets the unmasked
    // text.
    std::string line = maskPasswords(text);
    if (option(DebugOption::Timestamp))
        line = timestampedLine(line, localNow());
    mmoDebug->appendPlainText(shownText(line));
    // Follows the newest line, even when the user had scrolled up.
    mmoDebug->verticalScrollBar()->setValue(mmoDebug->verticalScrollBar()->maximum());
    if (option(DebugOption::LogToFile)) {
        // A log file that cannot be written loses the line; the window keeps it.
        (void)m_log.append(line);
    }
}

void TfrmDebug::btnClearClick()
{
    if (GenFuncs::ConfirmBox("Clear contents of Diagnostic window?"))
        mmoDebug->clear();
}

QString TfrmDebug::startFolder() const
{
    return QString::fromStdString(m_log.folderFor(m_prefs.LogDir).string());
}

void TfrmDebug::btnSaveClick()
{
    const auto chosen = chooseSaveFile(startFolder());
    if (!chosen)
        return;
    std::ofstream file(std::filesystem::path(chosen->toStdString()), std::ios::trunc);
    file << mmoDebug->toPlainText().toStdString() << '\n';
    // Closing writes out what is still buffered. Testing the stream only afterwards also catches a
    // failure at that point, such as a full disk, and a file that never opened.
    file.close();
    if (file)
        GenFuncs::ShowInfoBox("Diagnostic information sucessfully written to file.");
    else
        GenFuncs::ShowErrorBox("Unable to save to file due to unknown error. Check disk free space.");
}

void TfrmDebug::btnOptionsClick()
{
    clbOptions->setVisible(btnOptions->isChecked());
}

void TfrmDebug::clbOptionsClick()
{
    // Runs for a click on any option, so it looks at the current state instead of asking which
    // item changed. With logging off it stops the session each time.
    if (!option(DebugOption::LogToFile)) {
        m_log.stop();
        lblLogging->setText(QStringLiteral("Logging: Off"));
        return;
    }
    // Every click while logging is on starts a new file A; a folder that cannot take it loses the lines.
    (void)m_log.startSession(m_prefs.LogDir, localNow());
    // The name is read after startSession, so that the label shows the file of the session just
    // started.
    lblLogging->setText(QStringLiteral("Logging to: ") + QString::fromStdString(m_log.fileA().string()));
}

void TfrmDebug::FormActivate()
{
    if (setContextHelpEnabled)
        setContextHelpEnabled(false);
    // An empty line marks each activation in the text. It bypasses addLine, so it gets no time and
    // does not reach the log.
    mmoDebug->appendPlainText(QString());
}

void TfrmDebug::FormDeactivate()
{
    if (setContextHelpEnabled)
        setContextHelpEnabled(true);
    if (btnOptions->isChecked()) {
        // The list is hidden explicitly because setChecked does not emit clicked, so
        // btnOptionsClick would not run. Afterwards the button and the list agree again.
        clbOptions->hide();
        btnOptions->setChecked(false);
    }
}

void TfrmDebug::FormClose(ui::CloseAction& action)
{
    action = ui::CloseAction::Free;
}

} // namespace arkadmin
