// The administration plug-in's own about box (caption "About"): the product label that the caller sets, the
// version line of the plug-in's module file, the total and used memory, and the legal notice. The form sees keys
// before its controls do and closes on Escape. Like the shell's box (HGAbout.h) it has no metaobject of its own.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hgshared::about {

//! The help context of the legal notice.
inline constexpr int LegalNoticeHelpContext = 664;

class TfrmAbout : public ui::TForm
{
public:
    //! `owner` is the plug-in's main form.
    explicit TfrmAbout(QWidget* owner);
    ~TfrmAbout() override;

    //! The module file whose version is shown (the plug-in's ModulePath).
    void setModulePath(const std::string& path) { m_modulePath = path; }
    void FormShow() override;

    QLabel* lblProdName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblPhysMem = nullptr;
    QLabel* lblFreeRes = nullptr;
    QPlainTextEdit* memLegal = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string m_modulePath;
};

} // namespace hgshared::about
