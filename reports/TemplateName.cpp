/*
 * Asks for the name and description under which a layout is to be saved. The caller fills the
 * dialog with LoadLayouts, runs it, and reads LayoutName and LayoutDescription when it ends with
 * Ok. Picking a listed layout loads its description from the file, while "New" empties both
 * fields. Nothing is written to the file here. The description box corrects its own text after a
 * change, so the caller need not shorten it.
 */
#include "reports/TemplateName.h"

#include "reports/HelpContexts.h"
#include "reports/LayoutFile.h"

#include "platform/Profile.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arkeo {

namespace {

//! A layout name is a section name: it must read back as the same section.
bool usableLayoutName(const QString& name)
{
    // An empty name passes, as it has no character to refuse; btnSaveClick tests for that first.
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('[') || c == QLatin1Char(']') || c.category() == QChar::Other_Control;
    });
}

} // namespace

TDescriptionMemo::TDescriptionMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TDescriptionMemo::holdToOneLine);
}

void TDescriptionMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore(); // the dialog's default button
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDescriptionMemo::holdToOneLine()
{
    const QString text = toPlainText();
    const QString line =
        QString::fromStdString(oneLine(text.toStdString())).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    // Cut after the line breaks are replaced: of a pasted text of 300 characters the first 255
    // stay.
    const QString held = line.left(MaxLayoutDescription);
    // Text that already fits is left alone, since setting it again would move the cursor and drop
    // the undo history.
    if (held == text)
        return;
    // Without the blocker setPlainText would emit textChanged and call this method again.
    const QSignalBlocker blocker(this);
    setPlainText(held);
    // setPlainText puts the cursor at the start, but typing has to go on at the end.
    moveCursor(QTextCursor::End);
}

TfrmTemplateName::TfrmTemplateName(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmTemplateName"));
    setWindowTitle(QStringLiteral("Layout Definition"));
    auto* select = new QGroupBox(QStringLiteral("Select layout"), this);
    cbLayouts = new QComboBox(select);
    cbLayouts->setObjectName(QStringLiteral("cbLayouts"));
    cbLayouts->setEditable(true);
    // A typed name stays in the edit field; Enter does not add it to the list.
    cbLayouts->setInsertPolicy(QComboBox::NoInsert);
    // A completed name would count as a click on the listed layout and replace the description being typed.
    cbLayouts->setCompleter(nullptr);
    btnNewLayout = new QPushButton(QStringLiteral("New"), select);
    btnNewLayout->setObjectName(QStringLiteral("btnNewLayout"));
    auto* selectRow = new QHBoxLayout(select);
    selectRow->addWidget(cbLayouts, 1);
    selectRow->addWidget(btnNewLayout);
    auto* described = new QGroupBox(QStringLiteral("Layout description"), this);
    mmDescription = new TDescriptionMemo(described);
    mmDescription->setObjectName(QStringLiteral("mmDescription"));
    (new QVBoxLayout(described))->addWidget(mmDescription);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(select);
    layout->addWidget(described, 1);
    layout->addLayout(buttons);
    setHelpContexts({{cbLayouts, 578}, {mmDescription, 580}});
    // Enter means "New" until that button has been clicked; btnNewLayoutClick then hands the
    // default to "Save".
    setDefaultButton(btnNewLayout);
    setCancelButton(btnCancel);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    ui::connect(btnNewLayout, &QPushButton::clicked, this, &TfrmTemplateName::btnNewLayoutClick);
    ui::connect(btnSave, &QPushButton::clicked, this, &TfrmTemplateName::btnSaveClick);
    ui::connect(cbLayouts, &QComboBox::activated, this, &TfrmTemplateName::cbLayoutsClick);
    resize(380, 240);
}

void TfrmTemplateName::LoadLayouts(const std::filesystem::path& file)
{
    // Set before the first layout is selected, as cbLayoutsClick reads the description from
    // m_file.
    m_file = file;
    cbLayouts->clear();
    for (const std::string& section : platform::readProfileSections(file))
        cbLayouts->addItem(QString::fromStdString(layoutText(section)));
    if (cbLayouts->count() == 0)
        return;
    cbLayouts->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which is kept for the user's own choice, so the
    // description is loaded by a direct call.
    cbLayoutsClick();
}

void TfrmTemplateName::cbLayoutsClick()
{
    // The section is found by the shown text, not by its place in the list, and the file is
    // consulted anew for each choice.
    const LayoutKeyReader value = layoutSectionReader(m_file, cbLayouts->currentText().toStdString());
    mmDescription->setPlainText(QString::fromStdString(value("Description").value_or(NoLayoutDescription)));
}

void TfrmTemplateName::btnNewLayoutClick()
{
    cbLayouts->setCurrentIndex(-1);
    cbLayouts->setEditText(QString());
    mmDescription->clear();
    cbLayouts->setFocus();
    setDefaultButton(btnSave);
}

QString TfrmTemplateName::LayoutName() const
{
    // A name made of blanks becomes empty here, so btnSaveClick refuses it.
    return cbLayouts->currentText().trimmed();
}

QString TfrmTemplateName::LayoutDescription() const
{
    return mmDescription->toPlainText();
}

void TfrmTemplateName::btnSaveClick()
{
    if (LayoutName().isEmpty()) {
        ui::messageBox(ui::MessageKind::Information, QStringLiteral("Enter a Layout Name or click Cancel."));
        return;
    }
    if (!usableLayoutName(LayoutName())) {
        ui::messageBox(ui::MessageKind::Information,
                       QStringLiteral("A layout name cannot contain [, ] or control characters."));
        return;
    }
    // The refusals above return without a modal result, so the dialog stays open with the text as
    // typed.
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkeo
