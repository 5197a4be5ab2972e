#include "reports/Combine.h"

#include <QGridLayout>
#include <QLabel>

namespace arkeo {

TfrmCombine::TfrmCombine(QWidget* workArea) : TWorkingWindow(workArea)
{
    setObjectName(QStringLiteral("frmCombine"));
    setWindowTitle(QStringLiteral("Combination"));
    auto* layout = new QGridLayout(this);
    for (size_t i = 0; i < Graphs.size(); ++i) {
        QLabel* graph = new QLabel(QStringLiteral("Report %1").arg(i + 1), this);
        graph->setObjectName(QStringLiteral("Graph%1").arg(i + 1));
        graph->setAlignment(Qt::AlignCenter);
        graph->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        graph->setAutoFillBackground(true);
        graph->setStyleSheet(QStringLiteral("background: white"));
        layout->addWidget(graph, int(i / 2), int(i % 2));
        Graphs[i] = graph;
    }
}

} // namespace arkeo
