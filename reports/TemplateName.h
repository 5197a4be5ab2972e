// TfrmTemplateName: the "Layout Definition" dialog of a layout save. It lists the layouts of the chosen file,
// takes the name (a listed one or a new one) and a one-line description of at most 255 characters.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QPlainTextEdit>

#include <filesystem>

class QComboBox;
class QPushButton;

namespace arkeo {

inline constexpr int MaxLayoutDescription = 255;
inline constexpr const char* NoLayoutDescription = "(No Description Available)";

//! A description box of one line: Enter goes to the dialog's default button, line breaks typed or pasted become
//! blanks, and the text is held to MaxLayoutDescription characters.
class TDescriptionMemo : public QPlainTextEdit
{
public:
    explicit TDescriptionMemo(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void holdToOneLine();
};

class TfrmTemplateName : public ui::TForm
{
public:
    explicit TfrmTemplateName(QWidget* owner);

    QComboBox* cbLayouts;
    QPushButton* btnNewLayout;
    TDescriptionMemo* mmDescription;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    //! Lists the sections of the file; the first one selected with its description.
    void LoadLayouts(const std::filesystem::path& file);
    QString LayoutName() const;
    QString LayoutDescription() const;

    void btnNewLayoutClick();
    void cbLayoutsClick();
    void btnSaveClick();

private:
    std::filesystem::path m_file;
};

} // namespace arkeo
