// One copy of LanSeeker per user: a lock file held for the process's life, and a local socket on
// which the running copy hears that a second start wants its window in front.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock file's folder: $XDG_RUNTIME_DIR unless it is unset or belongs to another user,
    // else FallbackDirectory().
    static QString LockDirectory();
    // /tmp/lanseeker-<uid>, created private on first use.
    static QString FallbackDirectory();
    // "LanSeeker" followed by the user id.
    static QString ServerName();

    enum class LockResult {
        Acquired,
        HeldByAnotherCopy,
        Unavailable, // no usable lock folder or file; this copy runs without the guarantee
    };
    // Takes the lock, held until the process ends.
    LockResult Acquire();
    // For a second start: asks the running copy to bring its window forward. False when no copy
    // listens yet (it is still starting); the caller ends either way.
    static bool AskRunningCopyToRaise(int timeoutMs = 1000);
    // Called once the main window is up: from now on a second start reaches `raise`.
    bool Listen(std::function<void()> raise);

private:
    int m_lockFd = -1; // never closed: the lock lives as long as the process
    QLocalServer* m_pServer = nullptr;
    std::function<void()> m_raise;
};
