// The main form's client panel (`pnlClient`): the parent of every working window of the plug-in instance. Each
// child widget fills the panel, as the borderless, maximised working windows do; the shell brings the selected one
// to the front.
#pragma once

#include <QFrame>

namespace arkadmin {

class ClientPanel : public QFrame
{
public:
    explicit ClientPanel(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void fill(QWidget* child) const;
};

} // namespace arkadmin
