/*
 * Runs a print job as a chain of events rather than a loop. A click on Print checks both fields,
 * sets LabelsLeft and calls nextLabel, which sends one record; ProcessMsg takes the answer, counts
 * the copy and starts tmrPause, and the timer calls nextLabel again until no copies are left.
 * ReqKind marks the one record that awaits an answer, and a message arriving without it is
 * dropped. A run that finishes, cannot send or is aborted ends in ready, which puts the controls,
 * bar and cursor back.
 */
#include "admin/storage/PrnLabel.h"

#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/storage/LabelJobRules.h"

#include "shell/shared/THGInterface.h"
#include "ui/Handlers.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

constexpr int s_textLength = 40;
constexpr int s_countLength = 2;
constexpr int s_textHelpContext = 202;
constexpr int s_countHelpContext = 203;
constexpr int s_stepPerLabel = 10;
// The bar's range while nothing is printed: a range of 0 would show a busy bar.
constexpr int s_idleMaximum = 100;

const char* const s_description = "This process prints labels for volumes or other purposes. ";
const char* const s_olderDescription =
    "This process prints volume labels. Select the \"Load Blanks\" menu item instead if you want to generate valid "
    "volume IDs, print labels, and load blank volumes.";

QLabel* namedLabel(const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

void screenCursor(ui::Cursor cursor)
{
    ui::Screen::instance().setCursor(cursor);
}

} // namespace

TfrmPrnLabel::TfrmPrnLabel(QWidget* owner) : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmPrnLabel"));
    setWindowTitle(QStringLiteral("Print Label"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setWhatsThis(QStringLiteral("Prints copies of one label on the console server's label printer, one after "
                                "another. A fault the printer reports ends the printing with its message."));

    lblDesc = namedLabel("lblDesc", s_description);
    lblDesc->setWordWrap(true);
    Label1 = namedLabel("Label1", "Label text:");
    edtLabel = new QLineEdit;
    edtLabel->setObjectName(QStringLiteral("edtLabel"));
    edtLabel->setMaxLength(s_textLength);
    edtLabel->setProperty("HelpContext", s_textHelpContext);
    edtLabel->setWhatsThis(QStringLiteral("The text to print on each label, at most 40 characters, in upper case. "
                                          "It cannot begin with TB, which the console server reads as a printer "
                                          "status query."));
    lblCount = namedLabel("lblCount", "How many? :");
    edtCount = new QLineEdit(QStringLiteral("1"));
    edtCount->setObjectName(QStringLiteral("edtCount"));
    edtCount->setMaxLength(s_countLength);
    edtCount->setProperty("HelpContext", s_countHelpContext);
    edtCount->setWhatsThis(QStringLiteral("How many copies of the label to print, 1 to 99."));
    lblStatus = namedLabel("lblStatus", "Printer ready");
    lblStatus->setAlignment(Qt::AlignCenter);
    pbStatus = new QProgressBar;
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setRange(0, s_idleMaximum);
    pbStatus->setValue(0);
    pbStatus->setTextVisible(false);
    btnOK = new QPushButton(QStringLiteral("Print"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Done"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    tmrPause = new ui::TTimer(this);
    tmrPause->setEnabled(false);
    tmrPause->setInterval(kPauseMs);

    // The edit takes what is typed or pasted in upper case.
    ui::connect(edtLabel, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is put back afterwards. It does not
        // emit textEdited, so this handler is not entered again; textChanged does follow and
        // reaches edtLabelChange.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int position = edtLabel->cursorPosition();
        edtLabel->setText(upper);
        edtLabel->setCursorPosition(position);
    });
    ui::connect(edtLabel, &QLineEdit::textChanged, this, [this] { edtLabelChange(); });
    ui::connect(edtCount, &QLineEdit::textChanged, this, [this] { edtLabelChange(); });
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(tmrPause, &ui::TTimer::fired, this, [this] {
        // Stopped first so that one pause sends one copy; ProcessMsg starts it again after the
        // next answer.
        tmrPause->setEnabled(false);
        nextLabel();
    });

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edtLabel, 0, 1);
    fields->addWidget(lblCount, 1, 0);
    fields->addWidget(edtCount, 1, 1, Qt::AlignLeft);
    edtCount->setFixedWidth(edtCount->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDesc);
    layout->addLayout(fields);
    layout->addWidget(lblStatus);
    layout->addWidget(pbStatus);
    layout->addLayout(buttons);
    resize(380, 210);
}

// The choice of description waits for the showing because openLabelPrinting assigns frmMain only
// after the constructor has run.
void TfrmPrnLabel::FormShow()
{
    lblDesc->setText(QString::fromUtf8(frmMain && frmMain->OlderBuild() ? s_olderDescription : s_description));
    m_focusOnActivation = true;
}

void TfrmPrnLabel::FormActivate()
{
    // The focus goes to the label text when the dialog first becomes active; coming back from its own box keeps
    // the field the box named.
    if (!m_focusOnActivation)
        return;
    m_focusOnActivation = false;
    edtLabel->setFocus();
}

// Print becomes available on any change, even one that empties a field; the texts are judged when
// it is clicked. As ready switches the button off, a further run needs an edit first.
void TfrmPrnLabel::edtLabelChange()
{
    pbStatus->setValue(0);
    btnOK->setEnabled(true);
    btnCancel->setText(QStringLiteral("Cancel"));
}

bool TfrmPrnLabel::refuse(QLineEdit* field, const std::string& text)
{
    // The box runs its own event loop, in which the form and its fields may be destroyed, so the
    // field is touched only if the form is still there.
    const QPointer<TfrmPrnLabel> alive(this);
    GenFuncs::ShowErrorBox(text);
    if (alive)
        field->setFocus();
    return false;
}

void TfrmPrnLabel::btnOKClick()
{
    const std::string text = edtLabel->text().toStdString();
    if (const std::string refusal = labels::labelTextRefusal(text); !refusal.empty()) {
        refuse(edtLabel, refusal);
        return;
    }
    const labels::CountReading count = labels::readCount(edtCount->text().toStdString());
    if (count.refused) {
        refuse(edtCount, labels::kNoCount);
        return;
    }
    LabelsLeft = count.labels;
    screenCursor(ui::Cursor::HourGlass);
    lblStatus->setText(QStringLiteral("Printing in progress..."));
    setPrinting(true);
    // The range is set before the first send, as each answer moves the bar on by 10: it stands at
    // 30 after the third, if the range reaches that far.
    pbStatus->setRange(0, count.progressMaximum);
    nextLabel();
}

// Cancel is disabled with the rest, so during a run the window's own close is the way out.
void TfrmPrnLabel::setPrinting(bool printing)
{
    for (QWidget* control : {static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel),
                             static_cast<QWidget*>(edtLabel), static_cast<QWidget*>(edtCount)})
        control->setEnabled(!printing);
}

void TfrmPrnLabel::nextLabel()
{
    screenCursor(ui::Cursor::HourGlass);
    hgshared::THGInterface* intf = frmMain ? frmMain->Intf() : nullptr;
    // No copies left is the ordinary end, reached after the pause that follows the last answer:
    // two copies mean two sends and two pauses, and the third call lands here. A missing main form
    // or session ends the run the same way, without a message.
    if (LabelsLeft <= 0 || !intf || !intf->NetSend) {
        ready();
        return;
    }
    // Cut to 16 bits so that the tag kept in the form equals the one the record is built with.
    Tag = frmMain->NextTag() & 0xFFFF;
    const std::string text = edtLabel->text().toStdString();
    const Bytes record = buildPrnLabelRecord(uint16_t(Tag), text);
    // Set before the send, since ProcessMsg drops an answer that finds no kLabel; a failed send
    // takes it back.
    ReqKind = kLabel;
    if (intf->NetSend(uint16_t(intf->NetId), record.data(), int32_t(record.size())) != 0) {
        frmMain->LogDebug("\r\n>> F" + std::to_string(Tag) + ": PRNLABEL msg could not be sent");
        ReqKind = 0;
        ready();
        return;
    }
    frmMain->LogDebug("\r\n>> F" + std::to_string(Tag) + ": PRNLABEL msg: " + text);
}

void TfrmPrnLabel::ProcessMsg(std::span<const uint8_t> message)
{
    screenCursor(ui::Cursor::HourGlass);
    if (ReqKind != kLabel || message.empty() || message[0] != MT_PRNLABEL)
        return;
    ReqKind = 0; // the answer to this copy: a repeated one must not count another label
    const std::string abort = labels::abortText(readPrnLabelStatus(message));
    // The form is made ready before the box opens. LabelsLeft keeps its remainder until the next
    // click on Print sets it anew.
    if (!abort.empty()) {
        ready();
        GenFuncs::ShowErrorBox(abort); // the dialog is not touched after its box
        return;
    }
    --LabelsLeft;
    pbStatus->setValue(pbStatus->value() + s_stepPerLabel);
    pbStatus->repaint();
    tmrPause->setEnabled(true);
}

void TfrmPrnLabel::ready()
{
    tmrPause->setEnabled(false);
    // A maximum of 0 is the busy bar, which would go on moving after the run; other ranges are
    // kept.
    if (pbStatus->maximum() == 0)
        pbStatus->setRange(0, s_idleMaximum);
    pbStatus->setValue(0);
    // setPrinting enables all four controls, Print among them, so Print has to be switched off
    // after it.
    setPrinting(false);
    btnOK->setEnabled(false); // until the next change
    btnCancel->setText(QStringLiteral("Done"));
    screenCursor(ui::Cursor::Default);
    lblStatus->setText(QStringLiteral("Printer ready"));
}

ui::ModalResult openLabelPrinting(TfrmMain& main)
{
    const QPointer<TfrmPrnLabel> dialog(new TfrmPrnLabel(&main));          // the main form's child until released here
    // Declared after the pointer, the guard runs while the pointer still exists, on each way out
    // of the function.
    const auto release = qScopeGuard([&dialog] { delete dialog.data(); }); // null when it went with its owner
    main.CentreForm(dialog);
    // Needed before the showing: FormShow and nextLabel reach the main form through it.
    dialog->frmMain = &main;
    return main.ShowModalForm(*dialog);
}

} // namespace arkadmin
