/*
 * Lets the user compose one database::LobOptions from combo boxes, radio buttons and two digit
 * fields, and writes it to *Result once it passes the checks. FormShow either resets the boxes or,
 * with EditMode, has LoadFromRow fill them from the selected row of Creator, so both must be set
 * before the dialog is shown. User changes run through OptionsChanged, and a new storage place
 * through cbxStoreInChange, which refills cbxOptions. btnOKClick reads everything back with
 * options(). Several combo boxes are tied to enum values by index, so the order of their items
 * matters.
 */
#include "admin/database/StorOpts.h"

#include "admin/database/TblCreate.h"
#include "admin/frame/MessageBoxes.h"

#include "ui/Handlers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

QRadioButton* radio(const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromLatin1(caption));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

bool isDigit(char ch)
{
    // The plain comparison takes ASCII digits only and is defined for negative char values too,
    // which std::isdigit is not.
    return ch >= '0' && ch <= '9';
}

} // namespace

TfrmStorOpts::TfrmStorOpts(QWidget* owner) : TDatabaseDialog(owner)
{
    setObjectName(QStringLiteral("frmStorOpts"));
    setWindowTitle(QStringLiteral("LOB Storage Options"));
    edtSize = new QLineEdit;
    edtSize->setObjectName(QStringLiteral("edtSize"));
    edtSize->setMaxLength(10);
    cbxSize = new QComboBox;
    cbxSize->setObjectName(QStringLiteral("cbxSize"));
    // The index is cast to database::SizeUnit in options() and back in LoadFromRow, so the items
    // must keep the enum's order.
    cbxSize->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    radDefault = radio("radDefault", "Default inline / file strategy");
    radDefault->setChecked(true);
    radInlineRowSize = radio("radInlineRowSize", "Inline when row size does not exceed 32,705 bytes");
    radInlineLimit = radio("radInlineLimit", "Inline but limited to ");
    radOutline = radio("radOutline", "In a separate file");
    // The group keeps the four buttons exclusive; options() tests three of them in turn and takes
    // the default strategy as the remaining case.
    auto* strategies = new QButtonGroup(this);
    for (QRadioButton* button : {radDefault, radInlineRowSize, radInlineLimit, radOutline})
        strategies->addButton(button);
    edtInline = new QLineEdit;
    edtInline->setObjectName(QStringLiteral("edtInline"));
    edtInline->setMaxLength(5);
    edtInline->setEnabled(false);
    cbxInline = new QComboBox;
    cbxInline->setObjectName(QStringLiteral("cbxInline"));
    // Index 1 must stay KB: options() and LoadFromRow translate it to and from inlineKB.
    cbxInline->addItems({QStringLiteral("Bytes "), QStringLiteral("KB")});
    cbxInline->setEnabled(false);
    cbxStoreIn = new QComboBox;
    cbxStoreIn->setObjectName(QStringLiteral("cbxStoreIn"));
    // The indexes serve both as database::StoreIn values and as the case labels of
    // cbxStoreInChange (1 for a column, 2 for a tablespace), so a new order would break both.
    cbxStoreIn->addItems(
        {QStringLiteral(" With table data "), QStringLiteral(" With column:"), QStringLiteral(" In tablespace:")});
    cbxOptions = new QComboBox;
    cbxOptions->setObjectName(QStringLiteral("cbxOptions"));
    cbxOptions->setEnabled(false);
    btnOK = namedButton("btnOK", "OK");
    btnOK->setEnabled(false);
    btnCancel = namedButton("btnCancel", "Cancel");
    setDefaultButton(btnOK);
    setCancelButton(btnCancel);
    // Cancel closes the dialog by its modal result. OK gets none, so that btnOKClick can refuse
    // the input and leave the dialog open.
    setButtonModalResult(btnCancel, ui::ModalResult::Cancel);
    const auto numeric = [] { GenFuncs::ShowErrorBox("Only numeric data may be entered."); };
    keyFilter(edtSize, isDigit, numeric);
    keyFilter(edtInline, isDigit, numeric);

    ui::connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    for (QRadioButton* button : {radDefault, radInlineRowSize, radInlineLimit, radOutline})
        ui::connect(button, &QRadioButton::toggled, this, [this] { OptionsChanged(); });
    // textEdited and activated report user actions only, so filling these controls from code does
    // not count as a change. The toggled signal of the radio buttons above fires for changes made
    // by code as well.
    for (QLineEdit* edit : {edtSize, edtInline})
        ui::connect(edit, &QLineEdit::textEdited, this, [this] { OptionsChanged(); });
    for (QComboBox* box : {cbxSize, cbxInline, cbxOptions})
        ui::connect(box, &QComboBox::activated, this, [this] { OptionsChanged(); });
    ui::connect(cbxStoreIn, &QComboBox::activated, this, [this] { cbxStoreInChange(); });

    auto* layout = new QVBoxLayout(this);
    auto* size = new QGroupBox(QStringLiteral("LOB size"));
    auto* sizeLayout = new QHBoxLayout(size);
    sizeLayout->addWidget(edtSize);
    sizeLayout->addWidget(cbxSize);
    layout->addWidget(size);
    auto* strategy = new QGroupBox(QStringLiteral("Inline strategy"));
    auto* strategyLayout = new QGridLayout(strategy);
    strategyLayout->addWidget(radDefault, 0, 0, 1, 3);
    strategyLayout->addWidget(radInlineRowSize, 1, 0, 1, 3);
    strategyLayout->addWidget(radInlineLimit, 2, 0);
    strategyLayout->addWidget(edtInline, 2, 1);
    strategyLayout->addWidget(cbxInline, 2, 2);
    strategyLayout->addWidget(radOutline, 3, 0, 1, 3);
    layout->addWidget(strategy);
    auto* store = new QGroupBox(QStringLiteral("Store"));
    auto* storeLayout = new QHBoxLayout(store);
    storeLayout->addWidget(cbxStoreIn);
    storeLayout->addWidget(cbxOptions, 1);
    layout->addWidget(store);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

void TfrmStorOpts::FormShow()
{
    TDatabaseDialog::FormShow();
    if (EditMode) {
        LoadFromRow();
        return;
    }
    cbxSize->setCurrentIndex(0);
    cbxStoreIn->setCurrentIndex(0);
    cbxInline->setCurrentIndex(0);
}

void TfrmStorOpts::fillOptions(const std::vector<std::string>& names, const std::string& select)
{
    cbxOptions->clear();
    for (const std::string& name : names)
        cbxOptions->addItem(QString::fromStdString(name));
    // A name that is not found falls back to the first entry, and an empty list to -1. With the
    // names A and B, selecting "B" gives index 1 and an empty select gives 0.
    const int at = cbxOptions->findText(QString::fromStdString(select));
    cbxOptions->setCurrentIndex(at >= 0 ? at : (cbxOptions->count() > 0 ? 0 : -1));
    cbxOptions->setEnabled(true);
}

namespace {

std::vector<std::string> lobColumns(const TfrmTblCreate& creator)
{
    std::vector<std::string> names;
    for (const database::ColumnRow& row : creator.rows())
        if (database::dataType(row.type).kind == database::TypeClass::Lob)
            names.push_back(row.name);
    return names;
}

} // namespace

void TfrmStorOpts::LoadFromRow()
{
    // Creator is a QPointer and turns null when the Create Table dialog is destroyed. Without it
    // or a selected row the boxes start as for a new column; past this test Creator is known to be
    // set, which the calls below rely on.
    const ui::TListItem* item = Creator ? Creator->selectedRow() : nullptr;
    if (!item) {
        cbxSize->setCurrentIndex(0);
        cbxStoreIn->setCurrentIndex(0);
        cbxInline->setCurrentIndex(0);
        return;
    }
    const database::LobOptions options = database::lobOptionsOf(TfrmTblCreate::rowOf(*item));
    cbxSize->setCurrentIndex(int(options.sizeUnit));
    edtSize->setText(QString::fromStdString(options.size));
    switch (options.strategy) {
    case database::Strategy::Default:
        radDefault->setChecked(true);
        break;
    case database::Strategy::InlineRowSize:
        radInlineRowSize->setChecked(true);
        break;
    case database::Strategy::InlineLimit:
        // Checking this button emits toggled, and OptionsChanged then enables edtInline and
        // cbxInline, so they need no enabling here.
        radInlineLimit->setChecked(true);
        edtInline->setText(QString::fromStdString(options.inlineSize));
        cbxInline->setCurrentIndex(options.inlineKB ? 1 : 0);
        break;
    case database::Strategy::Outline:
        radOutline->setChecked(true);
        break;
    }
    // setCurrentIndex does not emit activated, so cbxStoreInChange does not run and the list of
    // names has to be filled here, with the row's own name preselected.
    cbxStoreIn->setCurrentIndex(int(options.storeIn));
    if (options.storeIn == database::StoreIn::Column)
        fillOptions(lobColumns(*Creator), options.option);
    else if (options.storeIn == database::StoreIn::Tablespace)
        fillOptions(Creator->tablespaces(), options.option);
}

void TfrmStorOpts::OptionsChanged()
{
    // The limit fields follow their radio button. Their text stays when they are disabled, and
    // options() hands it on whatever the strategy is.
    edtInline->setEnabled(radInlineLimit->isChecked());
    cbxInline->setEnabled(radInlineLimit->isChecked());
    btnOK->setEnabled(true);
}

void TfrmStorOpts::cbxStoreInChange()
{
    OptionsChanged();
    // Returns the choice to the table data after the warning. Setting the index from code does not
    // emit activated, so this does not call the method again.
    const auto back = [this](const char* warning) {
        GenFuncs::ShowWarningBox(warning);
        cbxStoreIn->setCurrentIndex(0);
        cbxOptions->clear();
        cbxOptions->setEnabled(false);
    };
    switch (cbxStoreIn->currentIndex()) {
    case 1: {
        // A missing Creator gives an empty list and leaves through back, so *Creator below is
        // reached only when it is set. The two tests keep two messages apart: no columns at all,
        // or columns with no LOB among them.
        const std::vector<database::ColumnRow> rows = Creator ? Creator->rows() : std::vector<database::ColumnRow>{};
        if (rows.empty())
            return back("There are no other columns defined at this time. You must first define another LOB column "
                        "before creating this relationship.");
        const std::vector<std::string> names = lobColumns(*Creator);
        if (names.empty())
            return back("You can only store LOB columns with other LOB columns. You must first define another LOB "
                        "column before creating this relationship.");
        fillOptions(names, {});
        break;
    }
    case 2: {
        const std::vector<std::string> names = Creator ? Creator->tablespaces() : std::vector<std::string>{};
        if (names.empty())
            return back("There are no tablespaces defined at this time. You must first define a tablespace before you "
                        "can create a table.");
        fillOptions(names, {});
        break;
    }
    default:
        cbxOptions->clear();
        cbxOptions->setEnabled(false);
        break;
    }
}

database::LobOptions TfrmStorOpts::options() const
{
    database::LobOptions options;
    options.size = edtSize->text().toStdString();
    // A combo box without a selection has index -1; std::max turns that into 0, the first entry,
    // before the cast to the enum.
    options.sizeUnit = database::SizeUnit(std::max(cbxSize->currentIndex(), 0));
    // With radInlineLimit checked, "4" typed and KB chosen, the result has Strategy::InlineLimit,
    // inlineSize "4" and inlineKB true.
    if (radInlineRowSize->isChecked())
        options.strategy = database::Strategy::InlineRowSize;
    else if (radInlineLimit->isChecked())
        options.strategy = database::Strategy::InlineLimit;
    else if (radOutline->isChecked())
        options.strategy = database::Strategy::Outline;
    options.inlineSize = edtInline->text().toStdString();
    options.inlineKB = cbxInline->currentIndex() == 1;
    options.storeIn = database::StoreIn(std::max(cbxStoreIn->currentIndex(), 0));
    options.option = cbxOptions->currentText().toStdString();
    return options;
}

void TfrmStorOpts::btnOKClick()
{
    const database::LobOptions chosen = options();
    // Both tests return before *Result is written, so refused input leaves the opener's value as
    // it was and the dialog open for correction.
    if (const auto refusal = database::checkLobOptions(chosen)) {
        GenFuncs::ShowErrorBox(*refusal);
        return;
    }
    if (chosen.storeIn != database::StoreIn::TableData && chosen.option.empty()) {
        // A storage place without its column or tablespace would be written as an empty name.
        GenFuncs::ShowErrorBox("Please choose where the LOB is stored.");
        return;
    }
    if (Result)
        *Result = chosen;
    setModalResult(ui::ModalResult::Ok);
}

void TfrmStorOpts::Reply(uint8_t /*kind*/, std::span<const uint8_t> /*message*/) {}

} // namespace arkadmin
