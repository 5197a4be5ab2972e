/*
 * Fills a property grid and a privilege list from the storage manager's answer to SHOW ACCOUNT.
 * Showing the dialog or coming back to it runs request(); Reply() passes the answer to
 * readListedAccount(), which hands back the fields once the answer is whole, and then writes grid
 * and list together. The activation handlers and Reply() share m_left and m_ownBox, which decide
 * whether an activation counts as a return.
 */
#include "admin/storage/AcctProps.h"

#include "admin/frame/XMLData.h"
#include "admin/storage/AccountReplies.h"

#include "ui/Screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arkadmin {

namespace {

// The order is a contract with values[] in Reply(), which fills the grid by row index: a title
// added or moved here needs its value at the same place there.
const std::vector<const char*> s_titles = {
    " Account ID:", " FSET:", " Group:", " Last access:", " Rights:", " Status:", " VSET:",
};

} // namespace

TfrmAcctProps::TfrmAcctProps(QWidget* owner) : TPropertiesDialog(owner, s_titles, 128)
{
    setObjectName(QStringLiteral("frmAcctProps"));
    setWindowTitle(QStringLiteral("Account Properties"));
    lbxPrivs = new QListWidget;
    lbxPrivs->setObjectName(QStringLiteral("lbxPrivs"));
    lbxPrivs->setSortingEnabled(true);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Privileges:")));
    side->addWidget(lbxPrivs, 1);
    auto* row = new QHBoxLayout;
    // The cast relies on the base dialog using a QVBoxLayout. The grid is taken out of it and put
    // back inside a row, beside the privileges.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->removeWidget(grdProps);
    row->addWidget(grdProps, 1);
    row->addLayout(side);
    box->addLayout(row);
}

void TfrmAcctProps::FormShow()
{
    TPropertiesDialog::FormShow();
    m_left = false;
    request();
}

void TfrmAcctProps::FormActivate()
{
    TPropertiesDialog::FormActivate();
    // Both flags are read before they are reset, so one departure counts for one return at most.
    const bool returned = m_left && !m_ownBox;
    m_left = false;
    m_ownBox = false;
    if (returned && !requestOutstanding())
        request();
}

void TfrmAcctProps::FormDeactivate()
{
    TPropertiesDialog::FormDeactivate();
    m_left = true;
}

void TfrmAcctProps::request()
{
    ui::Screen::instance().setCursor(ui::Cursor::HourGlass);
    storage::CommandLine line("SHOW ACCOUNT");
    line.operand("Account", Hint.toStdString(), storage::KeyFilter::ObjectNames).flag("FULL");
    if (!olderBuild())
        line.xml();
    // Without a request on its way no reply would restore the cursor, so it is restored here.
    if (const std::optional<std::string> text = lineOf(line); !text || !sendRequest(kProperties, *text))
        ui::Screen::instance().setCursor(ui::Cursor::Default);
}

std::optional<AccountFields> TfrmAcctProps::readListedAccount(std::span<const uint8_t> message)
{
    const QPointer<TfrmAcctProps> self(this);
    m_boxShown = false;
    if (olderBuild()) {
        const std::optional<std::string> listing = readPlainObject(message);
        if (!self)
            return std::nullopt;
        m_boxShown = !listing; // a box was shown, unless the request is still outstanding
        return listing ? plainAccountFields(*listing) : std::nullopt;
    }
    const std::unique_ptr<TXMLData> xml = readObject(message, "X201");
    if (!self)
        return std::nullopt;
    m_boxShown = !xml; // a box was shown, unless the request is still outstanding
    // A document without an ACCTINFO element gives no fields and no box; Reply() then leaves the
    // grid as it was.
    if (!xml || xml->OpenList("ACCTINFO") <= 0 || !xml->AtElement())
        return std::nullopt;
    return accountFields(*xml);
}

void TfrmAcctProps::Reply(uint8_t kind, std::span<const uint8_t> message)
{
    if (kind != kProperties)
        return;
    const QPointer<TfrmAcctProps> self(this);
    // A box of the reply takes the activation; set before, as the activation may come back while it closes.
    m_ownBox = true;
    const std::optional<AccountFields> account = readListedAccount(message);
    if (!self)
        return;
    // More pieces are to come, so the hourglass stays until the answer is whole.
    if (requestOutstanding()) {
        m_ownBox = false;
        return;
    }
    ui::Screen::instance().setCursor(ui::Cursor::Default);
    if (!account) {
        m_ownBox = m_boxShown;
        return;
    }
    m_ownBox = false;
    const std::string access = accountField(*account, "LASTACCESS");
    const std::string values[] = {
        Hint.toStdString(),
        accountField(*account, "FSET"),
        accountField(*account, "GROUP"),
        access.empty() || access == "none" ? std::string("never") : accountDateOrText(*account, "LASTACCESS"),
        accountField(*account, "RIGHTS"),
        accountField(*account, "STATUS"),
        accountField(*account, "VSET"),
    };
    for (int row = 0; row < int(std::size(values)); ++row)
        setValue(row, values[row]);
    // Emptied also for "NONE", so that a read after the privileges were taken away shows none.
    lbxPrivs->clear();
    const QString privilege = QString::fromStdString(accountField(*account, "PRIVILEGE")).toUpper();
    if (privilege == QLatin1String("NONE"))
        return;
    // For "(A,B)" open is 0 and close is 4, so mid(1, 3) gives "A,B" and two names are added.
    // Without any parentheses open is -1 and the whole text is split; without a closing one
    // everything after the opening one is taken.
    const qsizetype open = privilege.indexOf('(');
    const qsizetype close = privilege.indexOf(')', open + 1);
    const QString inside = privilege.mid(open + 1, close < 0 ? -1 : close - open - 1);
    for (const QString& name : inside.split(',', Qt::SkipEmptyParts))
        lbxPrivs->addItem(name.trimmed());
}

} // namespace arkadmin
