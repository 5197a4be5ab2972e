/*
 * Connects to the instance name as a client, or serves it and runs OnShowRequest when a message
 * containing "show" arrives. Call askRunningInstance first and listen only after it returned
 * false: listen removes an existing socket of that name when its first attempt fails.
 */
#include "shell/SingleInstance.h"

#include "shell/shared/InstanceName.h"
#include "ui/ExceptionRoute.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>

namespace hgframe {

namespace {

constexpr char ShowRequest[] = "show\n";

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_name(hgshared::frameInstanceName(key))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Blocks for up to ConnectWaitMs; no answer within that time counts as no running instance.
    if (!socket.waitForConnected(ConnectWaitMs))
        return false;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(ConnectWaitMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // Access options take effect when listening starts, so they must be set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setListenBacklogSize(SOMAXCONN);
    if (!m_server->listen(m_name)) {
        // A socket left behind by an instance that ended without closing it.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // Accepted sockets are children of the server and would otherwise pile up until it is
            // destroyed.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("show") && OnShowRequest)
                    ui::guarded(this, [this] { OnShowRequest(); });
            });
        }
    });
    return true;
}

} // namespace hgframe
