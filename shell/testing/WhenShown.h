// Drives a plug-in's modal forms in tests while their loops run, as a person would: an action runs on the first
// visible form of a type once it shows.
#pragma once

#include "ui/Form.h"
#include "ui/Screen.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace hgtesting {

class FormWatch
{
public:
    //! Runs the action on the first visible form of that type once it shows (inside its modal loop).
    template <typename Form> void whenShown(std::function<void(Form&)> action)
    {
        auto* poll = new QTimer(m_pollers.get());
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
            for (const QPointer<ui::TForm>& entry : ui::Screen::instance().forms())
                if (auto* form = dynamic_cast<Form*>(entry.data()); form && form->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    action(*form);
                    return;
                }
        });
        poll->start();
    }

    //! Drops the actions that have not run.
    void cancel() { m_pollers = std::make_unique<QObject>(); }

private:
    std::unique_ptr<QObject> m_pollers = std::make_unique<QObject>();
};

} // namespace hgtesting
