// TGridInsp: the two-column property grid of the plug-in's parameter dialogs. Names stand in column 0 and
// values in column 1; each value cell carries a TEditParams that says how it is edited: typed through a mask,
// picked from a list or spun as a number, with limits, a help text and a mark set when an edit changed it.
// Entering a value cell shows that kind's editor over the cell; leaving it checks the range of masked text and
// takes the new value. The owner form's "CellItemDesc" control shows the current value's description.
//
// Grid rows are counted as the dialogs count them: row 0 holds the column titles (the grid's header) and the
// values start at row 1.
//
// Threading: GUI thread only.
#pragma once

#include <QComboBox>
#include <QSpinBox>
#include <QString>
#include <QTableWidget>

#include <array>
#include <map>
#include <memory>

class QComboBox;
class QLineEdit;

namespace arkadmin {

//! How one value cell is edited. A fresh one is masked text without a mask, limit, range or default.
struct TEditParams
{
    enum Kind : int32_t
    {
        MaskedText = 1,
        ChoiceList = 2,
        SpinNumber = 3,
    };
    static constexpr size_t kChoiceCount = 21;

    int32_t kind = MaskedText;
    bool readOnly = false;
    bool modified = false;     //!< an edit left the value different from the one the cell was entered with
    bool selectFirst = false;  //!< a choice list on an empty cell starts on its first choice
    int32_t maxLength = 0;     //!< 0: no limit
    int32_t defaultValue = -1; //!< the spin value for an empty cell; below 0: none
    int32_t minimum = 0;
    int32_t maximum = 0; //!< for masked text a maximum other than 0 switches the range check on
    QString editMask;
    QString description;
    QString oldValue;                          //!< the value when the cell was last entered
    std::array<QString, kChoiceCount> choices; //!< empty entries are skipped
};

//! The spin editor, with its text field's length limit reachable.
class GridSpinEdit : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    void setMaxLength(int length);
    int maxLength() const;
};

//! The choice editor, whose dropped list is as tall as the grid's cells for its choices.
class GridChoiceBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    int listHeight = 0; //!< the dropped list's height in pixels; 0 leaves it to the style
};

class TGridInsp : public QTableWidget
{
public:
    explicit TGridInsp(QWidget* parent);
    ~TGridInsp() override;

    //! The rows, the title row included (15 at creation).
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int rows);
    //! Text of a cell; row 0 is the column titles.
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    QString Title(int column) const { return Cell(column, 0); }
    void SetTitle(int column, const QString& text) { SetCell(column, 0, text); }

    //! Attaches the editor description of a row's value cell (the grid keeps it); nullptr removes it.
    void SetEditParams(int row, std::unique_ptr<TEditParams> params);
    TEditParams* EditParams(int row) const;

    //! Selects a cell (grid rows) as a click would, entering it.
    void SelectCell(int column, int row);
    int CurrentRow() const { return currentRow() + 1; }
    int CurrentColumn() const { return currentColumn(); }
    //! The row the frame was last drawn around; 0 when none.
    int FrameRow() const { return m_frameRow; }

    // The three hidden editors, laid over the value cell being edited.
    QLineEdit* edtMask;
    GridChoiceBox* cbxChoice;
    GridSpinEdit* spnValue;

    //! The editor shown for the current value cell; nullptr when none is.
    QWidget* activeEditor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterCell(int column, int row);
    //! Takes the editor's value into its cell; false when the masked text is out of range (the cell is then
    //! entered again).
    bool leaveEditor();
    void hideEditors();
    void showEditor(QWidget* editor, int row);
    void setOwnerDescription(const QString& text);
    void nextRowValue();
    bool isEditorPart(const QWidget* widget) const;
    //! The grid row of a table row and back: the header is row 0.
    static int tableRow(int row) { return row - 1; }

    std::map<int, std::unique_ptr<TEditParams>> m_params; // by grid row
    TEditParams* m_current = nullptr;                     // the description of the current value cell
    int m_currentKind = 0;
    int m_editRow = 0;  // the row whose editor is open; 0: none
    int m_frameRow = 0; // the row the frame was drawn around
    bool m_leaving = false;
    bool m_scrolling = false;
};

} // namespace arkadmin
