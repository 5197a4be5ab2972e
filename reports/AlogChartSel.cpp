/*
 * Builds the dialog that defines a graph and holds the user's choices until the caller reads them.
 * The constructor creates all controls in code and sets their starting state. After that, Format
 * follows the clicks on the format buttons, while the other choices stay in the controls
 * themselves. Create closes the dialog with Ok only when checkedColumns finds at least one column;
 * Cancel closes it without that test.
 */
#include "reports/AlogChartSel.h"

#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arkeo {

TfrmAlogChartSel::TfrmAlogChartSel(QWidget* owner, const std::vector<std::pair<QString, int>>& columns,
                                   const QString& title, int selectedRows)
    : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmAlogChartSel"));
    setWindowTitle(QStringLiteral("Activity Log Graph Definition"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Select the columns to graph and a format for the graph.  You can either "
                                           "choose the default title or modify it as you wish."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* middle = new QHBoxLayout;
    auto* columnsBox = new QGroupBox(QStringLiteral("Columns to graph"), this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    chkColumns = new QListWidget(columnsBox);
    chkColumns->setObjectName(QStringLiteral("chkColumns"));
    for (const auto& [caption, number] : columns) {
        auto* item = new QListWidgetItem(caption, chkColumns);
        // The column number travels with the item because a list position says nothing about it:
        // numeric columns 2 and 5 of a report stand at positions 0 and 1 here.
        item->setData(Qt::UserRole, number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is also what makes the box appear; the flag alone does not draw one.
        item->setCheckState(Qt::Unchecked);
    }
    columnsLayout->addWidget(chkColumns);
    middle->addWidget(columnsBox, 1);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
    auto* formatLayout = new QVBoxLayout(formatBox);
    formatButtons = new QButtonGroup(this);
    formatButtons->setExclusive(true);
    // The button ids count from 1 in caption order, so Area is 1 and Scatter is 5. Reordering the
    // captions would change the meaning of Format.
    int tag = 1;
    for (const char* caption : {"Area", "Bar", "Line", "Pie", "Scatter"}) {
        auto* button = new QToolButton(formatBox);
        button->setText(QString::fromLatin1(caption));
        button->setObjectName(QStringLiteral("sb") + QString::fromLatin1(caption));
        button->setCheckable(true);
        // Line, the third button, starts pressed to agree with Format's initial value of 3. The
        // two must be changed together, since checking a button in code does not send idClicked.
        button->setChecked(tag == 3);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(80);
        formatButtons->addButton(button, tag++);
        formatLayout->addWidget(button);
    }
    ui::connect(formatButtons, &QButtonGroup::idClicked, this, [this](int id) { Format = id; });
    middle->addWidget(formatBox);
    layout->addLayout(middle, 1);

    auto* description = new QGroupBox(QStringLiteral("Report description"), this);
    auto* grid = new QGridLayout(description);
    edAlogRepTitle = new QLineEdit(title, description);
    edAlogRepTitle->setObjectName(QStringLiteral("edAlogRepTitle"));
    edSysName = new QLineEdit(description);
    edSysName->setObjectName(QStringLiteral("edSysName"));
    grid->addWidget(new QLabel(QStringLiteral("Title:"), description), 0, 0);
    grid->addWidget(edAlogRepTitle, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("System name:"), description), 1, 0);
    grid->addWidget(edSysName, 1, 1);
    layout->addWidget(description);

    ckSelOnly = new QCheckBox(QStringLiteral("Graph selected rows only"), this);
    ckSelOnly->setObjectName(QStringLiteral("ckSelOnly"));
    // Without a selection the box is disabled and stays unchecked. With one, it starts checked and
    // names the count, so 5 rows give "Graph 5 selected rows only".
    if (selectedRows <= 0) {
        ckSelOnly->setEnabled(false);
    } else {
        ckSelOnly->setText(selectedRows == 1 ? QStringLiteral("Graph selected row only")
                                             : QStringLiteral("Graph %1 selected rows only").arg(selectedRows));
        ckSelOnly->setChecked(true);
    }
    layout->addWidget(ckSelOnly);

    auto* buttons = new QHBoxLayout;
    btnCreate = new QPushButton(QStringLiteral("Create"), this);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Cancel needs no handler because its modal result is tied to the button. Create has none tied
    // to it, as btnCreateClick must first check the choice.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setCancelButton(btnCancel);
    setDefaultButton(btnCreate);
    ui::connect(btnCreate, &QPushButton::clicked, this, &TfrmAlogChartSel::btnCreateClick);
    resize(460, 420);
}

// Returns the numbers stored with the items, not their list positions: with columns 2 and 5 listed
// and only the second checked, the result is 5. It reads the boxes afresh on each call, so it can
// be used while the dialog is open and after it has closed.
std::vector<int> TfrmAlogChartSel::checkedColumns() const
{
    std::vector<int> columns;
    for (int i = 0; i < chkColumns->count(); ++i)
        if (chkColumns->item(i)->checkState() == Qt::Checked)
            columns.push_back(chkColumns->item(i)->data(Qt::UserRole).toInt());
    return columns;
}

void TfrmAlogChartSel::btnCreateClick()
{
    if (checkedColumns().empty()) {
        // The dialog stays open for a choice.
        ui::messageBox(ui::MessageKind::Error, QStringLiteral("You must select at least one column to graph."));
        return;
    }
    // Reached only with a column checked, so a caller that gets Ok from this button can count on a
    // non-empty checkedColumns.
    setModalResult(ui::ModalResult::Ok);
}

} // namespace arkeo
