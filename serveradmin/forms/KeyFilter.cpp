/*
 * Drops unwanted key presses with event filters that sit in front of a line edit or a drop-down.
 * Returning true from a filter swallows the key, and returning false lets the box handle it. Each
 * filter is a child of its box, so it is deleted together with it.
 */
#include "serveradmin/forms/KeyFilter.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace hgadmin {

namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(QLineEdit* box, QString allowed, int typingLimit)
        : QObject(box), m_box(box), m_allowed(std::move(allowed)), m_limit(typingLimit)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Paste is let through before the character checks, since its key press can carry text of
        // its own.
        if (key->matches(QKeySequence::Paste))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false; // navigation, Backspace, Delete and the shortcuts
        // One character outside the set drops the whole key press; an empty set skips this check.
        if (!m_allowed.isEmpty())
            for (const QChar c : text)
                if (!m_allowed.contains(c))
                    return true;
        // A selection will be replaced by the typed character, so the limit does not apply then.
        // With limit 5 and five characters unselected, a sixth is dropped.
        return m_limit > 0 && !m_box->hasSelectedText() && m_box->text().size() >= m_limit;
    }

private:
    QLineEdit* m_box;
    QString m_allowed;
    int m_limit;
};

class ArrowKeysOnly : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The dialog's own keys (Tab, Return, Escape) still reach it.
        for (const int passes :
             {Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            if (key == passes)
                return false;
        return true;
    }
};

} // namespace

void arrowKeysOnly(QComboBox* box)
{
    box->installEventFilter(new ArrowKeysOnly(box));
}

void filterKeys(QLineEdit* box, const QString& allowed, int typingLimit)
{
    box->installEventFilter(new KeyFilter(box, allowed, typingLimit));
}

} // namespace hgadmin
