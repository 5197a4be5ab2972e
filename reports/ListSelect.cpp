/*
 * Builds two modal list dialogs and turns the rows left selected into numbers for the caller. The
 * library dialog is filled by its constructor and answers with a number counted from 1. The VSET
 * dialog is filled through Setup, which must run before it is shown, and answers with positions in
 * the caller's own vector. Both arrange themselves through one shared layout helper.
 */
#include "reports/ListSelect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkeo {

namespace {

// Installed on the form, the layout belongs to it and takes over the row, so neither is deleted by
// hand.
QVBoxLayout* listLayout(QWidget* form, QLabel* label, QListWidget* list, std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The leading stretch takes the spare width and pushes the buttons to the right edge.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    layout->addLayout(row);
    return layout;
}

} // namespace

TfrmLibSelect::TfrmLibSelect(QWidget* owner, int32_t libraries) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmLibSelect"));
    setWindowTitle(QStringLiteral("Library Selection"));
    lbLibs = new QListWidget(this);
    lbLibs->setObjectName(QStringLiteral("lbLibs"));
    lbLibs->setSelectionMode(QAbstractItemView::SingleSelection);
    // Pads to two digits: 3 libraries give "Library 00", "Library 01" and "Library 02".
    for (int32_t library = 0; library < libraries; ++library)
        lbLibs->addItem(QStringLiteral("Library %1").arg(library, 2, 10, QLatin1Char('0')));
    if (lbLibs->count() > 0)
        lbLibs->setCurrentRow(0);
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    setButtonModalResult(btnDone, ui::ModalResult::Ok);
    setDefaultButton(btnDone);
    setCancelButton(btnDone); // Esc is Done too: a per-drive report always has a library
    listLayout(this, new QLabel(QStringLiteral("Library for Drive Error report"), this), lbLibs, {btnDone});
    resize(260, 240);
}

int32_t TfrmLibSelect::chosenLibrary() const
{
    const int row = lbLibs->currentRow();
    // Row 0, shown as "Library 00", gives 1 and row 3 gives 4; an empty list has row -1 and gives
    // 1.
    return row < 0 ? 1 : row + 1;
}

TfrmVSETSelect::TfrmVSETSelect(QWidget* owner) : ui::TForm(owner)
{
    setObjectName(QStringLiteral("frmVSETSelect"));
    setWindowTitle(QStringLiteral("VSET Selection"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lbVSets = new QListWidget(this);
    lbVSets->setObjectName(QStringLiteral("lbVSets"));
    // With sorting on before Setup adds entries, a row number says nothing about the place in
    // `names`.
    lbVSets->setSortingEnabled(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    listLayout(this, lblPrompt, lbVSets, {btnOK, btnCancel});
    resize(300, 320);
}

void TfrmVSETSelect::Setup(const std::vector<std::string>& names, int32_t mode)
{
    for (size_t position = 0; position < names.size(); ++position) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[position]));
        // Names C, A, B are shown as A, B, C and carry 1, 2, 0.
        item->setData(Qt::UserRole, int(position));
        lbVSets->addItem(item);
    }
    if (mode == VSETReportMode) {
        // Shift selects a range, Ctrl adds or removes one entry.
        lbVSets->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lblPrompt->setText(QStringLiteral("Select one or more VSETs for the report"));
    } else {
        lbVSets->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

std::vector<int32_t> TfrmVSETSelect::selectedPositions() const
{
    std::vector<int32_t> positions;
    // Walks the rows to keep the shown order: with A and C of that example selected the result is
    // 1, 0. No selection gives an empty vector.
    for (int row = 0; row < lbVSets->count(); ++row)
        if (const QListWidgetItem* item = lbVSets->item(row); item->isSelected())
            positions.push_back(item->data(Qt::UserRole).toInt());
    return positions;
}

} // namespace arkeo
