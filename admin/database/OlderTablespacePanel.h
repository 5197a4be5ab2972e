// The older build's tablespace form (TfrmTSCreate there): no subspaces, but a VSET and an FSET for each of the
// three object groups Table, Hash and Value, each with its VTF and ATF choice, one EDC choice and a group. The
// lists come from the browser (its group, VSET and FSET lists, each a wait of its own); the statement is
// TablespaceDefinition.h's older one.
//
// Threading: GUI thread only.
#pragma once

#include "admin/database/TablespaceDefinition.h"

#include <QWidget>

#include <array>
#include <string_view>

class QComboBox;

namespace arkadmin {

class TfrmBase;

class OlderTablespacePanel : public QWidget
{
public:
    explicit OlderTablespacePanel(QWidget* parent = nullptr);

    struct ObjectGroup
    {
        QComboBox* vset;
        QComboBox* fset;
        QComboBox* vtf;
        QComboBox* atf;
    };
    //! Table, Hash and Value.
    std::array<ObjectGroup, 3> groups{};
    QComboBox* cbxEDC;
    QComboBox* cbxGroup;

    //! Fills the group and VSET lists from the browser (each a wait). `alive` tells whether the dialog is still
    //! there after a wait; false: stop.
    void fill(TfrmBase& browser, const std::function<bool()>& alive);
    //! The statement or the refusal.
    database::TablespaceStatement statement(std::string_view name, bool alter) const;

private:
    void fillFSETs(const ObjectGroup& group);
    TfrmBase* m_browser = nullptr;
    std::function<bool()> m_alive;
};

} // namespace arkadmin
