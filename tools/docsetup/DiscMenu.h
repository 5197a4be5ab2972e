// The base of the disc menu's three windows: borderless, centred on the screen, a full background picture, the
// version label "2.1", the invisible blank picture imgEmpty the buttons are drawn on, the image list ilSetup and
// the hover sound Wave1. Each picture button is drawn in one of three looks (0 normal, 1 disabled,
// 2 highlighted) and keeps a highlight mark; the window remembers the control the pointer moved over last.
//
// Threading: GUI thread only.
#pragma once

#include "tools/docsetup/DiscServices.h"
#include "tools/docsetup/WaveData.h"
#include "ui/Form.h"

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace docsetup {

//! A picture that acts as a button: clicked on a left-button release over it while enabled.
class TPictureButton : public QLabel
{
    Q_OBJECT

public:
    TPictureButton(const QString& name, const QString& hint, QWidget* parent);

    bool Highlighted = false; //!< the highlight mark

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

struct ButtonDefinition
{
    QString name;    //!< the control's name ("imgExit")
    QString hint;    //!< its hint, as the user reads it
    QString caption; //!< the text drawn on its pictures
};

class TDiscMenu : public ui::TForm
{
    Q_OBJECT

public:
    TDiscMenu(const DiscServices& services, const QString& heading, const QColor& tint,
              const std::vector<ButtonDefinition>& buttons);

    //! Draws the blank picture into the button, then its picture 3 x position + look; look 0 clears the mark and
    //! enables it, 1 clears the mark and disables it, 2 sets the mark.
    void SetButtonState(int position, int look);
    void setAllButtonsLook(int look);

    TPictureButton* button(int position) const { return m_buttons.at(static_cast<size_t>(position)); }
    TPictureButton* button(const QString& name) const;
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    QLabel* background() const { return m_background; }
    TPictureButton* imgEmpty() const { return m_imgEmpty; }
    QLabel* versionLabel() const { return m_version; }
    const std::vector<QPixmap>& ilSetup() const { return m_ilSetup; }
    TWave& Wave1() { return m_wave; }
    QWidget* rememberedControl() const { return m_remembered; }

    //! The pointer moved over `control` (the background or a button).
    void controlMouseMove(QWidget* control);

protected:
    //! A click on the button at `position`; -1 for the hidden imgEmpty.
    virtual void buttonClick(int position) = 0;
    //! Runs `step` after `milliseconds` while this window lives; the menu keeps painting meanwhile.
    void after(int milliseconds, std::function<void()> step);

    const DiscServices& m_services;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_background = nullptr;
    QLabel* m_version = nullptr;
    TPictureButton* m_imgEmpty = nullptr;
    std::vector<QPixmap> m_ilSetup;
    std::vector<TPictureButton*> m_buttons;
    TWave m_wave;
    QPointer<QWidget> m_remembered;
};

} // namespace docsetup
