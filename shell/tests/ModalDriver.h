// Driving modal forms from a test: the steps run inside the form's own modal loop once it is up, and whatever the
// steps leave open is cancelled, so that a failed step ends the test instead of hanging it.
#pragma once

#include "ui/Form.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

//! Texts in test messages as text, not as code units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace hgframe::test {

//! Runs `steps` with the next modal form of type Form as soon as it is the active modal window.
template <typename Form> void whenModal(std::function<void(Form&)> steps)
{
    QTimer::singleShot(0, [steps = std::move(steps)] {
        Form* form = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                form = dynamic_cast<Form*>(QApplication::activeModalWidget());
                return form != nullptr;
            },
            10000);
        if (!shown) {
            ADD_FAILURE() << "the modal form did not come up";
            return;
        }
        QPointer<Form> alive(form);
        steps(*form);
        if (alive && alive->isVisible() && alive->modalResult() == ui::ModalResult::None)
            alive->setModalResult(ui::ModalResult::Cancel);
    });
}

//! Picks the entry with this text as a user would (the combo's activated signal fires).
inline void choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace hgframe::test
