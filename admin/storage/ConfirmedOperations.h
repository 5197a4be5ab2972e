// The confirm dialogs of the catalogue operations on one volume or VSET: Erase Volume, Uncatalog Volume, Validate
// Volume, Catalog VSET, Erase VSET and Uncatalog VSET. Each shows the object's name read-only, a picture, what the
// procedure does and "Begin the procedure?"; Yes runs the line in a task window, which shows the storage manager's
// output (the dialogs read no answer), and Schedule hands it to the schedule dialog. The options a storage-manager
// release does not know are hidden, and an option hidden is never written into the line, whatever its box holds.
// "Do not uncatalog if any files are found" is shown by the opener (from 5.2); "Clear archive flag" and "Max
// errors:" show from 5.4 and never in the older configuration.
//
// Erase Volume and Uncatalog VSET build their "Wait for locked files to be available" box but keep it hidden:
// their lines do not carry /WAIT, and a box that changes nothing would mislead.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/SystemOperationDialog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace arkadmin {

class TConfirmedOperation : public TSystemOperationDialog
{
public:
    //! `label`: the name edit's ("Volume ID:", "VSET name:"); `nameField`: the edit's object name.
    TConfirmedOperation(QWidget* owner, const char* name, const QString& caption, const char* nameField,
                        const QString& label, const QString& description);

    QLineEdit* edtName;
    QPushButton* btnNo; //!< the default and cancel button (btnCancel)

    //! The line for Yes or for the schedule dialog; std::nullopt after a refusal (its box shown).
    virtual std::optional<std::string> line(bool forSchedule) = 0;
    //! The verb the schedule dialog selects.
    virtual std::string_view verb() const = 0;

    void FormShow() override;

protected:
    //! An option box under the name edit.
    QCheckBox* addOption(const char* name, const QString& text, bool checked = false);
    //! The option exists only in the current configuration.
    void currentOnly(QWidget* control) { m_currentOnly.push_back(control); }
    //! Whether the option's box goes into the line: shown and checked.
    static bool chosen(const QCheckBox* option);
    //! The empty-name refusal; false when the name is empty.
    bool hasName(const char* text);

    void btnYesClick() override;
    void btnScheduleClick() override;

private:
    std::vector<QWidget*> m_currentOnly;
};

//! "Erase Volume": ERASE VOLUME <id> /NOCONFIRM.
class TfrmVolErase : public TConfirmedOperation
{
public:
    explicit TfrmVolErase(QWidget* owner);
    QCheckBox* chkWait;
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "ERASE VOLUME"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

//! "Uncatalog Volume": UNCATALOG VOLUME <id> /NOCONFIRM [/WAIT] [/NOREMOVE] [/NOARCHIVED].
class TfrmVolUncat : public TConfirmedOperation
{
public:
    explicit TfrmVolUncat(QWidget* owner);
    QCheckBox* chkWait;
    QCheckBox* chkNoRemove; //!< checked; hidden until the opener shows it
    QCheckBox* chkClrArch;
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "UNCATALOG VOLUME"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

//! "Validate Volume": VALIDATE VOLUME <Hint> [/MAX_ERRORS=<n>] /REPORT, also when scheduled.
class TfrmVolValid : public TConfirmedOperation
{
public:
    explicit TfrmVolValid(QWidget* owner);
    QCheckBox* chkErrors;
    QLineEdit* edtErrors;
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "VALIDATE VOLUME"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

//! "Catalog VSET": CATALOG VSET <name> [/WAIT], and /REPORT /NOCONFIRM for Yes.
class TfrmVSCat : public TConfirmedOperation
{
public:
    explicit TfrmVSCat(QWidget* owner);
    QLineEdit* edtVSET; //!< the name edit
    QCheckBox* chkWait;
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "CATALOG VSET"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}

protected:
    void btnYesClick() override;
    void btnScheduleClick() override;

private:
    //! The three buttons disabled first; enabled again when the line was refused and the dialog stays.
    void withButtonsDisabled(bool forSchedule);
};

//! "Erase VSET": ERASE VSET "<name>" /NOCONFIRM.
class TfrmVSErase : public TConfirmedOperation
{
public:
    explicit TfrmVSErase(QWidget* owner);
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "ERASE VSET"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

//! "Uncatalog VSET": UNCATALOG VSET "<name>" /NOCONFIRM [/NOREMOVE] [/NOARCHIVED].
class TfrmVSUncat : public TConfirmedOperation
{
public:
    explicit TfrmVSUncat(QWidget* owner);
    QCheckBox* chkWait;
    QCheckBox* chkNoRemove; //!< checked; hidden until the opener shows it
    QCheckBox* chkClrArch;
    std::optional<std::string> line(bool forSchedule) override;
    std::string_view verb() const override { return "UNCATALOG VSET"; }
    void Reply(uint8_t, std::span<const uint8_t>) override {}
};

} // namespace arkadmin
