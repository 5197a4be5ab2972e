/*
 * Lays out a small dialog of three exclusive choices and an OK button, and takes no action on the
 * choice itself. Two choices are too long for a radio button, which cannot wrap its text, so each
 * is a bare button beside a wrapping label that passes left clicks on to it. The widgets are made
 * without a parent and get the dialog as theirs when its layout is installed, which also makes the
 * three buttons one exclusive group.
 */
#include "admin/frame/SWCompat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QRadioButton* choice(const char* name, const QString& text)
{
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

//! The word-wrapped text of a long choice, beside its button; a click on it checks the button.
class ChoiceLabel : public QLabel
{
public:
    ChoiceLabel(const QString& text, QRadioButton* button) : QLabel(text), m_button(button)
    {
        setWordWrap(true);
        setBuddy(button);
        // The button has no text of its own, so a screen reader would otherwise find it nameless.
        button->setAccessibleName(text);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Checks instead of toggling, so a second click leaves the choice as it is.
        if (event->button() == Qt::LeftButton)
            m_button->setChecked(true);
        QLabel::mousePressEvent(event);
    }

private:
    QRadioButton* m_button;
};

} // namespace

TfrmSWCompat::TfrmSWCompat(QWidget* owner) : ui::TForm(owner, ui::FormKind::Window)
{
    setObjectName(QStringLiteral("frmSWCompat"));
    setWindowTitle(QStringLiteral("Incompatible Software"));
    // CustomizeWindowHint drops the default title-bar controls and WindowTitleHint brings back the
    // title alone, so the bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    auto* label = new QLabel(QStringLiteral("Incompatible Arkelon/QD and Arkelon/Admin versions have been detected. "
                                            "Select one of the following options:"));
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    radChange = choice("radChange", {});
    lblChange = new ChoiceLabel(QStringLiteral("End this program and automatically change my Helmgate shortcut to "
                                               "use the correct Arkelon/Admin version. Then I'll restart the "
                                               "program."),
                                radChange);
    lblChange->setObjectName(QStringLiteral("lblChange"));
    radContinue = choice("radContinue", {});
    lblContinue = new ChoiceLabel(
        QStringLiteral("Continue working - database administration features will not be available."), radContinue);
    lblContinue->setObjectName(QStringLiteral("lblContinue"));
    radEnd = choice("radEnd", QStringLiteral("End this program."));
    // Exclusive buttons cannot be clicked off, so from here on one choice is checked whenever the
    // dialog is read.
    radChange->setChecked(true);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    setDefaultButton(btnOK);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);

    auto* choices = new QGridLayout;
    choices->setColumnStretch(1, 1);
    // Top alignment keeps the button level with the first line of its wrapped label.
    choices->addWidget(radChange, 0, 0, Qt::AlignTop);
    choices->addWidget(lblChange, 0, 1);
    choices->addWidget(radContinue, 1, 0, Qt::AlignTop);
    choices->addWidget(lblContinue, 1, 1);
    // Carries its own text, so it takes both columns.
    choices->addWidget(radEnd, 2, 0, 1, 2);
    auto* text = new QVBoxLayout;
    text->addWidget(label);
    text->addLayout(choices);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop | Qt::AlignLeft);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    resize(460, 220);
}

} // namespace arkadmin
