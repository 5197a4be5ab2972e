/*
 * Asks the user which segments to list and turns the answer into a query text. ask() builds the
 * window, runs it modally and returns the Hint that one of the two buttons left behind. The OK
 * handler checks the entries, packs them into a SegmentFilterChoice and lets segmentFilterQuery
 * write the text, while a failed check keeps the window open. A key filter on the tag box limits
 * what can be typed, and the two tick boxes enable the controls beside them.
 */
#include "admin/browser/SegFilter.h"

#include "admin/browser/SegmentFilterQuery.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/TextRoutines.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace arkadmin {

namespace {

// This is real text in the edit, not Qt's own placeholder, so the code has to recognise it:
// TagKeys clears it at the first printable key and btnOKClick treats it as no entry.
constexpr const char* s_placeholder = "(case sensitive)";

//! The tag box's keys: letters, digits, "*" and "_" (control keys pass); the placeholder goes with the first.
class TagKeys : public QObject
{
public:
    // The edit is the parent, so the filter is deleted along with it and m_edit cannot outlive its
    // target.
    explicit TagKeys(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

    // Returning true swallows the key; returning false lets the edit handle it. Only key presses
    // are examined.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        bool printable = false;
        // Keys without text, such as the arrows, skip the loop and pass. Backspace and Delete
        // carry control characters and pass as well, without clearing the placeholder.
        for (QChar ch : text) {
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                continue;
            printable = true;
            // The ASCII limit is needed because isLetterOrNumber also accepts letters and digits
            // of other scripts; "é" is refused, "e" is taken.
            const bool taken = ch.unicode() < 0x80 && (ch.isLetterOrNumber() || ch == '*' || ch == '_');
            if (!taken)
                return true;
        }
        // The box is emptied before the edit sees the key, so typing A over the placeholder leaves
        // just "A".
        if (printable && m_edit->text() == QLatin1String(s_placeholder))
            m_edit->clear();
        return false;
    }

private:
    QLineEdit* m_edit;
};

// Carries the date over to the Qt-free type that segmentFilterQuery takes.
FilterDay dayOf(const QDate& date)
{
    return FilterDay{date.year(), date.month(), date.day()};
}

// Starts disabled to match an unticked chkLoaded; chkClick enables it later.
QDateEdit* datePicker(const char* name)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setEnabled(false);
    return picker;
}

} // namespace

TfrmSegFilter::TfrmSegFilter(QWidget* owner) : TPCForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmSegFilter"));
    setWindowTitle(QStringLiteral(" Filter List"));
    edtTag = new QLineEdit(QString::fromLatin1(s_placeholder));
    edtTag->setObjectName(QStringLiteral("edtTag"));
    edtTag->setMaxLength(40);
    edtTag->installEventFilter(new TagKeys(edtTag));
    chkLoaded = new QCheckBox(QStringLiteral("Loaded between:"));
    chkLoaded->setObjectName(QStringLiteral("chkLoaded"));
    dtpLBDate = datePicker("dtpLBDate");
    lblAnd = new QLabel(QStringLiteral("and"));
    lblAnd->setEnabled(false);
    dtpLEDate = datePicker("dtpLEDate");
    chkStatus = new QCheckBox(QStringLiteral("Current status:"));
    chkStatus->setObjectName(QStringLiteral("chkStatus"));
    cbxStatus = new QComboBox;
    cbxStatus->setObjectName(QStringLiteral("cbxStatus"));
    cbxStatus->addItems({QStringLiteral("Validated"), QStringLiteral("Invalidated")});
    cbxStatus->setEnabled(false);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    ui::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Both boxes share one handler, which reads their states afresh and so needs no sender.
    for (QCheckBox* box : {chkLoaded, chkStatus})
        ui::connect(box, &QCheckBox::toggled, this, [this] { chkClick(); });

    auto* criteria = new QGridLayout;
    criteria->addWidget(new QLabel(QStringLiteral("Load ID or Tag:")), 0, 0);
    criteria->addWidget(edtTag, 0, 1, 1, 3);
    criteria->addWidget(chkLoaded, 1, 0);
    criteria->addWidget(dtpLBDate, 1, 1);
    criteria->addWidget(lblAnd, 1, 2);
    criteria->addWidget(dtpLEDate, 1, 3);
    criteria->addWidget(chkStatus, 2, 0);
    criteria->addWidget(cbxStatus, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The widgets above were created without a parent; installing this layout makes the form their
    // parent, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filter segments display based on the following criteria. ")));
    layout->addLayout(criteria);
    layout->addLayout(buttons);
}

// Sets the status and both dates to their starting values; the tag and the tick boxes are left as
// they are.
void TfrmSegFilter::FormShow()
{
    cbxStatus->setCurrentIndex(0);
    dtpLBDate->setDate(QDate::currentDate());
    dtpLEDate->setDate(QDate::currentDate());
}

void TfrmSegFilter::FormActivate()
{
    edtTag->setFocus();
}

void TfrmSegFilter::chkClick()
{
    for (QWidget* control :
         {static_cast<QWidget*>(dtpLBDate), static_cast<QWidget*>(lblAnd), static_cast<QWidget*>(dtpLEDate)})
        control->setEnabled(chkLoaded->isChecked());
    cbxStatus->setEnabled(chkStatus->isChecked());
}

// Each failed check returns before Hint or the modal result is set, so the user can correct the
// entry in the same window.
void TfrmSegFilter::btnOKClick()
{
    SegmentFilterChoice choice;
    choice.tag = edtTag->text().toStdString();
    // The trimmed text serves only this test; choice.tag keeps the blanks and segmentFilterQuery
    // trims them itself.
    const std::string_view tag = GenFuncs::trimBlanks(choice.tag);
    if (tag.empty() || tag == s_placeholder) {
        GenFuncs::ShowErrorBox(
            "You must provide a Load ID or Segment Tag. An asterisk is valid as a wild card character.");
        return;
    }
    if (chkLoaded->isChecked()) {
        // Equal dates pass and select a single day.
        if (dtpLBDate->date() > dtpLEDate->date()) {
            GenFuncs::ShowErrorBox("The second date specified is earlier than the first date specified.");
            dtpLEDate->setFocus();
            return;
        }
        choice.loadedFrom = dayOf(dtpLBDate->date());
        choice.loadedTo = dayOf(dtpLEDate->date());
    }
    // Left unset when the box is not ticked, which puts no condition on the state.
    if (chkStatus->isChecked())
        choice.invalidated = cbxStatus->currentText() == QLatin1String("Invalidated");
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    // ask() reads Hint once the modal loop has ended, so it is set before the modal result.
    Hint = QString::fromStdString(segmentFilterQuery(choice));
    setModalResult(ui::ModalResult::Ok);
}

void TfrmSegFilter::btnCancelClick()
{
    Hint = QStringLiteral("CANCEL");
    setModalResult(ui::ModalResult::Cancel);
}

std::string TfrmSegFilter::ask(TfrmMain* main)
{
    // A window of its own, not owned by the main form: it cannot go while its modal loop runs.
    auto filter = std::make_unique<TfrmSegFilter>(nullptr);
    // The form was built without an owner, so the instance is handed over here, before any show
    // handler runs.
    filter->frmMain = main;
    filter->ShowModal();
    return filter->Hint.toStdString();
}

} // namespace arkadmin
