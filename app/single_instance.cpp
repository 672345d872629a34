// Single-instance check; see single_instance.h.
#include "app/single_instance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr char kRaiseRequest[] = "raise\n";

// A private folder under /tmp must really be ours: anyone could have made the name first.
bool PrepareOwnFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

} // namespace

QString CSingleInstance::LockDirectory()
{
    // Under sudo -E the runtime folder is the invoking user's; a lock that root made there
    // would keep that user's later starts from locking, so another user's folder is not used.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info { };
    if (runtime.isEmpty() || (::stat(runtime.constData(), &info) == 0 && info.st_uid != ::getuid()))
        return FallbackDirectory();
    return QString::fromLocal8Bit(runtime);
}

QString CSingleInstance::FallbackDirectory()
{
    return QStringLiteral("/tmp/lanseeker-%1").arg(::getuid());
}

QString CSingleInstance::ServerName()
{
    return QStringLiteral("LanSeeker%1").arg(::getuid());
}

CSingleInstance::LockResult CSingleInstance::Acquire()
{
    const QString folder = LockDirectory();
    const QByteArray folderBytes = folder.toLocal8Bit();
    if (folder == FallbackDirectory() && !PrepareOwnFolder(folderBytes)) {
        std::fprintf(stderr, "LanSeeker: cannot use the lock folder %s (not a private folder of this user)\n",
            folderBytes.constData());
        return LockResult::Unavailable;
    }
    const QByteArray path = (folder + QStringLiteral("/LanSeeker.lock")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "LanSeeker: cannot open the lock file %s\n", path.constData());
        return LockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? LockResult::HeldByAnotherCopy : LockResult::Unavailable;
    }
    m_lockFd = fd;
    return LockResult::Acquired;
}

bool CSingleInstance::AskRunningCopyToRaise(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool CSingleInstance::Listen(std::function<void()> raise)
{
    m_raise = std::move(raise);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left by a crashed copy is stale.
    QLocalServer::removeServer(ServerName());
    if (!m_pServer->listen(ServerName()))
        return false;
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_pServer->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains("raise") && m_raise)
                    m_raise();
            });
        }
    });
    return true;
}
