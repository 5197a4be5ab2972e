/*
 * Builds a small box with two centred lines of text, picked by the state icon its opener passes
 * in, and an OK button that closes it.
 */
#include "serveradmin/forms/QNStatus.h"

#include "serveradmin/records/ConfigRules.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hgadmin {

TfrmQNStatus::TfrmQNStatus(QWidget* owner, const QString& dnsName, int icon) : ui::TForm(owner, ui::FormKind::Window)
{
    setWindowTitle(dnsName + QStringLiteral(" Status"));
    // Both entries are read, so qnStatusLines has to supply two Latin-1 texts for whatever icon
    // number arrives.
    const auto lines = qnStatusLines(icon);
    lblLine1 = new QLabel(QString::fromLatin1(lines[0]), this);
    lblLine2 = new QLabel(QString::fromLatin1(lines[1]), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    setButtonModalResult(btnOK, ui::ModalResult::Ok);
    setDefaultButton(btnOK);
    setCancelButton(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLine1, 0, Qt::AlignHCenter);
    layout->addWidget(lblLine2, 0, Qt::AlignHCenter);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

} // namespace hgadmin
