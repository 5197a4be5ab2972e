/*
 * Collects storage choices for three object groups and turns them into a tablespace statement. The
 * constructor builds one row of boxes per group, fill loads the group and VSET names, and picking
 * a VSET loads the FSET names of that row alone. Browser calls can wait, so both loading paths
 * check that the dialog and the browser still exist before they touch a widget. statement only
 * reads the boxes as they stand.
 */
#include "admin/database/OlderTablespacePanel.h"

#include "admin/browser/Base.h"

#include "ui/Handlers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace arkadmin {

namespace {

QComboBox* choices(const QString& name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    return box;
}

// An index of -1, which the loading code sets on purpose, reads as an empty string, meaning
// nothing was chosen.
std::string textOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
}

// VTF and ATF are read directly because their fixed lists start on the first entry,
// database::kDefault; VSET and FSET can have no selection and go through textOf.
database::ObjectGroupStorage storageOf(const OlderTablespacePanel::ObjectGroup& group)
{
    return {textOf(group.vset), textOf(group.fset), group.vtf->currentText().toStdString(),
            group.atf->currentText().toStdString()};
}

} // namespace

OlderTablespacePanel::OlderTablespacePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlOlderStorage"));
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"VSET", "FSET", "VTF", "ATF"};
    for (int column = 0; column < 4; ++column)
        grid->addWidget(new QLabel(QString::fromLatin1(captions[column])), 0, column + 1);
    const char* names[] = {"Table", "Hash", "Value"};
    for (size_t index = 0; index < groups.size(); ++index) {
        const QString prefix = QString::fromLatin1(names[index]);
        ObjectGroup& group = groups[index];
        group.vset = choices("cbx" + prefix + "VSET", {});
        group.fset = choices("cbx" + prefix + "FSET", {});
        group.vtf = choices("cbx" + prefix + "VTF", {database::kDefault, "Direct", "Next", "Now"});
        group.atf = choices("cbx" + prefix + "ATF", {database::kDefault, "High", "Moderate", "Low"});
        // Row 0 holds the captions, so groups 0 to 2 land on rows 1 to 3 and row 4 is left for EDC
        // and Group.
        const int row = int(index) + 1;
        grid->addWidget(new QLabel(prefix + ":"), row, 0);
        grid->addWidget(group.vset, row, 1);
        grid->addWidget(group.fset, row, 2);
        grid->addWidget(group.vtf, row, 3);
        grid->addWidget(group.atf, row, 4);
        // The activated signal comes only from a user's pick, so clearing and filling the box in
        // fill starts no FSET request. The index is captured by value because the loop variable is
        // gone when the lambda runs.
        ui::connect(group.vset, &QComboBox::activated, this, [this, index] { fillFSETs(groups[index]); });
    }
    cbxEDC = choices(QStringLiteral("cbxEDC"), {database::kDefault, "Yes", "No"});
    cbxGroup = choices(QStringLiteral("cbxGroup"), {});
    grid->addWidget(new QLabel(QStringLiteral("EDC:")), 4, 0);
    grid->addWidget(cbxEDC, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Group:")), 4, 2);
    grid->addWidget(cbxGroup, 4, 3);
}

void OlderTablespacePanel::fill(TfrmBase& browser, const std::function<bool()>& alive)
{
    // Both are kept for fillFSETs, which runs later, when the user picks a VSET.
    m_browser = &browser;
    m_alive = alive;
    const QPointer<TfrmBase> base(&browser);
    std::vector<std::string> names;
    browser.GetGroupList(names);
    if (!alive() || !base)
        return;
    cbxGroup->clear();
    for (const std::string& name : names)
        cbxGroup->addItem(QString::fromStdString(name));
    browser.GetVSETList(names);
    if (!alive() || !base)
        return;
    for (const ObjectGroup& group : groups) {
        group.vset->clear();
        for (const std::string& name : names)
            group.vset->addItem(QString::fromStdString(name));
        // Qt selects the first item added to an empty box; -1 undoes that, so a VSET counts only
        // once the user has picked it.
        group.vset->setCurrentIndex(-1);
    }
}

void OlderTablespacePanel::fillFSETs(const ObjectGroup& group)
{
    if (!m_browser)
        return;
    const QPointer<OlderTablespacePanel> self(this);
    const QPointer<TfrmBase> base(m_browser);
    std::vector<std::string> names;
    m_browser->GetFSETList(textOf(group.vset), names);
    // The group parameter refers into this panel, so it may be used again only after self has
    // proved that the panel survived the wait.
    if (!self || !base || (m_alive && !m_alive()))
        return;
    group.fset->clear();
    for (const std::string& name : names)
        group.fset->addItem(QString::fromStdString(name));
    group.fset->setCurrentIndex(-1);
}

database::TablespaceStatement OlderTablespacePanel::statement(std::string_view name, bool alter) const
{
    // The order is fixed by the constructor: index 0 is Table, 1 is Hash and 2 is Value.
    return database::olderTablespaceStatement(name, storageOf(groups[0]), storageOf(groups[1]), storageOf(groups[2]),
                                              cbxEDC->currentText().toStdString(), textOf(cbxGroup), alter);
}

} // namespace arkadmin
