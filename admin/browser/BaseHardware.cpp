// The hardware diagram of the "Diagram" node: the configuration request, its reply read into work rows
// (HardwareConfig.h), and the rows drawn on the hardware panel as pictures with captions coloured by the status
// window's device list; a click on a caption shows the component's information.
#include "admin/browser/Base.h"
#include "admin/browser/HardwareConfig.h"
#include "admin/frame/ConsoleRecords.h"
#include "admin/frame/Main.h"
#include "admin/frame/MessageBoxes.h"
#include "admin/frame/Status.h"
#include "admin/frame/XMLData.h"

#include "ui/DialogService.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace arkadmin {

namespace {

// Requests the hardware configuration and draws it as a grid of pictures with clickable captions.
// RequestConfiguration clears the panel, lvWork and XMLBuffer before sending; ParseConfiguration
// collects the pieces and stores caption, picture code and information text of each component in
// lvWork; DrawHardware builds the labels from those rows. The information travels on as the
// caption's tooltip, which DrawDeviceInfo shows on a click. Replies without usable data end in
// ShowNoConfiguration, and an unknown command removes the Diagram node.
constexpr uint8_t kConfiguration = 16;
constexpr int kCaptionTop = 103;
constexpr int kCaptionWidth = 122;
constexpr int kColumnStep = 123;
constexpr int kRowStep = 132;
constexpr int kLineEnd = 370; // four components a line
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);

//! A caption whose click shows the component's information.
class DeviceCaption : public QLabel
{
public:
    DeviceCaption(const QString& text, QWidget* parent, std::function<void(QLabel*)> clicked)
        : QLabel(text, parent), m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Calling an empty std::function would throw, hence the second test.
        if (event->button() == Qt::LeftButton && m_clicked)
            m_clicked(this);
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void(QLabel*)> m_clicked;
};

uint8_t pieceOf(std::span<const uint8_t> message)
{
    // A message too short to hold a sequence byte is treated as a complete reply of one piece.
    return message.size() > 1 ? message[1] : SEQ_ONLY;
}

} // namespace

QWidget* TfrmBase::hardwareCanvas()
{
    // The canvas is made on first need and then reused, so the drawing and the no-data label share
    // one parent.
    if (QWidget* canvas = pnlHardware->widget())
        return canvas;
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("hardwareCanvas"));
    canvas->setMinimumSize(4 * kColumnStep, kRowStep);
    // The scroll area takes ownership of the canvas. As it is not resizable, the canvas keeps the
    // size set by DrawHardware and scrolls when it is larger than the panel.
    pnlHardware->setWidget(canvas);
    pnlHardware->setWidgetResizable(false);
    return canvas;
}

void TfrmBase::RequestConfiguration()
{
    // takeWidget() hands ownership back to the caller, so the old canvas must be deleted here. The
    // next hardwareCanvas() call then builds an empty one.
    if (QWidget* diagram = pnlHardware->takeWidget())
        delete diagram; // every picture and caption with it
    setStatusText(QStringLiteral(" Getting configuration information..."));
    bringToFront(pnlHardware);
    lvWork->clear();
    XMLBuffer.clear();
    screenCursor(ui::Cursor::HourGlass);
    sendListCommand(kConfiguration, nullptr, "SHOW CONFIGURATION /XML");
}

void TfrmBase::ShowNoConfiguration()
{
    auto* label = new QLabel(QStringLiteral("No device configuation data available."), hardwareCanvas());
    label->setObjectName(QStringLiteral("lblNoConfiguration"));
    label->move(10, 10);
    label->adjustSize();
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    label->show();
    setStatusText({});
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::configurationUnknown()
{
    GenFuncs::ShowWarningBox("This feature is not supported by the Arkelon/QN software release currently installed. "
                             "Contact Quorvane Customer Support if you wish to upgrade your Arkelon/QN software "
                             "(v5r2 #51 required).");
    ui::TTreeNode* diagram = tvQNObjects->Selected();
    // The node is removed only if it is still the selected one; if the user has moved elsewhere,
    // the tree is left alone.
    if (diagram && diagram->Text() != QLatin1String("Diagram"))
        diagram = nullptr;
    screenCursor(ui::Cursor::Default);
    // The fixed devices are selected first: the tree must not lose its current node while deleting it.
    if (tnFixed)
        tvQNObjects->setSelected(tnFixed); // its change handler lists the fixed devices
    else
        ShowDeviceList('F', true);
    if (diagram) {
        forgetNodesBelow(diagram);
        // The remembered selection must not point to the node about to be deleted, so it moves to
        // the fixed devices.
        if (tnLastSelected == diagram)
            tnLastSelected = tnFixed;
        tvQNObjects->deleteNode(diagram);
    }
    setTitle(QStringLiteral("  Fixed Devices"));
}

void TfrmBase::ParseConfiguration(std::span<const uint8_t> message)
{
    if (message.empty() || message[0] != MT_COMMAND)
        return;
    const uint8_t piece = pieceOf(message);
    // Error codes are looked for only in a first or sole piece; later pieces merely continue the
    // data.
    if (piece == SEQ_ONLY || piece == SEQ_FIRST) {
        const std::string text = replyText(message);
        // The unknown command is handled before ShowAdvisory, because it calls for removing the
        // node and not just for the no-data label.
        if (text.find("XCCUNDEF") != std::string::npos) {
            XMLBuffer.clear();
            configurationUnknown();
            return;
        }
        if (text.find("XTNOFIND") != std::string::npos || GenFuncs::ShowAdvisory(text)) {
            XMLBuffer.clear();
            ShowNoConfiguration();
            return;
        }
    }
    const XMLCollector::Step step = XMLBuffer.add(message);
    if (step == XMLCollector::Step::TooMuch) {
        GenFuncs::ShowErrorBox("There is too much data to be processed correctly.");
        ShowNoConfiguration();
        return;
    }
    if (step != XMLCollector::Step::Complete)
        return;
    TXMLData xml(XMLBuffer.text());
    // The buffer is emptied even if the text proves invalid, so the next reply does not get
    // appended to this one.
    XMLBuffer.clear();
    if (!xml.Valid()) {
        GenFuncs::ShowErrorBox(xml.ErrorText() + " (X109)");
        ShowNoConfiguration();
        return;
    }
    const HardwareConfig config = readHardwareConfig(xml);
    // Each error box may outlive the form. Errors do not stop the drawing: the rows that could be
    // read are still shown.
    const QPointer<TfrmBase> self(this);
    for (const std::string& error : config.errors) {
        GenFuncs::ShowErrorBox(error);
        if (!self)
            return;
    }
    for (const HardwareRow& row : config.rows) {
        ui::TListItem* item = lvWork->add(QString::fromStdString(row.caption));
        item->addSubItem(QString::fromStdString(row.picture));
        item->addSubItem(QString::fromStdString(row.info));
    }
    DrawHardware();
}

QColor TfrmBase::deviceCaptionColour(const QString& caption) const
{
    // These captions are green without being looked up in the device list.
    if (caption.contains(QLatin1String("System")) || caption == QLatin1String("RAID"))
        return kGreen;
    const auto* status = frmMain ? dynamic_cast<const TfrmStatus*>(frmMain->frmStatus.data()) : nullptr;
    const ui::TListItem* row = status ? status->lstDevices->findCaption(caption) : nullptr;
    // A missing status window and a device it does not list both give silver, as does any state
    // other than "Up" or "Down". The colour is taken once, while drawing, and does not follow
    // later changes.
    if (!row)
        return kSilver;
    if (row->SubItem(0) == QLatin1String("Up"))
        return kGreen;
    if (row->SubItem(0) == QLatin1String("Down"))
        return kRed;
    return kSilver;
}

void TfrmBase::DrawHardware()
{
    QWidget* canvas = hardwareCanvas();
    int x = 0;
    int y = 4;
    for (int index = 0; index < lvWork->count(); ++index) {
        const ui::TListItem* row = lvWork->item(index);
        bool number = false;
        int code = row->SubItem(0).toInt(&number);
        // Anything that is not a valid index falls back to picture 0. With 10 pictures the codes 0
        // to 9 are kept and 10 becomes 0.
        if (!number || code < 0 || code >= imgDevices.count())
            code = 0;
        auto* picture = new QLabel(canvas);
        picture->setObjectName(QStringLiteral("imgDevice"));
        picture->setAttribute(Qt::WA_TranslucentBackground);
        picture->setPixmap(imgDevices.icon(code).pixmap(imgDevices.size()));
        picture->setProperty("pictureCode", code);
        picture->move(x, y);
        picture->adjustSize();
        picture->show();

        auto* caption = new DeviceCaption(row->Caption(), canvas, [this](QLabel* label) { DrawDeviceInfo(label); });
        caption->setObjectName(QStringLiteral("lblDevice"));
        // The caption sits 103 pixels below the top of its picture: at 107 in the first line,
        // where y is 4, and at 239 in the second, where y is 136.
        caption->setGeometry(x, y + kCaptionTop, kCaptionWidth, caption->sizeHint().height());
        caption->setAlignment(Qt::AlignHCenter);
        QFont font = caption->font();
        font.setUnderline(true);
        caption->setFont(font);
        // This is more than a hint for the mouse: the click handler reads its text from here.
        caption->setToolTip(row->SubItem(1));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, deviceCaptionColour(row->Caption()));
        caption->setPalette(palette);
        caption->show();

        x += kColumnStep;
        // x takes the values 0, 123, 246 and 369. The last is still below 370, so a fourth
        // component fits; the next step gives 492 and starts a new line.
        if (x >= kLineEnd) {
            x = 0;
            y += kRowStep;
        }
    }
    // The height follows the last y: three components give 4 + 132 = 136, five give 136 + 132 =
    // 268. The width is fixed at four columns, 492.
    canvas->setMinimumSize(4 * kColumnStep, y + kRowStep);
    canvas->resize(canvas->minimumSize());
    setStatusText({});
    screenCursor(ui::Cursor::Default);
}

void TfrmBase::DrawDeviceInfo(QLabel* caption)
{
    if (!caption)
        return;
    ui::messageBox({ui::MessageKind::Information,
                    caption->text() + QStringLiteral(" Information"),
                    caption->toolTip(),
                    {ui::ModalResult::Ok}});
}

} // namespace arkadmin
