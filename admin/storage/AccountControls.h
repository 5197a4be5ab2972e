// The controls Create Account and Set Account share: the default group, VSET and FSET, the file access rights,
// the password button, the status, and the two privilege lists (held and not held, both sorted, multi-select),
// between which the selected names are dragged. Also what both dialogs read from an account's information and
// write into their lines from the controls.
//
// Threading: GUI thread only.
#pragma once

#include "admin/frame/PWInp.h"

#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace arkadmin {

class TXMLData;

//! A privilege list whose dragged names move into its partner list; both stay sorted.
class PrivilegeList : public QListWidget
{
public:
    explicit PrivilegeList(const char* name);

    PrivilegeList* Partner = nullptr;
    //! Called after names moved in either direction.
    std::function<void()> OnMoved;

    //! The selected names of the partner moved into this list.
    void takeSelectedFromPartner();
    std::vector<std::string> names() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

struct AccountControls
{
    //! The controls made in two group boxes, " Properties " and " Privileges ", side by side in `row`.
    explicit AccountControls(QWidget& dialog);

    QGroupBox* grpProperties;
    QGroupBox* grpPrivileges;
    QGridLayout* properties; //!< the properties' grid, for a dialog's own rows
    QComboBox* cbxGroups;
    QComboBox* cbxVSET;
    QComboBox* cbxFSET;
    QCheckBox* chkRead;
    QCheckBox* chkWrite;
    QCheckBox* chkDel;
    QLabel* lblPassword;
    TPWInput* pwAcct;
    QRadioButton* radEnabled;
    QRadioButton* radDisabled;
    PrivilegeList* lstAvailable;
    PrivilegeList* lstAssigned;

    //! The browser's names in the box, with an empty first item when asked.
    static void fill(QComboBox& box, const std::vector<std::string>& names, bool emptyFirst);
    //! Selects the item of that text (none when it is not in the box).
    static void select(QComboBox& box, const std::string& text);
    //! All 32 names available, none assigned.
    void resetPrivileges();
    //! The names the PRIVILEGE text holds assigned, every other one available.
    void readPrivileges(const std::string& privilege);
    //! Read, Write and Del checked by the letters the RIGHTS text holds.
    void readRights(const std::string& rights);
    //! The rights as the /RIGHTS= value ("R:W:"); empty when none is checked.
    std::string rights() const;
    bool anyRight() const;
};

} // namespace arkadmin
