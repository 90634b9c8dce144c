/*
 * Keeps a container in a SQLite file and connects a doorbell to the backend's change hook. open
 * checks the identifier, prepares the directory and sets up the schema in one write transaction
 * before the object is built; a failure there rolls back and returns null with the reason. After
 * that, _didCommitChange rings the other listeners and startWatching hears theirs, both through
 * the same .doorbell directory.
 */
#include "platform/cloud/EmbeddedBackend.h"

#include "platform/cloud/SqlSchema.h"
#include "platform/cloud/SqliteSession.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

namespace platform::cloud {

namespace {

constexpr std::int64_t kSchemaVersion = 1;

} // namespace

QString EmbeddedBackend::databasePath(const QString& directory, const QString& containerIdentifier)
{
    return QDir(directory).filePath(containerIdentifier + QStringLiteral(".sqlite"));
}

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::open(const QString& directory, Configuration configuration,
                                                       QString* error)
{
    const QString& container = configuration.containerIdentifier;
    // The identifier becomes a file name, so a slash or a leading dot, as in "../x", is refused
    // before any path is built from it.
    if (container.isEmpty() || container.contains(QLatin1Char('/')) || container.startsWith(QLatin1Char('.'))) {
        *error = QStringLiteral("Not a container identifier: %1").arg(container);
        return nullptr;
    }
    if (!QDir().mkpath(directory)) {
        *error = QStringLiteral("Cannot make the directory %1").arg(directory);
        return nullptr;
    }
    ::chmod(QFile::encodeName(directory).constData(), 0700);
    auto session = SqliteSession::open(databasePath(directory, container), error);
    if (!session) {
        return nullptr;
    }
    // A new SQLite file has user version 0, so the setup runs; later opens read 1 and skip it.
    if (session->connection().userVersion() != kSchemaVersion) {
        std::optional<CloudError> failure = session->beginWrite();
        if (!failure) {
            failure = session->exec(SqlSchema::tables(SqlSchema::Dialect::SQLite));
        }
        if (!failure) {
            // Two processes may both see the old version and come here; the conflict clause keeps
            // the ID stored first.
            failure = session->run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('database_id', $1) "
                                                  "ON CONFLICT (key) DO NOTHING"),
                                   {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        }
        // Set inside the transaction, so a rollback undoes the version along with the tables and
        // the next open tries again.
        if (!failure && !session->connection().setUserVersion(kSchemaVersion)) {
            failure = CloudError(CloudErrorCode::ServiceUnavailable, session->connection().errorMessage());
        }
        if (!failure) {
            failure = session->commit();
        }
        if (failure) {
            session->rollback();
            *error = failure->description();
            return nullptr;
        }
    }
    // Built before the configuration is moved, because container refers into it.
    const QString doorbell = QDir(directory).filePath(container + QStringLiteral(".doorbell"));
    return std::unique_ptr<EmbeddedBackend>(
        new EmbeddedBackend(std::move(configuration), std::move(session), doorbell));
}

EmbeddedBackend::EmbeddedBackend(Configuration configuration, std::unique_ptr<SqlSession> session,
                                 QString doorbellDirectory)
    : SqlBackend(std::move(configuration), std::move(session))
    , _doorbell(std::move(doorbellDirectory))
{
}

EmbeddedBackend::~EmbeddedBackend()
{
    _doorbell.stop();
}

void EmbeddedBackend::startWatching(std::function<void()> ring)
{
    // ring is called on the doorbell's own thread, not on the caller's.
    _doorbell.listen(std::move(ring));
}

void EmbeddedBackend::stopWatching()
{
    _doorbell.stop();
}

void EmbeddedBackend::_didCommitChange()
{
    // The doorbell passes over its own socket, so this backend is not woken by its own change.
    _doorbell.ringOthers();
}

} // namespace platform::cloud
