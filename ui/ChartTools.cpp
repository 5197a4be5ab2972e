/*
 * Builds the tabbed dialog that edits a chart's settings and titles, and copies its pages back
 * into the chart on OK. The constructor reads the chart once to fill the controls; after that the
 * edits live in the controls alone, and the chart stays as it was until applyTo reads them back.
 * Choices are combo boxes whose entries carry the stored integer, so what is written back does not
 * depend on the row. showChartTools runs the sequence: create the form, show it modally, then
 * applyTo and redraw if both form and chart still exist.
 */
#include "ui/ChartTools.h"

#include "ui/ChartWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace ui {

namespace {

// A name's position is the palette index that is stored in the settings and passed to
// paletteColour, so the order here must follow that palette: Dark Red stands at 4 and is stored as
// 4.
constexpr std::array<const char*, 16> kColourNames = {
    "Black", "Dark Blue", "Dark Green", "Dark Cyan", "Dark Red", "Dark Magenta", "Olive",  "Light Grey",
    "Grey",  "Blue",      "Green",      "Cyan",      "Red",      "Magenta",      "Yellow", "White",
};

// In the index order of ChartSettings::fontSize and fontStyle, since the Fonts page uses one index
// for all three.
constexpr std::array<const char*, 4> kFontNames = {"Graph title", "Other titles", "Labels", "Legend"};

//! A combo of (text, value) entries with the current value selected; a value not listed is added as itself, so
//! that a setting the dialog does not know is kept when the user leaves it alone.
QComboBox* valueCombo(const std::vector<std::pair<QString, int>>& entries, int current)
{
    auto* combo = new QComboBox;
    for (const auto& [text, value] : entries)
        combo->addItem(text, value);
    // For a graph type of 13 among the entries 2, 3, 6, 8 and 9, findData gives -1, a sixth entry
    // "13" is added and count() - 1 selects index 5. If the user leaves it there, applyTo reads 13
    // again.
    int index = combo->findData(current);
    if (index < 0) {
        combo->addItem(QString::number(current), current);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    return combo;
}

QComboBox* colourCombo(int current)
{
    // Default takes row 0 with the value -1, which moves each palette colour one row down from its
    // index.
    std::vector<std::pair<QString, int>> entries{{QStringLiteral("Default"), -1}};
    for (size_t i = 0; i < kColourNames.size(); ++i)
        entries.emplace_back(QString::fromLatin1(kColourNames[i]), int(i));
    // Out of range draws as the default, and is kept until the user chooses.
    QComboBox* combo = valueCombo(entries, current);
    // Row i shows palette colour i - 1, so row 5 gets colour 4. The loop stops at row 16: an
    // out-of-range value that valueCombo appended sits at row 17 and has no swatch.
    for (int i = 1; i <= int(kColourNames.size()); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(paletteColour(i - 1, Qt::white));
        combo->setItemIcon(i, swatch);
    }
    return combo;
}

QSpinBox* spin(int minimum, int maximum, int value)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Takes the integer attached to the selected entry, not its row. An entry is always selected,
// because valueCombo adds one when the current value is not listed.
int comboValue(const QComboBox* combo)
{
    return combo->currentData().toInt();
}

} // namespace

// The chart is only read here and no reference to it is kept, which is why applyTo is handed the
// chart again.
ChartToolsForm::ChartToolsForm(QWidget* owner, const ChartWidget& chart) : TForm(owner)
{
    setObjectName(QStringLiteral("frmReportTools"));
    setWindowTitle(QStringLiteral("Report Tools"));
    const ChartSettings& settings = chart.settings();
    const ChartModel& model = chart.model();
    pages = new QTabWidget;

    auto* graph = new QWidget;
    auto* graphForm = new QFormLayout(graph);
    cbGraphType = valueCombo({{QStringLiteral("Pie"), 2},
                              {QStringLiteral("Bar"), 3},
                              {QStringLiteral("Line"), 6},
                              {QStringLiteral("Area"), 8},
                              {QStringLiteral("Scatter"), 9}},
                             settings.graphType);
    seGraphStyle = spin(-1000, 1000, settings.graphStyle);
    graphForm->addRow(QStringLiteral("Graph type"), cbGraphType);
    graphForm->addRow(QStringLiteral("Graph style"), seGraphStyle);
    pages->addTab(graph, QStringLiteral("Graph"));

    auto* titles = new QWidget;
    auto* titlesForm = new QFormLayout(titles);
    edGraphTitle = new QLineEdit(model.graphTitle);
    edLeftTitle = new QLineEdit(model.leftTitle);
    edBottomTitle = new QLineEdit(model.bottomTitle);
    edRightTitle = new QLineEdit(model.rightTitle);
    titlesForm->addRow(QStringLiteral("Graph title"), edGraphTitle);
    titlesForm->addRow(QStringLiteral("Left title"), edLeftTitle);
    titlesForm->addRow(QStringLiteral("Bottom title"), edBottomTitle);
    titlesForm->addRow(QStringLiteral("Right title"), edRightTitle);
    pages->addTab(titles, QStringLiteral("Titles"));

    auto* overlay = new QWidget;
    auto* overlayForm = new QFormLayout(overlay);
    // Remembers which non-zero value the chart uses, because a check box can hold only on or off.
    // A chart with 0 leaves the member's initial 2 in place, so ticking the box writes 2.
    if (settings.overlayGraph != 0)
        m_overlayOn = settings.overlayGraph;
    cbOverlay = new QCheckBox(QStringLiteral("Show the overlay graph"));
    cbOverlay->setChecked(settings.overlayGraph != 0);
    seOverlayStyle = spin(-1000, 1000, settings.overlayStyle);
    overlayForm->addRow(cbOverlay);
    overlayForm->addRow(QStringLiteral("Overlay style"), seOverlayStyle);
    pages->addTab(overlay, QStringLiteral("Overlay"));

    auto* grid = new QWidget;
    auto* gridForm = new QFormLayout(grid);
    cbGridStyle = valueCombo({{QStringLiteral("None"), 0},
                              {QStringLiteral("Horizontal"), 1},
                              {QStringLiteral("Vertical"), 2},
                              {QStringLiteral("Both"), 3}},
                             settings.gridStyle);
    // The label style is read from the model, unlike the grid style beside it, and applyTo writes
    // it back to the model too.
    cbLabelStyle = valueCombo({{QStringLiteral("Horizontal"), 0}, {QStringLiteral("Vertical"), 1}}, model.labelStyle);
    cbEveryLabel = new QCheckBox(QStringLiteral("Label every point"));
    cbEveryLabel->setChecked(settings.labelEveryPoint);
    gridForm->addRow(QStringLiteral("Grid"), cbGridStyle);
    gridForm->addRow(QStringLiteral("Point labels"), cbLabelStyle);
    gridForm->addRow(cbEveryLabel);
    pages->addTab(grid, QStringLiteral("Grid and Labels"));

    auto* colours = new QWidget;
    auto* coloursForm = new QFormLayout(colours);
    cbBackground = colourCombo(settings.background);
    cbForeground = colourCombo(settings.foreground);
    cbCage = colourCombo(settings.cageColour);
    coloursForm->addRow(QStringLiteral("Background"), cbBackground);
    coloursForm->addRow(QStringLiteral("Text and lines"), cbForeground);
    coloursForm->addRow(QStringLiteral("Axes"), cbCage);
    pages->addTab(colours, QStringLiteral("Colours"));

    auto* fonts = new QWidget;
    auto* fontsForm = new QFormLayout(fonts);
    for (int which = 0; which < 4; ++which) {
        // Sizes in hundredths of the chart's base size; the lowest entry stands for every automatic size.
        seFontSize[which] = spin(-1, 1000, std::max(settings.fontSize[which], -1));
        // The spin box shows this text in place of the number at its minimum, -1. A stored -5 was
        // raised to -1 above and so reads as Automatic, while 0 still appears as a size.
        seFontSize[which]->setSpecialValueText(QStringLiteral("Automatic"));
        seFontSize[which]->setSuffix(QStringLiteral(" %"));
        // The values are sums of the style bits: bold 1, italic 2, underline 4. Bold underlined is
        // therefore 1 + 4 = 5, and all three together make 7.
        cbFontStyle[which] = valueCombo({{QStringLiteral("Regular"), 0},
                                         {QStringLiteral("Bold"), 1},
                                         {QStringLiteral("Italic"), 2},
                                         {QStringLiteral("Bold italic"), 3},
                                         {QStringLiteral("Underlined"), 4},
                                         {QStringLiteral("Bold underlined"), 5},
                                         {QStringLiteral("Italic underlined"), 6},
                                         {QStringLiteral("Bold italic underlined"), 7}},
                                        settings.fontStyle[which]);
        auto* row = new QHBoxLayout;
        row->addWidget(seFontSize[which]);
        row->addWidget(cbFontStyle[which]);
        fontsForm->addRow(QString::fromLatin1(kFontNames[size_t(which)]), row);
    }
    pages->addTab(fonts, QStringLiteral("Fonts"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // showChartTools compares the result of ShowModal with ModalResult::Ok, so the OK button must
    // carry exactly this result for the pages to be applied.
    setButtonModalResult(ok, ModalResult::Ok);
    setButtonModalResult(cancel, ModalResult::Cancel);
    setDefaultButton(ok);
    setCancelButton(cancel);

    // Installing the layout on the form makes the form the parent of the tabs and buttons, so
    // deleting the form deletes every page and control with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

// Changes the chart's data without repainting; the caller redraws afterwards. Titles and label
// style go to the model, the rest to the settings.
void ChartToolsForm::applyTo(ChartWidget& chart) const
{
    ChartSettings& settings = chart.settings();
    ChartModel& model = chart.model();
    settings.graphType = comboValue(cbGraphType);
    settings.graphStyle = seGraphStyle->value();
    model.graphTitle = edGraphTitle->text();
    model.leftTitle = edLeftTitle->text();
    model.bottomTitle = edBottomTitle->text();
    model.rightTitle = edRightTitle->text();
    // A ticked box gives back the value remembered by the constructor: a chart opened with 3 keeps
    // 3. An unticked box writes 0.
    settings.overlayGraph = cbOverlay->isChecked() ? m_overlayOn : 0;
    settings.overlayStyle = seOverlayStyle->value();
    settings.gridStyle = comboValue(cbGridStyle);
    model.labelStyle = comboValue(cbLabelStyle);
    settings.labelEveryPoint = cbEveryLabel->isChecked();
    settings.background = comboValue(cbBackground);
    settings.foreground = comboValue(cbForeground);
    settings.cageColour = comboValue(cbCage);
    for (int which = 0; which < 4; ++which) {
        // With a stored -5 the box shows -1, both tests below fail and -5 stays. With a stored 120
        // set to Automatic, the second test passes and -1 is written. With -5 changed to 90, the
        // first passes and 90 is written.
        const int shown = seFontSize[which]->value();
        // An automatic size the user left alone keeps its own negative value.
        if (shown >= 0 || settings.fontSize[which] >= 0)
            settings.fontSize[which] = shown;
        settings.fontStyle[which] = comboValue(cbFontStyle[which]);
    }
}

bool showChartTools(QWidget* owner, ChartWidget& chart)
{
    // Events are handled while the form is shown, so the chart or the owner may be destroyed
    // before ShowModal returns. The guarded pointers turn null in that case, whereas the plain
    // reference to the chart would dangle.
    const QPointer<ChartWidget> alive(&chart);
    const QPointer<ChartToolsForm> form(new ChartToolsForm(owner, chart));
    const ModalResult result = form->ShowModal();
    // Both pointers are tested after the modal run and before either object is used. An OK on a
    // form whose chart has gone reports false.
    const bool applied = result == ModalResult::Ok && form && alive;
    if (applied) {
        form->applyTo(chart);
        chart.redraw();
    }
    // If the owner has already destroyed the form, the pointer is null and the delete does
    // nothing.
    delete form.data();
    return applied;
}

} // namespace ui
