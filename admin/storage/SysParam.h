// TfrmSysParam, "System Configuration": the storage manager's system parameters in a property grid, each edited
// as the built-in table says (SystemParameterTable.h), with the storage manager's help on the parameter under the
// cursor. OK sends one "SET SYSTEM <name> <value>" per changed parameter, from the last row up, each after the
// answer to the one before; a value the storage manager requires stays pending and keeps the dialog open.
//
// In the older build the list is the plain "SHOW SYSTEM *" listing, read by keyword. Print previews the listed
// parameters and their values.
//
// Every changed value is checked before the first line goes: a value is one operand of the line, so it may hold
// no blank, "/", double quote, "~", "!" or control character. An empty value goes out, and the storage manager
// says whether the parameter needs one.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/StorageDialog.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace arkadmin {

class TGridInsp;

class TfrmSysParam : public TStorageDialog
{
public:
    static constexpr uint8_t kList = 1;
    static constexpr uint8_t kDescription = 2;
    static constexpr uint8_t kHelp = 3;
    static constexpr uint8_t kSet = 4;

    explicit TfrmSysParam(QWidget* owner);

    TGridInsp* grdParams;
    QPlainTextEdit* mmoDesc;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnPrint;

    //! The grid row of the parameter; 0 when it has none.
    int rowOf(const QString& name) const;
    QString valueOf(const QString& name) const;

    void FormShow() override;
    void Reply(uint8_t kind, std::span<const uint8_t> message) override;
    void btnOKClick();
    void grdParamsClick(int row);
    //! The listed parameters and their values in a report of their own, previewed.
    void btnPrintClick();

private:
    //! The parameters and values of the list reply, a document or (in the older build) the plain listing, once
    //! its last piece came; std::nullopt before and after a reply that holds none (its box shown).
    std::optional<std::vector<std::pair<std::string, std::string>>> listedParameters(std::span<const uint8_t> message);
    void readList(std::span<const uint8_t> message);
    void readSetAnswer(std::span<const uint8_t> message);
    void sendHelp(uint8_t kind, const std::string& line);
    //! The width of the text in a printed column, in screen pixels.
    int textWidth(const QString& text, bool bold = false) const;
    //! The changed values all go into a line; otherwise the box naming the first refused, its row selected.
    bool changedValuesAccepted();
    //! Sends the next changed row's line, from the last row up; ends the run when none is left.
    void sendNext();

    std::vector<QString> m_initial; //!< by grid row from 1: the value as first shown
    std::vector<bool> m_pending;    //!< by grid row from 1: still to examine in this run
    int m_sentRow = 0;
    QString m_sentInitial; //!< the sent row's value as first shown
    bool m_valueRequired = false;
};

} // namespace arkadmin
