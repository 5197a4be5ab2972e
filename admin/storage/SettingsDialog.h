// TSettingsDialog: the base of the settings dialogs that change one object (edtName, set by the opener) or each of
// the objects selected in one of the browser's lists (edtName "Multiple..."). A run sends one command per checked
// property and object, each after the answer to the one before; the typed values are checked first, so that no
// command of a run is refused by the line builder halfway through. The base holds the controls every settings
// dialog has: the cycle, deactivate and expire periods in days and the memo, each with its check box.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace ui {
class TListItem;
class TListView;
} // namespace ui

namespace arkadmin {

class TfrmBase;

class TSettingsDialog : public TStorageDialog
{
public:
    static constexpr const char* kMultiple = "Multiple...";

    explicit TSettingsDialog(QWidget* owner);

    //! The browser whose selected rows a run over several objects works through (set by the opener).
    QPointer<TfrmBase> Browser;
    //! The object, or "Multiple..." (read-only).
    QLineEdit* edtName;

    QCheckBox* chkCycle;
    QCheckBox* chkDeactivate;
    QCheckBox* chkExpire;
    QCheckBox* chkMemo;
    //! At most 5 characters, the numbers filter; disabled until their check box.
    QLineEdit* edtCycle;
    QLineEdit* edtDeactivate;
    QLineEdit* edtExpire;
    //! At most 32 characters; disabled until its check box.
    QLineEdit* edtMemo;

    bool severalObjects() const;

protected:
    //! A check box with its name and caption.
    static QCheckBox* checkBox(const char* name, const char* caption);

    //! A typed value as the line builder will take it.
    struct TypedValue
    {
        QCheckBox* box;
        QLineEdit* edit;
        const char* field;
        storage::ValueUse use;
        storage::KeyFilter filter;
    };
    //! The checked periods in range (Expire, Cycle, Deactivate), then the checked periods, the memo and the other
    //! values passing the line builder; otherwise the first refusal's box, the focus on its edit, and false.
    bool valuesAccepted(std::initializer_list<TypedValue> others = {});

    //! Starts a run: the hourglass, the request kind of every command, and the first command.
    void startRun(uint8_t kind);
    //! The next object of the run: for one object, true the first time only; for several, false when no row of
    //! the browser's list is selected any more.
    virtual bool nextObject() = 0;
    //! The command of the property for the current object; std::nullopt after the line builder's box.
    virtual std::optional<std::string> commandLine(int property) = 0;
    //! The first call of a run over one object.
    bool takeOnlyObject();
    //! The first selected row of the list, deselected; null when none (or no browser).
    static ui::TListItem* takeSelectedRow(ui::TListView* list);
    //! Sends the first pending property's command, going on to later objects; closes when all are done.
    void sendNext();

    //! The properties still to send for the current object, in their order (nextObject fills it).
    std::vector<bool> Pending;
    //! The property of the command sent last.
    int LastProperty = 0;

private:
    bool m_onlyObjectTaken = false;
};

} // namespace arkadmin
