// A probe module, built twice (two modules from the same source, as two plug-ins share sources): it puts a form
// with two buttons into the host window, calls back into the host from a click handler, lets an exception out
// of another, and counts in a static of a class that has the same name in both modules.
#include "ui/tests/plugins/ProbeInterface.h"

#include "ui/Form.h"
#include "ui/Handlers.h"
#include "ui/PluginExport.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace probe {

// Deliberately outside the module's own namespace: the same name in both modules. Without hidden visibility
// the function-local static would be one object for the whole process.
struct Counter
{
    static int next()
    {
        static int count = 0;
        return ++count;
    }
};

} // namespace probe

namespace HG_PLUGIN_NAMESPACE {

class TfrmProbe : public ui::TForm
{
    Q_OBJECT

public:
    TfrmProbe(QWidget* parent, ProbeInterface& intf) : ui::TForm(parent, ui::FormKind::Child), m_intf(intf)
    {
        setObjectName("frmProbe");
        auto* layout = new QVBoxLayout(this);
        btnHello = new QPushButton("Hello", this);
        btnHello->setObjectName("btnHello");
        btnFail = new QPushButton("Fail", this);
        btnFail->setObjectName("btnFail");
        layout->addWidget(btnHello);
        layout->addWidget(btnFail);
        ui::connect(btnHello, &QPushButton::clicked, this, &TfrmProbe::btnHelloClick);
        ui::connect(btnFail, &QPushButton::clicked, this, &TfrmProbe::btnFailClick);
    }

    void btnHelloClick() { m_intf.notifyHost(std::string("hello from ") + metaObject()->className()); }
    void btnFailClick() { throw std::runtime_error("probe handler failed"); }

    QPushButton* btnHello = nullptr;
    QPushButton* btnFail = nullptr;

private:
    ProbeInterface& m_intf;
};

} // namespace HG_PLUGIN_NAMESPACE

HG_PLUGIN_EXPORT void RunDLL(QWidget* parent, ProbeInterface*& intf)
{
    auto* form = new HG_PLUGIN_NAMESPACE::TfrmProbe(parent, *intf);
    intf->mainForm = form;
    intf->nextCount = [] { return probe::Counter::next(); };
    form->show();
}

#include "ProbeModule.moc"
