#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Keeps the app to one running copy per settings store, so that two copies never write over
// each other's settings.
//
// The first copy takes a lock file beside the store ("<store>.lock") and listens on a local
// socket named after the store, in the user's runtime folder. A later copy finds the lock taken,
// sends the running copy "show" over the socket, and goes. A lock left behind by a copy that
// crashed names a process that no longer runs, and the next copy takes it over. Copies that
// keep their settings in different places (tests with homes of their own) never meet.
//
// Made on the GUI thread, before the app's window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Running,      // this is the one running copy
        Told,         // another copy runs and has been asked to come forward
        Unreachable,  // another copy holds the lock but did not answer
    };

    explicit SingleInstance(const QString& storePath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and starts listening, or tells the copy that holds it to show itself.
    // Prints what it did when another copy runs. A lock that cannot be taken at all (a folder
    // without write access) lets this copy run, with a console line.
    Claim claim();

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

signals:
    // Another copy was started and asks this one to bring its window forward.
    void showRequested();

private:
    void listen();
    void serve(QLocalSocket* socket);
    bool tellRunningCopy(QString* error) const;

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace platform
