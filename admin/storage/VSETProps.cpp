/*
 * Shows the properties of one VSET in a list of titles and values. FormActivate sends the SHOW
 * VSET request for the name in Hint, and Reply turns the finished document into one value per
 * title. The two are tied by m_readFailed, which stops the reading after a failure.
 */
#include "admin/storage/VSETProps.h"

#include "admin/frame/TextRoutines.h"
#include "admin/frame/XMLData.h"

namespace arkadmin {

namespace {

// The order is shared with the values array in Reply, which is matched to these titles by position
// alone: a title added or moved here needs the same change there.
const std::vector<const char*> s_titles = {
    " VSET Name:",  " Archive FSET:", " Archive VSET:", " Backup FSET:", " Backup VSET:",     " Created:", " Cycle:",
    " Deactivate:", " Directory:",    " Expire:",       " Free:",        " Gen'l allocated:", " Hold:",    " Library:",
    " Limit:",      " Media:",        " Memo:",         " Modified:",    " Sides:",           " Size:",
};

} // namespace

TfrmVSProps::TfrmVSProps(QWidget* owner) : TPropertiesDialog(owner, s_titles, 128)
{
    setObjectName(QStringLiteral("frmVSProps"));
    setWindowTitle(QStringLiteral("VSET Properties"));
}

void TfrmVSProps::FormActivate()
{
    TPropertiesDialog::FormActivate();
    if (m_readFailed)
        return;
    storage::CommandLine line("SHOW VSET");
    line.operand("VSET Name", Hint.toStdString()).flag("FULL").xml();
    if (const std::optional<std::string> text = lineOf(line))
        sendRequest(kProperties, *text);
}

void TfrmVSProps::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kProperties)
        return;
    // readObject can show a box, and the dialog may be destroyed while it is open, so members are
    // off limits until the pointer is checked.
    const QPointer<TfrmVSProps> self(this);
    const std::unique_ptr<TXMLData> xml = readObject(message, "X216");
    if (!self)
        return; // went while its box was shown
    if (!xml) {
        // Without a document, a request that is still outstanding is no failure and leaves later
        // activations free to read. Only an ended request sets the flag, and FormActivate then
        // sends nothing more.
        m_readFailed = !requestOutstanding();
        return;
    }
    if (xml->OpenList("VSETINFO") <= 0 || !xml->AtElement())
        return;
    const auto kb = [&xml](std::string_view name) { return xml->GetNumberOrText(name) + " KB"; };
    const std::string values[] = {
        Hint.toStdString(),
        xml->GetText("ARCFSET"),
        xml->GetText("ARCVSET"),
        xml->GetText("BKPFSET"),
        xml->GetText("BKPVSET"),
        xml->GetDateOrText("CREATED"),
        xml->GetText("CYCLE"),
        xml->GetText("DEACTIVATE"),
        xml->GetText("DIRECTORY"),
        xml->GetText("EXPIRE"),
        kb("FREE"),
        kb("GENERAL_ALLOCATED"),
        xml->GetText("HOLD"),
        xml->GetText("LIBRARY"),
        xml->GetNumberOrText("LIMIT"),
        xml->GetText("MEDIA"),
        GenFuncs::RemoveChar('"', xml->GetText("MEMO")),
        xml->GetDateOrText("MODIFIED"),
        xml->GetText("SURFACES"),
        kb("SIZE"),
    };
    for (int row = 0; row < int(std::size(values)); ++row)
        setValue(row, values[row]);
}

} // namespace arkadmin
