/*
 * Keeps one process per user by means of a local socket, and registers a program as the handler of
 * a URL scheme. claim() first tries to deliver its arguments to whoever answers on the socket and
 * listens only when that fails, with a lock file around both steps. The listening side checks the
 * user of each connection, reads one frame, acknowledges it and passes the arguments on through
 * activated(). encode() and decode() are the two ends of that frame and share its limits.
 * ensureDesktopEntry() touches none of this state: it validates its input, then writes two files,
 * each only when it needs a change.
 */
#include "platform/application/ApplicationInstance.h"

#include "platform/core/DesktopEntryText.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// A hand-over is a 4-byte big-endian payload length and the payload: each
// argument as a 4-byte big-endian length and its UTF-8 bytes. The running
// instance answers a complete, valid hand-over with one acknowledging byte.
constexpr qsizetype kLengthFieldBytes = 4;
// The sender refuses a larger payload and the receiver drops the connection on a larger announced
// length, before it waits for the bytes.
constexpr quint32 kMaxPayloadBytes = 1024 * 1024;
// The byte limit alone would not bound the list well: empty arguments cost 4 bytes each, so
// 1048576 bytes could hold 262144 of them.
constexpr int kMaxArguments = 4096;
constexpr char kAcknowledgement = '\x06';

// These three bound the blocking waits inside claim(), each wait on its own, so a launch can spend
// several of them in a row.
constexpr int kConnectTimeoutMilliseconds = 1000;
constexpr int kHandOverTimeoutMilliseconds = 5000;
constexpr int kLockTimeoutMilliseconds = 5000;
// A launch that opens the socket and stalls must not hold a connection open
// for the rest of the run.
constexpr int kReadTimeoutMilliseconds = 10000;

const QString kApplicationsFolder = QStringLiteral("applications");
const QString kMimeAppsFileName = QStringLiteral("mimeapps.list");
const QString kDefaultApplicationsGroup = QStringLiteral("[Default Applications]");
const QString kSchemeHandlerPrefix = QStringLiteral("x-scheme-handler/");

// Two launches find each other only when both arrive at the same directory, since the socket and
// its lock file are named from it.
QString runtimeDirectory()
{
    // The runtime directory belongs to the user alone; a shared temporary
    // directory is the fallback, where the user id in the name and the peer
    // checks keep users apart.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(QFile::decodeName(runtime));
        // A variable that names a missing directory or another user's is ignored, as if it were
        // unset.
        if (info.isDir() && info.ownerId() == ::getuid()) {
            return info.absoluteFilePath();
        }
    }
    return QDir::tempPath();
}

// The user id on the other end of a connected local socket.
std::optional<uid_t> peerUser(const QLocalSocket& socket)
{
    // The kernel fills in these credentials, so the id does not depend on anything the peer sends.
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}

void appendLength(QByteArray& bytes, quint32 length)
{
    char field[kLengthFieldBytes];
    qToBigEndian(length, field);
    bytes.append(field, kLengthFieldBytes);
}

// The caller must have checked that four bytes are there; nothing is checked here.
quint32 readLength(const char* field)
{
    return qFromBigEndian<quint32>(field);
}

// Builds the whole frame, or nothing when the arguments exceed a limit that decode() or readFrom()
// would reject. The arguments "a" and "bc" give a payload of 4+1+4+2 = 11 bytes and a frame of 15;
// no arguments give a frame of four zero bytes.
std::optional<QByteArray> encode(const QStringList& arguments)
{
    QByteArray payload;
    for (const QString& argument : arguments) {
        const QByteArray utf8 = argument.toUtf8();
        appendLength(payload, static_cast<quint32>(utf8.size()));
        payload.append(utf8);
        if (payload.size() > qsizetype(kMaxPayloadBytes)) {
            return std::nullopt;
        }
    }
    if (arguments.size() > kMaxArguments) {
        return std::nullopt;
    }
    QByteArray frame;
    appendLength(frame, static_cast<quint32>(payload.size()));
    frame.append(payload);
    return frame;
}

// Rejects the payload as a whole on the first bad field, so the caller never gets part of a list.
// An empty payload is valid and gives an empty list.
std::optional<QStringList> decode(const QByteArray& payload)
{
    QStringList arguments;
    qsizetype position = 0;
    while (position < payload.size()) {
        if (payload.size() - position < kLengthFieldBytes || arguments.size() >= kMaxArguments) {
            return std::nullopt;
        }
        const quint32 length = readLength(payload.constData() + position);
        position += kLengthFieldBytes;
        // Compared with the bytes that remain rather than added to the position, so a huge length
        // cannot overflow the sum. With 11 bytes and the position at 4, a length of 7 passes and 8
        // fails.
        if (length > quint32(payload.size() - position)) {
            return std::nullopt;
        }
        // Stateless makes a character cut off at the end of an argument an error; otherwise the
        // decoder would hold its bytes back for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString argument = decoder(QByteArrayView(payload.constData() + position, length));
        if (decoder.hasError()) {
            return std::nullopt;
        }
        arguments.append(std::move(argument));
        position += length;
    }
    return arguments;
}

// Deletion is deferred because callers can be running inside one of the socket's own signals.
// abort() closes at once and discards what is unsent.
void drop(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

bool fail(QString* error, const QString& message)
{
    if (error) {
        *error = message;
    }
    return false;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 0x20 || character.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). Any earlier
// failure leaves the existing file as it was.
bool writeAtomically(const QString& path, const QByteArray& contents, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return fail(error, QStringLiteral("Cannot create the folder of %1").arg(path));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    return true;
}

// The raw value of a key in the "[Desktop Entry]" group, as written.
std::optional<QString> desktopEntryValue(const QString& contents, const QString& key)
{
    bool inGroup = false;
    for (const QString& line : contents.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inGroup = trimmed == QStringLiteral("[Desktop Entry]");
            continue;
        }
        // The first equals sign divides key from value, so later ones stay in the value:
        // "Exec=/opt/a=b %u" gives "/opt/a=b %u". The first line with the key wins.
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return std::nullopt;
}

// Compares only the program and the scheme. A changed name, icon or comment alone does not cause a
// rewrite, and edits the user made to other lines survive while these two match.
bool entryStands(const QString& path, const QString& exec, const QString& mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString contents = QString::fromUtf8(file.readAll());
    const std::optional<QString> existingExec = desktopEntryValue(contents, QStringLiteral("Exec"));
    const std::optional<QString> mimeTypes = desktopEntryValue(contents, QStringLiteral("MimeType"));
    // A missing Exec is an empty optional and equals no string. The type must match a whole list
    // element, so a longer type that merely contains it does not count.
    return existingExec == exec && mimeTypes && mimeTypes->split(u';').contains(mimeType);
}

// The exec text goes in as given because execValue() has already escaped it; a second escaping
// would double its backslashes. The other free texts are escaped here.
QByteArray desktopEntryContents(const DesktopEntry& entry, const QString& exec, const QString& mimeType)
{
    QString contents = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.5\n");
    contents += QStringLiteral("Name=%1\n").arg(desktopEntryEscapedString(entry.name));
    if (!entry.comment.isEmpty()) {
        contents += QStringLiteral("Comment=%1\n").arg(desktopEntryEscapedString(entry.comment));
    }
    contents += QStringLiteral("Exec=%1\n").arg(exec);
    if (!entry.icon.isEmpty()) {
        contents += QStringLiteral("Icon=%1\n").arg(desktopEntryEscapedString(entry.icon));
    }
    contents += QStringLiteral("Terminal=false\nMimeType=%1;\n").arg(mimeType);
    return contents.toUtf8();
}

// The list with the handler as the scheme's default, every other line kept
// as it stands; nothing when it is the default already.
std::optional<QString> withDefaultHandler(const QString& contents, const QString& mimeType, const QString& fileName)
{
    QStringList lines = contents.isEmpty() ? QStringList() : contents.split(u'\n');
    // A final newline yields one empty element after the split. It is removed here and restored by
    // the join, so rewriting does not add a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    const QString assignment = mimeType + u'=' + fileName;
    qsizetype groupStart = -1;
    // The insertion point follows the last non-blank line of the group. For the group line, one
    // entry, a blank line and another group, it ends at 2, so a new entry goes before the blank
    // line and not into the next group.
    qsizetype insertAt = -1;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString trimmed = lines.at(index).trimmed();
        if (trimmed.startsWith(u'[')) {
            if (groupStart >= 0) {
                break;
            }
            if (trimmed == kDefaultApplicationsGroup) {
                groupStart = index;
                insertAt = index + 1;
            }
            continue;
        }
        if (groupStart < 0) {
            continue;
        }
        if (!trimmed.isEmpty()) {
            insertAt = index + 1;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals > 0 && trimmed.left(equals).trimmed() == mimeType) {
            // Only the first handler listed counts as the default. A line that names the file
            // second is replaced like any other, and the result then names this file alone.
            const QStringList handlers = trimmed.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
            if (!handlers.isEmpty() && handlers.first().trimmed() == fileName) {
                return std::nullopt;
            }
            lines[index] = assignment;
            return lines.join(u'\n') + u'\n';
        }
    }
    if (groupStart < 0) {
        // A blank line sets the new group apart from earlier content; an empty list starts
        // directly with the group.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(kDefaultApplicationsGroup);
        lines.append(assignment);
    } else {
        lines.insert(insertAt, assignment);
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace

// For the name "app" and user id 1000 the socket is "app-1000" in the runtime directory. Nothing
// is opened until claim().
ApplicationInstance::ApplicationInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , _socketName(QDir(runtimeDirectory()).filePath(QStringLiteral("%1-%2").arg(serverName).arg(::getuid())))
{
}

// Defined here because the header only declares QLocalServer, and destroying the unique_ptr needs
// the full type.
ApplicationInstance::~ApplicationInstance() = default;

// Blocks the calling thread while it waits for the lock and the running instance. Calling it again
// in the listening process returns true and hands nothing over.
bool ApplicationInstance::claim(const QStringList& arguments)
{
    if (_server) {
        return true;
    }
    // Two launches at once must not both find no instance and both listen.
    QLockFile lock(_socketName + QStringLiteral(".lock"));
    // Failing to get the lock is only logged and the claim goes on. The lock is held until return,
    // so a launch waiting for it finds this process already listening.
    if (!lock.tryLock(kLockTimeoutMilliseconds)) {
        Log::write(QStringLiteral("ApplicationInstance: cannot lock %1").arg(lock.fileName()));
    }
    if (handOver(arguments)) {
        return false;
    }
    // Without a socket the process still runs, only without hand-overs.
    listen();
    return true;
}

bool ApplicationInstance::isListening() const
{
    return _server && _server->isListening();
}

QString ApplicationInstance::socketName() const
{
    return _socketName;
}

// The result tells whether an instance of this user holds the socket, not whether the arguments
// arrived: a frame over the limits or a missing answer is logged and still returns true. False
// lets claim() go on to listen.
bool ApplicationInstance::handOver(const QStringList& arguments)
{
    QLocalSocket socket;
    socket.connectToServer(_socketName);
    if (!socket.waitForConnected(kConnectTimeoutMilliseconds)) {
        return false;
    }
    // An id that cannot be read is an empty optional, which equals no user id, so it is treated as
    // another user's.
    if (peerUser(socket) != ::getuid()) {
        // Someone else's socket under our name: nothing of ours goes there,
        // and this process runs on its own.
        Log::write(QStringLiteral("ApplicationInstance: %1 belongs to another user").arg(_socketName));
        socket.abort();
        return false;
    }
    const std::optional<QByteArray> frame = encode(arguments);
    if (!frame) {
        Log::write(QStringLiteral("ApplicationInstance: the arguments are too long to hand over"));
        return true;
    }
    socket.write(*frame);
    // waitForBytesWritten() also returns false when nothing is left to write, so an empty write
    // buffer counts as sent.
    bool acknowledged = socket.waitForBytesWritten(kHandOverTimeoutMilliseconds) || socket.bytesToWrite() == 0;
    while (acknowledged && socket.bytesAvailable() < 1) {
        acknowledged = socket.waitForReadyRead(kHandOverTimeoutMilliseconds);
    }
    if (!acknowledged || socket.read(1) != QByteArray(1, kAcknowledgement)) {
        // The instance is there but busy: it reads the arguments once it
        // gets to them, and a second instance would only compete with it
        // for the same data.
        Log::write(QStringLiteral("ApplicationInstance: the running instance did not answer"));
    }
    socket.disconnectFromServer();
    return true;
}

bool ApplicationInstance::listen()
{
    // Checked before removeServer() below, so that a file of another user is neither deleted nor
    // listened on.
    if (QFileInfo::exists(_socketName) && QFileInfo(_socketName).ownerId() != ::getuid()) {
        Log::write(QStringLiteral("ApplicationInstance: %1 belongs to another user").arg(_socketName));
        return false;
    }
    auto server = std::make_unique<QLocalServer>();
    // The access option takes effect when the socket is created, so it has to be set before
    // listen().
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the socket: what is left of it is a crashed
    // instance's.
    QLocalServer::removeServer(_socketName);
    if (!server->listen(_socketName)) {
        Log::write(
            QStringLiteral("ApplicationInstance: cannot listen on %1: %2").arg(_socketName, server->errorString()));
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &ApplicationInstance::acceptConnections);
    // Stored only after listening succeeded. claim() relies on this: a set server means the claim
    // is already won, and a failed attempt can be repeated.
    _server = std::move(server);
    return true;
}

void ApplicationInstance::acceptConnections()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUser(*socket) != ::getuid()) {
            drop(socket);
            continue;
        }
        // Runs from the connection's start and is not extended by arriving data. With the socket
        // as its context, the timer lapses if the socket is deleted first.
        QTimer::singleShot(kReadTimeoutMilliseconds, socket, [socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        readFrom(socket);
    }
}

// Called again for each arrival until the frame is complete. The length is only peeked at, so an
// incomplete frame stays whole in the buffer and the next call starts from its first byte.
void ApplicationInstance::readFrom(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kLengthFieldBytes) {
        return;
    }
    char field[kLengthFieldBytes];
    socket->peek(field, kLengthFieldBytes);
    const quint32 length = readLength(field);
    if (length > kMaxPayloadBytes) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < kLengthFieldBytes + qint64(length)) {
        return;
    }
    socket->skip(kLengthFieldBytes);
    const std::optional<QStringList> arguments = decode(socket->read(length));
    if (!arguments) {
        drop(socket);
        return;
    }
    // Ends the readyRead connection, so a socket delivers one hand-over at most. The connection
    // that deletes it on disconnect has the socket itself as receiver and remains.
    socket->disconnect(this);
    socket->write(QByteArray(1, kAcknowledgement));
    // Closes only after the pending acknowledgement is written, which abort() would throw away.
    socket->disconnectFromServer();
    emit activated(*arguments);
}

// The order matters: a reader of the entry undoes the string escapes first and the argument
// quoting second. The field code stays outside the quotes, where it is still expanded.
QString ApplicationInstance::execValue(const QString& executable)
{
    return desktopEntryEscapedString(desktopEntryQuotedArgument(executable)) + QStringLiteral(" %u");
}

bool ApplicationInstance::ensureDesktopEntry(const DesktopEntry& entry, QString* error)
{
    // The pattern admits no slash, so the entry stays inside the applications folder, and no "="
    // or ";", which would split its line in the handler list.
    static const QRegularExpression fileNamePattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]*\\.desktop$"));
    static const QRegularExpression schemePattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    if (!fileNamePattern.match(entry.fileName).hasMatch()) {
        return fail(error, QStringLiteral("Not a desktop entry file name: %1").arg(entry.fileName));
    }
    if (!schemePattern.match(entry.urlScheme).hasMatch()) {
        return fail(error, QStringLiteral("Not a URL scheme: %1").arg(entry.urlScheme));
    }
    if (!QDir::isAbsolutePath(entry.executable) || hasControlCharacter(entry.executable)) {
        return fail(error, QStringLiteral("Not an absolute program path: %1").arg(entry.executable));
    }
    if (entry.name.trimmed().isEmpty()) {
        return fail(error, QStringLiteral("A desktop entry needs a name"));
    }

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dataHome.isEmpty() || configHome.isEmpty()) {
        return fail(error, QStringLiteral("No data or configuration folder for the user"));
    }
    const QString entryPath = QDir(dataHome).filePath(kApplicationsFolder + u'/' + entry.fileName);
    // URL schemes ignore case while the comparisons here do not: "MyApp" becomes
    // "x-scheme-handler/myapp".
    const QString mimeType = kSchemeHandlerPrefix + entry.urlScheme.toLower();
    const QString exec = execValue(entry.executable);
    // The entry is written before the list, so a failure here cannot leave a default that names an
    // entry never written.
    if (!entryStands(entryPath, exec, mimeType) &&
        !writeAtomically(entryPath, desktopEntryContents(entry, exec, mimeType), error)) {
        return false;
    }

    const QString listPath = QDir(configHome).filePath(kMimeAppsFileName);
    QString list;
    QFile listFile(listPath);
    if (listFile.exists()) {
        // A list that exists but cannot be read is an error. Taking it as empty would replace the
        // user's other defaults with this one.
        if (!listFile.open(QIODevice::ReadOnly)) {
            return fail(error, QStringLiteral("Cannot read %1: %2").arg(listPath, listFile.errorString()));
        }
        list = QString::fromUtf8(listFile.readAll());
        listFile.close();
    }
    const std::optional<QString> updated = withDefaultHandler(list, mimeType, entry.fileName);
    return !updated || writeAtomically(listPath, updated->toUtf8(), error);
}

} // namespace platform
