// One frame per installation: the first instance listens on a local socket named after the installation folder;
// a later start asks it to show itself and ends.
//
// Threading: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace hgframe {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    //! `key` names the installation (its folder).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    //! True when an instance runs already; it has been asked to show itself.
    bool askRunningInstance();
    //! Takes the name for this instance. False when that failed (the program then runs without the check).
    bool listen();

    QString serverName() const { return m_name; }

    //! Runs when a later start asks this instance to show itself.
    std::function<void()> OnShowRequest;

    static constexpr int ConnectWaitMs = 2000;

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace hgframe
