// The export dialogs, each on a connection of its own (TOwnSessionDialog):
//  - TfrmVolExport, "Export Volume": exports one uncataloged volume out of its VSET and removes its directory
//    information ("EXPORT <VSET> /DIVIDE=<volume> /NOCONFIRM"). The opener leaves the volume's VSET in Hint.
//  - TfrmVSExport, "Export VSET ": exports a whole VSET, or only its uncataloged volumes ("/DIVIDE").
// An answer naming volumes not uncataloged, or an advisory, ends the dialog; an operation that has started (no
// answer within the report time, or "Processed") leaves "Switch" for the opener.
//
// Threading: GUI thread only.
#pragma once

#include "admin/storage/OwnSessionDialog.h"

class QRadioButton;

namespace arkadmin {

class TfrmVolExport : public TOwnSessionDialog
{
public:
    explicit TfrmVolExport(QWidget* owner);

    QLineEdit* edtName;
    QPushButton* btnYes;
    QPushButton* btnNo;
    //! The volume's VSET, which the opener leaves in Hint.
    std::string VSET;

    void FormShow() override;

protected:
    QString operationName() const override { return QStringLiteral("Export Volume"); }
    bool hyphenatedRetry() const override { return true; }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "EXPORT"; }
    void commandAnswer(const std::string& answer) override;
};

class TfrmVSExport : public TOwnSessionDialog
{
public:
    explicit TfrmVSExport(QWidget* owner);

    QLineEdit* edtName;
    QRadioButton* radNoDivide;
    QRadioButton* radDivide;
    QPushButton* btnYes;
    QPushButton* btnNo;

protected:
    QString operationName() const override { return QStringLiteral("Export Volume Set"); }
    std::optional<std::string> buildLine(bool forRun) override;
    std::string_view scheduleVerb() const override { return "EXPORT"; }
    void commandAnswer(const std::string& answer) override;
};

} // namespace arkadmin
