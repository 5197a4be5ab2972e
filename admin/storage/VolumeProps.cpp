/*
 * Asks for one volume when the dialog shows, and spreads the XML answer over a grid of titled rows
 * and a list of states. FormShow clears the old values and sends the command; Reply takes the
 * answer later, fills the rows by position and hands the state text to checkStates. That text can
 * name several states at once, so it is searched for key words and not compared whole.
 */
#include "admin/storage/VolumeProps.h"

#include "admin/frame/Conversions.h"
#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

#include "ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// A title's place here is its only link to its value: the values array in Reply has its 22 entries
// in this same order, so a title added, dropped or moved needs the same change there.
const std::vector<const char*> s_titles = {
    " Volume ID:",   " Created:",        " Cycle:",           " Deactivate:", " Directory:",
    " Expire:",      " First:",          " Gen'l allocated:", " Gen'l free:", " Hold:",
    " Initialized:", " Last:",           " Last dismount:",   " Location:",   " Memo:",
    " Modified:",    " Mounts:",         " Site ID:",         " System ID:",  " VSET:",
    " Writable %:",  " Writable space:",
};

// checkState finds an item by its text, so a name changed here must change in checkStates too. A
// name that is not found is passed over silently.
const char* const s_states[] = {
    "Active",      "Blank",        "Cataloged",   "Cataloging",     "Deactivated", "Disabled",
    "Erasing",     "Expired",      "Initialized", "Needs cleaning", "Permlocked",  "Retire",
    "Uncataloged", "Uncataloging", "Writelocked", "Unknown",
};

bool holds(std::string_view text, std::string_view key)
{
    return text.find(key) != std::string_view::npos;
}

//! "ACT" in the state text other than as part of "DEACT": a deactivated volume is not also active.
bool holdsActive(std::string_view text)
{
    // In "DEACTIVATED" the match at 2 follows "DE", so it is passed over and the search resumes at
    // 3. A match at 0 or 1 has no room for "DE" before it; that test comes first because at - 2
    // would wrap round.
    for (size_t at = text.find("ACT"); at != std::string_view::npos; at = text.find("ACT", at + 1))
        if (at < 2 || text.substr(at - 2, 2) != "DE")
            return true;
    return false;
}

} // namespace

TfrmVolProps::TfrmVolProps(QWidget* owner) : TPropertiesDialog(owner, s_titles, 134, 83)
{
    setObjectName(QStringLiteral("frmVolProps"));
    setWindowTitle(QStringLiteral("Volume Properties"));
    clbStates = new QListWidget;
    clbStates->setObjectName(QStringLiteral("clbStates"));
    for (const char* state : s_states) {
        auto* item = new QListWidgetItem(QString::fromUtf8(state), clbStates);
        item->setFlags(Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    clbStates->setEnabled(false);
    edtChange = new QLineEdit;
    edtChange->setObjectName(QStringLiteral("edtChange"));
    edtChange->setReadOnly(true);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("States:")));
    side->addWidget(clbStates, 1);
    side->addWidget(new QLabel(QStringLiteral("Last state change:")));
    side->addWidget(edtChange);
    auto* row = new QHBoxLayout;
    // The grid already sits in the base class's layout, so it is taken out before it joins the
    // states in the new row. The cast holds only while that layout is a QVBoxLayout.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->removeWidget(grdProps);
    row->addWidget(grdProps, 1);
    row->addLayout(side);
    box->addLayout(row);
}

bool TfrmVolProps::stateChecked(const QString& item) const
{
    const QList<QListWidgetItem*> found = clbStates->findItems(item, Qt::MatchFixedString);
    return !found.isEmpty() && found.front()->checkState() == Qt::Checked;
}

void TfrmVolProps::FormShow()
{
    TPropertiesDialog::FormShow();
    clearValues();
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW VOLUME");
    line.volume("Volume ID", Hint.toStdString()).flag("FULL").xml();
    // Without a command line no reply will come, so the hourglass is taken back at once.
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kProperties, *text);
    else
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

void TfrmVolProps::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kProperties)
        return;
    const std::unique_ptr<TXMLData> xml = readObject(message, "X220");
    // An answer that cannot be read, or that has no VOLINFO entry, leaves the rows as FormShow
    // cleared them.
    if (!xml || xml->OpenList("VOLINFO") <= 0 || !xml->AtElement())
        return;
    const auto kb = [&xml](std::string_view name) { return xml->GetNumberOrText(name) + " KB"; };
    const std::string values[] = {
        Hint.toStdString(),
        xml->GetDateOrText("CREATED"),
        xml->GetText("CYCLE"),
        xml->GetText("DEACTIVATE"),
        xml->GetText("DIRECTORY"),
        xml->GetText("EXPIRE"),
        xml->GetDateOrText("FIRST"),
        kb("GENERAL_ALLOCATED"),
        kb("GENERAL_FREE"),
        xml->GetText("HOLD"),
        xml->GetDateOrText("INITIALIZED"),
        xml->GetDateOrText("LAST"),
        xml->GetDateOrText("LAST_DISMOUNT"),
        xml->GetText("LOCATION"),
        GenFuncs::RemoveChar('"', xml->GetText("MEMO")),
        xml->GetDateOrText("MODIFIED"),
        xml->GetNumberOrText("MOUNTS"),
        xml->GetText("SITE_ID"),
        xml->GetText("SYSTEM_ID"),
        xml->GetText("VSET"),
        xml->GetText("WRITABLE_PERCENT") + "%",
        kb("WRITABLE_SPACE"),
    };
    for (int row = 0; row < int(std::size(values)); ++row)
        setValue(row, values[row]);
    edtChange->setText(QString::fromStdString(xml->GetDateOrText("STATE_CHANGED")));
    checkStates(xml->GetText("STATE"));
}

void TfrmVolProps::checkState(const QString& item)
{
    const QList<QListWidgetItem*> found = clbStates->findItems(item, Qt::MatchFixedString);
    if (!found.isEmpty())
        found.front()->setCheckState(Qt::Checked);
}

void TfrmVolProps::checkStates(std::string_view state)
{
    // The old ticks go first, so that states from an earlier answer do not linger.
    for (int row = 0; row < clbStates->count(); ++row)
        clbStates->item(row)->setCheckState(Qt::Unchecked);
    // A "?" anywhere in the text outweighs the key words: Unknown is then the only item ticked.
    if (holds(state, "?")) {
        checkState(QStringLiteral("Unknown"));
        return;
    }
    struct Key
    {
        std::string_view key;
        const char* item;
    };
    static constexpr Key s_keys[] = {
        {"BLA", "Blank"},     {"DEACT", "Deactivated"}, {"DISAB", "Disabled"},       {"ERAS", "Erasing"},
        {"EXPI", "Expired"},  {"INIT", "Initialized"},  {"NEEDS", "Needs cleaning"}, {"PERM", "Permlocked"},
        {"RETIRE", "Retire"}, {"WRITE", "Writelocked"},
    };
    if (holdsActive(state))
        checkState(QStringLiteral("Active"));
    // "UNCATALOGED" contains "CATALOGED", so the longer word is tried first and the shorter one
    // only when it is absent. "CATALOGING" contains neither, which is why it has its own pair of
    // tests below.
    if (holds(state, "UNCATALOGED"))
        checkState(QStringLiteral("Uncataloged"));
    else if (holds(state, "CATALOGED"))
        checkState(QStringLiteral("Cataloged"));
    if (holds(state, "UNCATALOGING"))
        checkState(QStringLiteral("Uncataloging"));
    else if (holds(state, "CATALOGING"))
        checkState(QStringLiteral("Cataloging"));
    // These keys do not exclude each other: "DISABLED,WRITELOCKED" ticks both Disabled and
    // Writelocked.
    for (const Key& key : s_keys)
        if (holds(state, key.key))
            checkState(QString::fromUtf8(key.item));
}

} // namespace arkadmin
