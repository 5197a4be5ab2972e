/*
 * Builds the menu window and turns pointer movement into button looks. Mouse moves over the
 * background and the buttons pass through eventFilter to controlMouseMove, which resets the button
 * left behind, plays the sound and highlights the new one through SetButtonState. Clicks go to the
 * derived window's buttonClick by position, the same index that selects a button and its pictures.
 */
#include "tools/docsetup/DiscMenu.h"

#include "tools/docsetup/MenuArtwork.h"
#include "ui/Handlers.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <sstream>

namespace docsetup {

namespace {

constexpr int ButtonLeft = MenuWidth - ButtonWidth - 24;
constexpr int ButtonTop = 72;
constexpr int ButtonGap = 8;

} // namespace

TPictureButton::TPictureButton(const QString& name, const QString& hint, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    setToolTip(hint);
    // Without tracking, moves arrive only while a mouse button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void TPictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The widget pressed on also gets the release when the pointer was dragged off it, so the
    // position is checked to let the user back out of a click.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit clicked();
}

TDiscMenu::TDiscMenu(const DiscServices& services, const QString& heading, const QColor& tint,
                     const std::vector<ButtonDefinition>& buttons)
    : m_services(services)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(MenuWidth, MenuHeight);

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("imgBackground"));
    m_background->setGeometry(0, 0, MenuWidth, MenuHeight);
    m_background->setPixmap(drawBackground(heading, tint));
    m_background->setMouseTracking(true);
    m_background->installEventFilter(this);
    // Starting on the background means a first move there does nothing, and a first move onto a
    // button finds no earlier button to reset.
    m_remembered = m_background;

    m_version = new QLabel(QStringLiteral("2.1"), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    m_version->setGeometry(MenuWidth - 44, MenuHeight - 28, 36, 20);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_imgEmpty = new TPictureButton(QStringLiteral("imgEmpty"), QString(), this);
    m_imgEmpty->setPixmap(drawBlankButton());
    m_imgEmpty->hide();
    ui::connect(m_imgEmpty, &TPictureButton::clicked, this, [this] { buttonClick(-1); });

    QStringList captions;
    for (const ButtonDefinition& definition : buttons)
        captions << definition.caption;
    // Same order as the buttons, since SetButtonState finds a picture by 3 x position + look.
    m_ilSetup = drawButtonImages(captions, tint);

    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new TPictureButton(buttons[i].name, buttons[i].hint, this);
        button->setGeometry(ButtonLeft, ButtonTop + static_cast<int>(i) * (ButtonHeight + ButtonGap), ButtonWidth,
                            ButtonHeight);
        button->installEventFilter(this);
        const int position = static_cast<int>(i);
        ui::connect(button, &TPictureButton::clicked, this, [this, position] { buttonClick(position); });
        m_buttons.push_back(button);
    }
    // The buttons were created after the label and would lie over it where they overlap.
    m_version->raise();

    std::istringstream sound(hoverSoundProperty());
    m_wave.waveData().ReadData(sound);
}

TPictureButton* TDiscMenu::button(const QString& name) const
{
    for (TPictureButton* candidate : m_buttons)
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

void TDiscMenu::SetButtonState(int position, int look)
{
    TPictureButton* target = button(position);
    // A copy: painting on it detaches the shared pixmap, so the blank picture stays blank for the
    // next call.
    QPixmap picture = m_imgEmpty->pixmap();
    {
        QPainter painter(&picture);
        // Button 2 with look 1 takes picture 3 x 2 + 1 = 7; an index past the list throws from
        // at(). The block ends the painter before the pixmap is used.
        painter.drawPixmap(0, 0, m_ilSetup.at(static_cast<size_t>(3 * position + look)));
    }
    target->setPixmap(picture);
    switch (look) {
    case 0:
        target->Highlighted = false;
        target->setEnabled(true);
        break;
    case 1:
        target->Highlighted = false;
        target->setEnabled(false);
        break;
    // The enabled state is left as it was.
    default:
        target->Highlighted = true;
        break;
    }
}

void TDiscMenu::setAllButtonsLook(int look)
{
    for (int position = 0; position < buttonCount(); ++position)
        SetButtonState(position, look);
}

void TDiscMenu::controlMouseMove(QWidget* control)
{
    if (control == m_remembered)
        return;
    // The remembered control changes only once the steps are done, so a failure on the way leaves it.
    const auto previous = std::find(m_buttons.begin(), m_buttons.end(), m_remembered.data());
    // The mark is tested because look 0 also enables: a button disabled while the pointer was on
    // it has lost its mark and so stays disabled.
    if (previous != m_buttons.end() && (*previous)->Highlighted)
        SetButtonState(static_cast<int>(previous - m_buttons.begin()), 0);
    const auto next = std::find(m_buttons.begin(), m_buttons.end(), control);
    if (next != m_buttons.end()) {
        m_wave.Play();
        SetButtonState(static_cast<int>(next - m_buttons.begin()), 2);
    }
    m_remembered = control;
}

bool TDiscMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (auto* control = qobject_cast<QWidget*>(watched))
            ui::guarded(this, [this, control] { controlMouseMove(control); });
    }
    // The move is observed, not consumed, so the control still gets it.
    return ui::TForm::eventFilter(watched, event);
}

void TDiscMenu::after(int milliseconds, std::function<void()> step)
{
    // As the timer's context object, this window cancels the step when it is destroyed.
    QTimer::singleShot(milliseconds, this, [this, step = std::move(step)] { ui::guarded(this, step); });
}

void TDiscMenu::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui::TForm::showEvent(event);
}

} // namespace docsetup
