/*
 * Builds a password dialog out of three masked edits and decides on closing whether the typed
 * entry counts as a result. The setters shape it before it is shown: a change of set or case puts
 * fresh validators on the edits, and a known current password opens a third row. Enter in the
 * retype edit closes the form, FormCloseQuery compares the entries and records the outcome in
 * m_hasResult, and TakeResult reads the new entry accordingly, so it must run while the dialog
 * still exists.
 */
#include "admin/frame/PWFlds.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace arkadmin {

namespace {

// Holds from construction on, and again when SetMaxLength gets zero or a negative length.
constexpr int kDefaultMaxLength = 32;

//! Drops the characters outside the set and forces the case, for typed and pasted text alike.
class PasswordValidator final : public QValidator
{
public:
    PasswordValidator(TValidSets set, TCharCase charCase, QObject* parent)
        : QValidator(parent), m_set(set), m_case(charCase)
    {
    }

    // Repairs the text in place and accepts it, so a paste with one bad character keeps the rest.
    // The cursor moves to the count of kept characters that stood before it: with vcQNStyle and
    // Upper, "ab!c" with the cursor at 3 becomes "ABC" with the cursor at 2.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            QChar c = input[i];
            if (!passwordCharAllowed(m_set, c))
                continue;
            if (m_case == TCharCase::Upper)
                c = c.toUpper();
            else if (m_case == TCharCase::Lower)
                c = c.toLower();
            kept.append(c);
            if (i < pos)
                ++keptBeforeCursor;
        }
        if (kept != input) {
            input = kept;
            pos = keptBeforeCursor;
        }
        return Acceptable;
    }

private:
    TValidSets m_set;
    TCharCase m_case;
};

//! Reads an edit's text into a secret and wipes the copy it was read through.
void readSecret(const QLineEdit& edit, SecretText& into)
{
    QString text = edit.text();
    QByteArray bytes = text.toUtf8();
    into.assign(std::string_view(bytes.constData(), size_t(bytes.size())));
    bytes.fill('\0');
    text.fill(QChar(0));
}

// Compares the UTF-8 bytes exactly, letter case included; two empty entries match.
bool sameEntry(const QLineEdit& a, const QLineEdit& b)
{
    SecretText first;
    SecretText second;
    readSecret(a, first);
    readSecret(b, second);
    return first.reveal() == second.reveal();
}

//! Yes or No, after a beep; true for Yes.
bool askAgain(const QString& question)
{
    ui::beep();
    return ui::messageBox(ui::MessageKind::Confirmation, question, {ui::ModalResult::Yes, ui::ModalResult::No}) ==
           ui::ModalResult::Yes;
}

} // namespace

bool passwordCharAllowed(TValidSets set, QChar c)
{
    // Plain ASCII ranges rather than QChar::isLetter, which would let accented letters through.
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    if (u == u'$' || u == u'_')
        return true;
    return u == u'!' && set == TValidSets::vcPCStyle;
}

TfrmPWFlds::TfrmPWFlds(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmPWFlds"));
    setWindowTitle(QStringLiteral("Enter Passwords"));
    // A single border with the system menu only: no sizing, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    const auto makeLabel = [this](const char* name, const char* text, int top) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QString::fromUtf8(name));
        label->setGeometry(8, top, 52, 16);
        return label;
    };
    const auto makeEdit = [this](const char* name, int top) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setGeometry(64, top, 140, 21);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*" for each character
        edit->setMaxLength(kDefaultMaxLength);
        edit->installEventFilter(this);
        return edit;
    };
    // The Current and New rows share one place until SetCurrent moves the lower two down.
    lblCurrent = makeLabel("lblCurrent", "Current:", 8);
    edtCurrent = makeEdit("edtCurrent", 4);
    lblNew = makeLabel("lblNew", "New:", 8);
    edtNew = makeEdit("edtNew", 4);
    lblRetype = makeLabel("lblRetype", "Retype:", 32);
    edtRetype = makeEdit("edtRetype", 28);
    lblCurrent->hide();
    edtCurrent->hide();
    setFixedSize(214, 78);
    applyFilter();
}

TfrmPWFlds::~TfrmPWFlds()
{
    // The edits are children that the base class frees later, so they can still be reached here.
    for (QLineEdit* edit : {edtCurrent, edtNew, edtRetype})
        edit->clear();
}

// Moves the New and Retype rows down by 24 pixels, the same amount by which the height grows from
// 78 to 102. Call it before the form is shown, since FormShow picks the first focus from
// m_asksCurrent.
void TfrmPWFlds::SetCurrent(std::string_view current)
{
    m_current.assign(current);
    m_asksCurrent = true;
    setFixedSize(width(), 102);
    lblNew->move(lblNew->x(), 32);
    edtNew->move(edtNew->x(), 28);
    lblRetype->move(lblRetype->x(), 56);
    edtRetype->move(edtRetype->x(), 52);
    lblCurrent->show();
    edtCurrent->show();
}

void TfrmPWFlds::SetValidChars(TValidSets set)
{
    m_set = set;
    applyFilter();
}

void TfrmPWFlds::SetCharCase(TCharCase charCase)
{
    m_case = charCase;
    applyFilter();
}

void TfrmPWFlds::SetMaxLength(int length)
{
    for (QLineEdit* edit : {edtCurrent, edtNew, edtRetype})
        edit->setMaxLength(length > 0 ? length : kDefaultMaxLength);
}

void TfrmPWFlds::applyFilter()
{
    for (QLineEdit* edit : {edtCurrent, edtNew, edtRetype}) {
        // The new validator goes in before the old one is deleted, so the edit holds no dangling
        // pointer in between. On the first call there is no old one, and deleting null does
        // nothing.
        const QValidator* old = edit->validator();
        edit->setValidator(new PasswordValidator(m_set, m_case, edit));
        delete old;
    }
}

void TfrmPWFlds::TakeResult(SecretText& result) const
{
    if (m_hasResult)
        readSecret(*edtNew, result);
    else
        result.clear();
}

void TfrmPWFlds::FormShow()
{
    if (m_asksCurrent)
        edtCurrent->setFocus(Qt::OtherFocusReason);
    else
        edtNew->setFocus(Qt::OtherFocusReason);
}

void TfrmPWFlds::FormCloseQuery(bool& canClose)
{
    // Each attempt starts afresh; answering No to the first question is what takes the result
    // away. An untouched dialog with no current password set passes both comparisons and leaves an
    // empty entry as its result.
    m_hasResult = true;
    // Without a current password to compare with, the (hidden, empty) entry matches.
    SecretText typedCurrent;
    readSecret(*edtCurrent, typedCurrent);
    if (typedCurrent.reveal() != m_current.reveal()) {
        if (askAgain(QStringLiteral("The Current Password entry is incorrect. Would you like to re-enter it?")))
            canClose = false;
        else
            m_hasResult = false;
        // Whatever the answer, the retype is not looked at after a wrong current password, so one
        // attempt asks at most one question.
        return;
    }
    if (!sameEntry(*edtNew, *edtRetype)) {
        // No: the user declined to retype, and the new entry stands as typed.
        if (askAgain(QStringLiteral(
                "The Retype Password entry does not match the New entry. Would you like to re-enter it?")))
            canClose = false;
    }
}

bool TfrmPWFlds::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the other two edits goes on to the base class. Returning true ends the key press
    // here, so it is not handled a second time.
    if (watched == edtRetype && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            close(); // the closing checks decide whether it goes and with what
            return true;
        }
    }
    return ui::TForm::eventFilter(watched, event);
}

} // namespace arkadmin
