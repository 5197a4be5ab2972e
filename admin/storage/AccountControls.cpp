/*
 * Builds the property and privilege groups of an account dialog and turns the storage manager's
 * texts into widget states and back. The two privilege lists are partners: readPrivileges puts
 * each name of PrivNames into exactly one of them, and a drag moves names across without copying,
 * so that stays true. What is assigned is read back with names() on the assigned list, and the
 * rights with rights(). The combo boxes start empty and need fill before select can find anything
 * in them.
 */
#include "admin/storage/AccountControls.h"

#include "admin/frame/Privileges.h"
#include "admin/storage/AccountLines.h"

#include "ui/Handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arkadmin {

// Several names can be marked and dragged at once. Partner is not set here, since each list needs
// the other to exist first.
PrivilegeList::PrivilegeList(const char* name)
{
    setObjectName(QString::fromLatin1(name));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// Pulls the names marked in the partner into this list. OnMoved is called on the receiving list,
// once for the whole move, and not at all when nothing was marked.
void PrivilegeList::takeSelectedFromPartner()
{
    if (!Partner)
        return;
    const QList<QListWidgetItem*> moving = Partner->selectedItems();
    if (moving.isEmpty())
        return;
    // takeItem gives up the partner's ownership of the item and addItem takes it over, so nothing
    // is copied or deleted. The row is looked up anew each time because every removal shifts the
    // rows below: with rows 2 and 5 marked, the second is at row 4 once the first is gone.
    for (QListWidgetItem* item : moving)
        addItem(Partner->takeItem(Partner->row(item)));
    sortItems();
    if (OnMoved)
        OnMoved();
}

// Gives the names in the order shown, which is sorted by text and not the order of PrivNames.
std::vector<std::string> PrivilegeList::names() const
{
    std::vector<std::string> list;
    for (int row = 0; row < count(); ++row)
        list.push_back(item(row)->text().toStdString());
    return list;
}

// Accepts a drag from the partner only; one that began in this same list or elsewhere is refused.
void PrivilegeList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again while the drag moves over the list, so the same test is needed here as on
// entering.
void PrivilegeList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == Partner)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The dragged data is not read: what moves is the partner's selection. The base class is not
// called, as it would insert its own copies of the items.
void PrivilegeList::dropEvent(QDropEvent* event)
{
    if (event->source() != Partner) {
        event->ignore();
        return;
    }
    takeSelectedFromPartner();
    // The names moved here: the source must not remove them again as a moving drag would.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Most widgets are made without a parent; adding them to a group box's layout gives them that box
// as parent and owner. The group boxes belong to the dialog but are not placed in a layout here.
AccountControls::AccountControls(QWidget& dialog)
{
    grpProperties = new QGroupBox(QStringLiteral(" Properties "), &dialog);
    grpProperties->setObjectName(QStringLiteral("grpProperties"));
    properties = new QGridLayout(grpProperties);
    const auto combo = [](const char* name) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    cbxGroups = combo("cbxGroups");
    cbxVSET = combo("cbxVSET");
    cbxFSET = combo("cbxFSET");
    properties->addWidget(new QLabel(QStringLiteral("Default group:")), 0, 0);
    properties->addWidget(cbxGroups, 0, 1, 1, 3);
    properties->addWidget(new QLabel(QStringLiteral("Default VSET:")), 1, 0);
    properties->addWidget(cbxVSET, 1, 1, 1, 3);
    properties->addWidget(new QLabel(QStringLiteral("Default FSET:")), 2, 0);
    properties->addWidget(cbxFSET, 2, 1, 1, 3);
    const auto check = [](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption));
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    chkRead = check("chkRead", "Read");
    chkWrite = check("chkWrite", "Write");
    chkDel = check("chkDel", "Del");
    properties->addWidget(new QLabel(QStringLiteral("Rights:")), 3, 0);
    properties->addWidget(chkRead, 3, 1);
    properties->addWidget(chkWrite, 3, 2);
    properties->addWidget(chkDel, 3, 3);
    lblPassword = new QLabel(QStringLiteral("Password:"));
    pwAcct = new TPWInput(nullptr);
    pwAcct->setObjectName(QStringLiteral("pwAcct"));
    pwAcct->PWCharCase = TCharCase::Upper;
    pwAcct->PWMaxLength = 32;
    pwAcct->PWValidChars = TValidSets::vcQNStyle;
    properties->addWidget(lblPassword, 4, 0);
    properties->addWidget(pwAcct, 4, 1);
    radEnabled = new QRadioButton(QStringLiteral("Enabled"));
    radEnabled->setObjectName(QStringLiteral("radEnabled"));
    // The two status buttons exclude each other because they end up with the same parent.
    radEnabled->setChecked(true);
    radDisabled = new QRadioButton(QStringLiteral("Disabled"));
    radDisabled->setObjectName(QStringLiteral("radDisabled"));
    properties->addWidget(new QLabel(QStringLiteral("Status:")), 5, 0);
    properties->addWidget(radEnabled, 5, 1);
    properties->addWidget(radDisabled, 5, 2);

    grpPrivileges = new QGroupBox(QStringLiteral(" Privileges "), &dialog);
    grpPrivileges->setObjectName(QStringLiteral("grpPrivileges"));
    lstAvailable = new PrivilegeList("lstAvailable");
    lstAssigned = new PrivilegeList("lstAssigned");
    for (PrivilegeList* list : {lstAvailable, lstAssigned})
        list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("ALLPRIVILEGE")) + 40);
    // Each list accepts drops only from its partner, so both directions have to be linked.
    lstAvailable->Partner = lstAssigned;
    lstAssigned->Partner = lstAvailable;
    auto* lists = new QGridLayout(grpPrivileges);
    lists->addWidget(new QLabel(QStringLiteral("Available")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Assigned")), 0, 1);
    lists->addWidget(lstAvailable, 1, 0);
    lists->addWidget(lstAssigned, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral(" Drag items to assign")), 2, 0, 1, 2);
    // Comes last because it fills both lists, which must exist by then.
    resetPrivileges();
}

// Replaces the former entries. Qt makes the first entry added to an empty box the current one, so
// with emptyFirst the box starts out blank.
void AccountControls::fill(QComboBox& box, const std::vector<std::string>& names, bool emptyFirst)
{
    box.clear();
    if (emptyFirst)
        box.addItem(QString());
    for (const std::string& name : names)
        box.addItem(QString::fromStdString(name));
}

// Ignores upper and lower case. A text that is not among the entries gives index -1, which leaves
// the box with no selection instead of keeping the former one.
void AccountControls::select(QComboBox& box, const std::string& text)
{
    box.setCurrentIndex(box.findText(QString::fromStdString(text), Qt::MatchFixedString));
}

// An empty text names no privilege, so every name goes to the available list.
void AccountControls::resetPrivileges()
{
    readPrivileges({});
}

// Takes the list with or without brackets. For "(SHOW,FILE)" the brackets are at 0 and 10, so the
// 9 characters from position 1 are parsed. Without an opening bracket the whole text is used, and
// without a closing one everything after the opening bracket.
void AccountControls::readPrivileges(const std::string& privilege)
{
    const size_t open = privilege.find('(');
    std::string_view names = privilege;
    if (open != std::string::npos) {
        const size_t close = privilege.find(')', open + 1);
        names = names.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    const uint32_t held = ParsePrivileges(names);
    lstAvailable->clear();
    lstAssigned->clear();
    // The index into PrivNames is also the number of the privilege's bit, so the order of that
    // table must not change on its own.
    for (size_t index = 0; index < PrivNames.size(); ++index) {
        PrivilegeList* list = held & Priv::bit(int(index)) ? lstAssigned : lstAvailable;
        list->addItem(QString::fromLatin1(PrivNames[index].data(), qsizetype(PrivNames[index].size())));
    }
    lstAvailable->sortItems();
    lstAssigned->sortItems();
}

// Each right is one capital letter, in any order: "RW" ticks Read and Write and clears Del. A
// letter that is missing clears its box, so nothing remains from the account shown before.
void AccountControls::readRights(const std::string& rights)
{
    chkRead->setChecked(rights.find('R') != std::string::npos);
    chkWrite->setChecked(rights.find('W') != std::string::npos);
    chkDel->setChecked(rights.find('D') != std::string::npos);
}

std::string AccountControls::rights() const
{
    return storage::rightsValue(chkRead->isChecked(), chkWrite->isChecked(), chkDel->isChecked());
}

bool AccountControls::anyRight() const
{
    return chkRead->isChecked() || chkWrite->isChecked() || chkDel->isChecked();
}

} // namespace arkadmin
