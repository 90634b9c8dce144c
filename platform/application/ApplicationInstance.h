#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

// What the user's applications directory holds for the application: the
// launcher entry that also makes it the handler of its URL scheme.
struct DesktopEntry {
    QString fileName;   // a plain file name such as "app.desktop"
    QString name;       // Name=
    QString executable; // absolute path of the program, started with the URL
    QString icon;       // Icon= (a path or a theme icon name; may be empty)
    QString urlScheme;  // the scheme claimed as x-scheme-handler/<scheme>
    QString comment;    // Comment= (may be empty)
};

// One running instance per user. The first process to claim listens on a
// local socket only its user may connect to; every later launch hands its
// arguments to that process and exits. Lives on the thread that creates it
// (the main thread); its signal is emitted there.
class ApplicationInstance : public QObject {
    Q_OBJECT

public:
    // The name identifies the application; the user id is added to it, so
    // each user of the machine has an instance of their own.
    explicit ApplicationInstance(const QString& serverName, QObject* parent = nullptr);
    ~ApplicationInstance() override;

    // True when this process is the running instance: it now listens (a
    // socket left behind by a crashed instance is removed and claimed).
    // False after the arguments were handed to the running instance, which
    // the caller should leave running alone (it exits). When no socket can
    // be opened at all the process runs on its own: true, not listening.
    bool claim(const QStringList& arguments);

    // Whether this process receives the hand-overs of later launches.
    bool isListening() const;

    // The socket's full name (its path), per user.
    QString socketName() const;

    // Writes the entry into the user's applications directory
    // ($XDG_DATA_HOME/applications) when it is missing or starts another
    // program, and makes it the default handler of its scheme in
    // $XDG_CONFIG_HOME/mimeapps.list, keeping every other line of that file.
    // Returns false with a message in `error` (when given) on invalid input
    // or a failed write; true when both files now stand as asked.
    static bool ensureDesktopEntry(const DesktopEntry& entry, QString* error = nullptr);

    // The Exec= value that starts the executable with the URL, quoted so
    // that no character of the path can change the command.
    static QString execValue(const QString& executable);

signals:
    // A later launch handed over its arguments (as it received them).
    void activated(const QStringList& arguments);

private:
    bool listen();
    bool handOver(const QStringList& arguments);
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString _socketName;
    std::unique_ptr<QLocalServer> _server;
};

} // namespace platform
