// The user-defined report's two-page wizard: TfrmUserSelect chooses measures by dragging them from the
// available list to the selected list, one of them possibly as the overlay measure drawn against a right-hand
// axis; TfrmUserTitles takes the report title and the axis descriptions. RunUserWizard leaves the result in the
// report settings.
//
// Threading: GUI thread only.
#pragma once

#include "ui/Form.h"

#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arkeo {

class TfrmMain;
class TfrmUserTitles;
struct TChartDef;

//! The modal result of "<  Back".
inline constexpr ui::ModalResult BackResult = ui::ModalResult::Retry;
//! Primary measures a report can show: the settings hold 21 and the end mark.
inline constexpr int32_t MaxPrimaryMeasures = 21;

//! The selected measures: takes drops from its source list only, and removes its current entry on Delete.
class TMeasureDropList : public QListWidget
{
public:
    TMeasureDropList(QWidget* parent, const QListWidget* source);

    std::function<void(int32_t measure)> onDrop;
    std::function<void()> onDelete;
    //! Whether a drag from `source` may end here.
    bool acceptsDragFrom(const QObject* source) const { return source != nullptr && source == m_source; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const QListWidget* m_source;
};

class TfrmUserSelect : public ui::TForm
{
public:
    //! `titles` is the wizard's second page, whose descriptions the drops fill.
    TfrmUserSelect(QWidget* owner, TfrmUserTitles* titles);

    QListWidget* lbMeasures;
    TMeasureDropList* lbSelected;
    QRadioButton* rbPrimary;
    QRadioButton* rbOverlay;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    int32_t Overlay = 0; //!< the overlay measure's number; 0: none
    bool OverlayChosen = false;

    //! A drop of measure m (1 to 32) onto the selected list.
    void lbSelectedDragDrop(int32_t measure);
    //! The Delete key on the selected list.
    void lbSelectedDelete();
    //! The primary entries of the selected list.
    int32_t primaryCount() const;

private:
    void setPlacesEnabled(bool enabled);
    QPointer<TfrmUserTitles> m_titles;
};

class TfrmUserTitles : public ui::TForm
{
public:
    explicit TfrmUserTitles(QWidget* owner);

    QLabel* lblRightY;
    QLineEdit* edChartTitle;
    QLineEdit* edLeftY;
    QLineEdit* edRightY;
    QPushButton* btnFinish;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    bool OverlayChosen = false; //!< set by the wizard before the page is shown

    void FormShow() override;

private:
    void editChange();
};

//! Runs the wizard over the settings (report 14): after Finish, Measures, OverlayMeasure, SeriesCount and the
//! three titles; after Cancel only the first slot of Measures := -1. The pages are centred over `main`.
//! The pages belong to `owner` (the selection dialog, which holds `settings`): when it goes meanwhile, the wizard
//! ends without touching `settings` and returns false.
bool RunUserWizard(TChartDef& settings, int32_t libraries, QWidget* owner, TfrmMain* main);

} // namespace arkeo
