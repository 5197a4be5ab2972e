/*
 * Shows the stored values of one record at a time from an open data file. OpenFile replaces the
 * file, sets the zone, lays out the grid to the file's dimensions and then shows a record. The
 * arrows and the direct jump go through ShowInterval, which loads the record and fills the boxes
 * and the grid, while its callers keep RawPosition in step. The time shown is worked out from
 * ShownTime and RawZoneHours, so a change of zone needs no new read. Without an open file the
 * interval handlers return at once.
 */
#include "reports/Raw.h"

#include "reports/DataFiles.h"
#include "reports/Main.h"
#include "reports/Open.h"
#include "reports/ShowInfo.h"
#include "reports/ZLMFile.h"

#include "ui/Beep.h"
#include "ui/DialogService.h"
#include "ui/Handlers.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace arkeo {

namespace {

// One read-only box: the group it stands in, its label, its object name and the measure it shows.
struct BoxRow
{
    const char* group;
    const char* label;
    const char* name;
    // Serves both as the key in MeasureBoxes and as the index into the file's Values.
    int32_t measure;
};

// The order is the order on screen. Rows of one group must stay next to each other, because
// buildMeasureBoxes starts a new group box whenever the group name changes.
constexpr BoxRow BoxRows[] = {
    {"Opens", "Total:", "edOpenTot", 1},
    {"Opens", "Files:", "edOpenFiles", 5},
    {"Opens", "Read:", "edOpenRead", 2},
    {"Opens", "Concurrent:", "edOpenConcurrent", 6},
    {"Opens", "VRAM:", "edOpenVRAM", 13},
    {"Unavailable", "Seconds:", "edUnavail", 14},
    {"VRAM Records", "Read:", "edRecsRead", 15},
    {"VRAM Records", "Written:", "edRecsWritten", 16},
    {"MBytes", "Read:", "edBytesRead", 11},
    {"MBytes", "Written:", "edBytesWritten", 12},
    {"Time (seconds)", "Open:", "edTimeOpenResp", 7},
    {"Time (seconds)", "Shelf:", "edTimeShelf", 9},
    {"Time (seconds)", "Mount:", "edTimeMount", 8},
    {"Time (seconds)", "Proc:", "edTimeProc", 10},
    {"Mounts", "Total:", "edMounts", 3},
    {"Mounts", "First time:", "edMountFirst", 4},
};

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

// At least two digits, with a minus sign when negative: 5 gives "05" and -5 gives "-05". The zone
// arrows read this text back through fieldNumber, so it must remain a plain decimal number.
QString zoneText(int32_t hours)
{
    char text[16];
    std::snprintf(text, sizeof text, "%-2.2d", hours);
    return QString::fromLatin1(text);
}

// The Qt parent owns the widget and, through it, both arrows. The returned struct only points at
// them and deletes nothing.
TSpinButton spinButton(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    auto* up = new QToolButton(widget);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QString::fromLatin1(name) + QStringLiteral("Up"));
    auto* down = new QToolButton(widget);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QString::fromLatin1(name) + QStringLiteral("Down"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    return {widget, up, down};
}

} // namespace

void TSpinButton::setEnabled(bool on)
{
    // Disabling the container disables both arrows with it, since Qt children follow their parent.
    widget->setEnabled(on);
}

int32_t fieldNumber(const QString& text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Blanks around a number are accepted, so " 7 " gives 7. A text of blanks alone is not empty,
    // fails to convert and throws.
    const int32_t value = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

TfrmRaw::TfrmRaw(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmRaw"));
    setWindowTitle(QStringLiteral("Raw Arkelon/Efficiency Observer Data"));
    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    setPalette(teal);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    // The panel takes the application's palette again; otherwise it would inherit the teal set on
    // the window.
    panel->setPalette(QApplication::palette());
    // Has to be set before buildMeasureBoxes runs, which makes its widgets children of pnlRaw.
    pnlRaw = panel;
    pnlRaw->setObjectName(QStringLiteral("pnlMain"));

    auto* heading = new QLabel(QStringLiteral("Raw Data Interval"), panel);
    edSource = readOnlyBox(panel, "edSource");
    edTZ = readOnlyBox(panel, "edTZ");
    edTZ->setText(QStringLiteral("0"));
    spnTZ = spinButton(panel, "spnTZ");
    edCurInt = readOnlyBox(panel, "edCurInt");
    spnInt = spinButton(panel, "spnInt");
    edDay = new QLineEdit(panel);
    edDay->setObjectName(QStringLiteral("edDay"));
    edHour = new QLineEdit(panel);
    edHour->setObjectName(QStringLiteral("edHour"));
    edInt = new QLineEdit(panel);
    edInt->setObjectName(QStringLiteral("edInt"));
    btnDirect = new QPushButton(QStringLiteral("View Interval"), panel);
    btnDirect->setObjectName(QStringLiteral("btnDirect"));
    btnOpenFiles = new QPushButton(QStringLiteral("Select File ..."), panel);
    btnOpenFiles->setObjectName(QStringLiteral("btnOpenFiles"));
    btnOpenFiles->setDefault(true);
    grdLib = new QTableWidget(panel);
    grdLib->setObjectName(QStringLiteral("grdLib"));
    grdLib->horizontalHeader()->hide();
    grdLib->verticalHeader()->hide();
    grdLib->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QGridLayout;
    top->addWidget(heading, 0, 0, 1, 6);
    top->addWidget(new QLabel(QStringLiteral("Source PDF file:"), panel), 1, 0);
    top->addWidget(edSource, 1, 1, 1, 3);
    top->addWidget(btnOpenFiles, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Time zone:"), panel), 2, 0);
    top->addWidget(edTZ, 2, 1);
    top->addWidget(spnTZ.widget, 2, 2);
    top->addWidget(new QLabel(QStringLiteral("Current interval:"), panel), 3, 0);
    top->addWidget(edCurInt, 3, 1);
    top->addWidget(spnInt.widget, 3, 2);
    top->addWidget(new QLabel(QStringLiteral("Day:"), panel), 4, 0);
    top->addWidget(edDay, 4, 1);
    top->addWidget(new QLabel(QStringLiteral("Hour:"), panel), 4, 2);
    top->addWidget(edHour, 4, 3);
    top->addWidget(new QLabel(QStringLiteral("Quarter:"), panel), 4, 4);
    top->addWidget(edInt, 4, 5);
    top->addWidget(btnDirect, 5, 5);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(top);
    layout->addWidget(buildMeasureBoxes());
    layout->addWidget(grdLib, 1);
    // The panel is in no layout of the window, so it keeps this size, and FormResize only moves
    // it.
    pnlRaw->resize(760, 640);

    ui::connect(btnOpenFiles, &QPushButton::clicked, this, &TfrmRaw::btnOpenFilesClick);
    ui::connect(btnDirect, &QPushButton::clicked, this, &TfrmRaw::btnDirectClick);
    ui::connect(spnInt.down, &QToolButton::clicked, this, &TfrmRaw::spnIntDownClick);
    ui::connect(spnInt.up, &QToolButton::clicked, this, &TfrmRaw::spnIntUpClick);
    ui::connect(spnTZ.down, &QToolButton::clicked, this, &TfrmRaw::spnTZDownClick);
    ui::connect(spnTZ.up, &QToolButton::clicked, this, &TfrmRaw::spnTZUpClick);
}

// Defined here, where TZLMFile is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete the file.
TfrmRaw::~TfrmRaw() = default;

QWidget* TfrmRaw::buildMeasureBoxes()
{
    auto* boxes = new QWidget(pnlRaw);
    auto* row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 0);
    QGroupBox* group = nullptr;
    QGridLayout* fields = nullptr;
    for (const BoxRow& entry : BoxRows) {
        // Opens a new group box at the first entry and at each change of group name. Later entries
        // of the same group go on in the current one.
        if (!group || group->title() != QString::fromLatin1(entry.group)) {
            group = new QGroupBox(QString::fromLatin1(entry.group), boxes);
            fields = new QGridLayout(group);
            row->addWidget(group);
        }
        QLineEdit* box = readOnlyBox(group, entry.name);
        box->setMinimumWidth(72); // room for a 32-bit value
        // The row count grows as widgets are added, so each entry lands on a fresh line below the
        // one before.
        const int line = fields->rowCount();
        fields->addWidget(new QLabel(QString::fromLatin1(entry.label), group), line, 0);
        fields->addWidget(box, line, 1);
        MeasureBoxes[entry.measure] = box;
    }
    return boxes;
}

// Puts the window in its state without a file: an empty grid of default size, and the arrows and
// the direct jump disabled until OpenFile succeeds.
bool TfrmRaw::Setup(TfrmMain& main)
{
    TWorkingWindow::Setup(main);
    LayoutGrid(6, 6, 5, 16);
    spnInt.setEnabled(false);
    spnTZ.setEnabled(false);
    btnDirect->setEnabled(false);
    m_file.reset();
    return true;
}

// Row 0 holds the library names, then comes one row per library measure, then for each drive
// measure a block with one row per drive. ShowInterval fills the cells in the same order, so the
// two must be changed together.
void TfrmRaw::LayoutGrid(int32_t libraries, int32_t drives, int32_t deviceMeasures, int32_t libraryMeasures)
{
    grdLib->clear();
    grdLib->setColumnCount(libraries + 1);
    // With the defaults from Setup this is 16 + 5 * 6 + 1 = 47 rows.
    grdLib->setRowCount(libraryMeasures + deviceMeasures * drives + 1);
    const double scale = logicalDpiX() / 96.0;
    const int first = int(140 * scale);
    grdLib->setColumnWidth(0, first);
    if (libraries > 0) {
        // The width beside the first column is shared by at most six libraries; further ones are
        // reached by scrolling. At 96 dpi, a viewport of 740 and six libraries give (740 - 140 -
        // 2) / 6 = 99. The width never drops below 40.
        const int width = int((grdLib->viewport()->width() - first - 2) / std::min(libraries, 6) * scale);
        for (int32_t c = 1; c <= libraries; ++c)
            grdLib->setColumnWidth(c, std::max(width, 40));
    }
    const auto set = [this](int row, int column, const QString& text) {
        grdLib->setItem(row, column, new QTableWidgetItem(text));
    };
    set(0, 0, QStringLiteral("Libraries"));
    for (int32_t c = 1; c <= libraries; ++c)
        set(0, c, QStringLiteral("L%1").arg(c - 1, 2, 10, QLatin1Char('0')));
    for (int32_t r = 1; r <= libraryMeasures; ++r)
        set(r, 0, QString::fromLatin1(UserMeasures[size_t(FirstLibMeasure - 1 + r - 1)].Name));
    // The row runs on through both loops, so the drive blocks follow one another without gaps.
    int row = libraryMeasures + 1;
    for (int32_t k = 1; k <= deviceMeasures; ++k)
        for (int32_t d = 0; d < drives; ++d, ++row)
            set(row, 0,
                QStringLiteral("D%1: ").arg(d, 2, 10, QLatin1Char('0')) +
                    QString::fromLatin1(UserMeasures[size_t(FirstDevMeasure - 1 + k - 1)].Name));
}

// Also returns false when no file is open. RawPosition is left alone; the caller sets it.
bool TfrmRaw::ShowInterval(int32_t n)
{
    if (!m_file)
        return false;
    TZLMFile& file = *m_file;
    file.LoadRecord(n);
    // Tested before any field is written, so a failed step leaves the old record on the screen.
    if (file.EndOfFile)
        return false;
    // Splits the record number into day, hour and quarter, the reverse of btnDirectClick. If
    // RecordsPerDay is 96, record 130 is day 130 / 96 + 1 = 2, hour 34 / 4 = 8 and quarter 130 % 4
    // = 2.
    edDay->setText(QString::number(n / RecordsPerDay + 1));
    edHour->setText(QString::number(n % RecordsPerDay / 4));
    edInt->setText(QString::number(n % 4));
    for (const auto& [measure, box] : MeasureBoxes)
        box->setText(QString::number(file.Values[size_t(measure)]));
    for (int32_t l = 1; l <= file.Libraries; ++l) {
        // Libraries count from 0 in the file and from 1 in the grid, where column 0 holds the
        // names. The library must be chosen before its measures are read.
        file.SetLibrary(l - 1);
        for (int32_t r = 1; r <= file.LibMeasureCount; ++r)
            grdLib->setItem(r, l, new QTableWidgetItem(QString::number(file.MeasureValue(16 + r))));
        int row = file.LibMeasureCount + 1;
        for (int32_t k = 1; k <= file.DevMeasureCount; ++k)
            for (int32_t d = 1; d <= file.Devices; ++d, ++row) {
                // The drive is chosen anew for each cell, because the inner loop runs over the
                // drives and the outer one over the measures.
                file.SetDevice(d - 1);
                grdLib->setItem(row, l, new QTableWidgetItem(QString::number(file.MeasureValue(32 + k))));
            }
    }
    // Kept so that the zone arrows can redraw the time without loading the record again.
    ShownTime = file.Time;
    DisplayIntervalTime();
    return true;
}

void TfrmRaw::DisplayIntervalTime()
{
    // Added in 64 bits, since a time near the 32-bit limit plus 12 hours (43200 seconds) would
    // overflow. Time 0 in zone -5 gives -18000, shown as 19:00 on Dec 31, 1969.
    const int64_t seconds = int64_t(ShownTime) + int64_t(RawZoneHours) * 3600;
    // The zone is already added in, so the sum is read as UTC; local time would shift it a second
    // time.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    edCurInt->setText(QLocale::c().toString(time, QStringLiteral("ddd MMM d, yyyy  hh:mm")));
}

void TfrmRaw::btnOpenFilesClick()
{
    TfrmMain* frame = main();
    if (!frame)
        return;
    // Owned here, watched: the window may go while the dialog runs.
    QPointer<TfrmRaw> self(this);
    auto dialog = std::make_unique<TfrmOpen>(*frame);
    const ui::ModalResult result = dialog->ShowModal();
    // The pointer is tested first: if the window went while the dialog ran, no member may be
    // touched.
    if (!self || result != ui::ModalResult::Ok)
        return;
    OpenFile(dialog->RawFileName, dialog->RawDay);
}

bool TfrmRaw::OpenFile(const std::string& fileName, int32_t rawDay)
{
    // The old file is let go before the new one is tried. After a failed open no file is held, and
    // the interval handlers do nothing.
    m_file.reset();
    auto file = std::make_unique<TZLMFile>(fileName);
    if (!file->Open()) {
        ui::messageBox(ui::MessageKind::Error,
                       QStringLiteral("Unable to open PDF file ") + QString::fromStdString(fileName));
        return false;
    }
    m_file = std::move(file);
    // Comes before the first record is shown, because the time display uses the zone.
    setZone(m_file->ZoneOffset);
    RawPosition = 0;
    // Must run before ShowInterval, since it clears the grid and would wipe the values.
    LayoutGrid(m_file->Libraries, m_file->Devices, m_file->DevMeasureCount, m_file->LibMeasureCount);
    // Day 1 or less shows the first record. A later day goes through the direct jump, which checks
    // its range and sets RawPosition: day 3 leads to record 2 * RecordsPerDay.
    if (rawDay < 2) {
        ShowInterval(0);
    } else {
        edDay->setText(QString::number(rawDay));
        edHour->setText(QStringLiteral("0"));
        edInt->setText(QStringLiteral("0"));
        btnDirectClick();
    }
    spnInt.setEnabled(true);
    spnTZ.setEnabled(true);
    btnDirect->setEnabled(true);
    edSource->setText(QString::fromStdString(fileName));
    return true;
}

// The down arrow moves forward in time. The position advances only once the next record has been
// shown, so at the end of the file it stays and a beep sounds.
void TfrmRaw::spnIntDownClick()
{
    if (!m_file)
        return;
    if (!ShowInterval(RawPosition + 1)) {
        ui::beep();
        return;
    }
    ++RawPosition;
}

void TfrmRaw::spnIntUpClick()
{
    if (!m_file)
        return;
    if (RawPosition <= 0) {
        ui::beep();
        return;
    }
    // The position is at least 1 here, so it cannot fall below the first record.
    --RawPosition;
    ShowInterval(RawPosition);
}

void TfrmRaw::btnDirectClick()
{
    if (!m_file)
        return;
    // Days are typed from 1 and counted from 0. An empty day means the first one; without the
    // special case it would become -1 and be refused. Text that is no number throws from
    // fieldNumber.
    const int32_t day = edDay->text().isEmpty() ? 0 : fieldNumber(edDay->text()) - 1;
    if (day < 0 || day > 30) {
        ShowInfo(QStringLiteral("Invalid day entered."));
        return;
    }
    const int32_t hour = fieldNumber(edHour->text());
    if (hour < 0 || hour > 23) {
        ShowInfo(QStringLiteral("Invalid hour entered."));
        return;
    }
    const int32_t quarter = fieldNumber(edInt->text());
    if (quarter < 0 || quarter > 3) {
        ShowInfo(QStringLiteral("Quarter must be 0, 1, 2, or 3."));
        return;
    }
    // A record past the end leaves the position on the record shown.
    const int32_t position = day * RecordsPerDay + hour * 4 + quarter;
    if (ShowInterval(position))
        RawPosition = position;
}

// Keeps the number used for the time and the text in the box in step; the arrows start from the
// text.
void TfrmRaw::setZone(int32_t hours)
{
    RawZoneHours = hours;
    edTZ->setText(zoneText(hours));
}

void TfrmRaw::spnTZDownClick()
{
    const int32_t shown = fieldNumber(edTZ->text());
    // The down arrow adds an hour and wraps from 12 to -12, so the zone stays within that range.
    setZone(shown >= 12 ? -12 : shown + 1);
    DisplayIntervalTime();
}

void TfrmRaw::spnTZUpClick()
{
    const int32_t shown = fieldNumber(edTZ->text());
    // The mirror of the down arrow: -5 becomes -6, and -12 wraps to 12.
    setZone(shown <= -12 ? 12 : shown - 1);
    DisplayIntervalTime();
}

void TfrmRaw::FormResize()
{
    // Centres the panel in each direction where the window is larger: a window 1000 wide and a
    // panel 760 wide give x = 120. Where it is smaller the coordinate stays 0, so the panel's top
    // left corner remains in view.
    QPoint place(0, 0);
    if (pnlRaw->width() < width())
        place.setX((width() - pnlRaw->width()) / 2);
    if (pnlRaw->height() < height())
        place.setY((height() - pnlRaw->height()) / 2);
    pnlRaw->move(place);
}

void TfrmRaw::FormClose(ui::CloseAction& action)
{
    // Released before the base class acts on the close, so from then on hasFile() is false.
    m_file.reset();
    TWorkingWindow::FormClose(action);
}

} // namespace arkeo
