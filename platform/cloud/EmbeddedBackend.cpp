#include "platform/cloud/EmbeddedBackend.h"

#include "platform/cloud/SqliteSession.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

namespace platform::cloud {

namespace {

constexpr std::int64_t kSchemaVersion = 1;
const auto kSchema = QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS counter (id INTEGER PRIMARY KEY CHECK (id = 1), value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, given_name TEXT, family_name TEXT, email TEXT,
    phone TEXT, status INTEGER NOT NULL, epoch INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS zones (owner TEXT NOT NULL, zone TEXT NOT NULL, seq INTEGER NOT NULL,
    state INTEGER NOT NULL, PRIMARY KEY (owner, zone));
CREATE TABLE IF NOT EXISTS records (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    type TEXT NOT NULL, fields BLOB NOT NULL, seq INTEGER NOT NULL, created_seq INTEGER NOT NULL,
    device TEXT NOT NULL, share_name TEXT, share_key TEXT, created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL, PRIMARY KEY (owner, zone, name));
CREATE INDEX IF NOT EXISTS records_by_seq ON records (owner, zone, seq);
CREATE TABLE IF NOT EXISTS tombstones (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    type TEXT NOT NULL, seq INTEGER NOT NULL, device TEXT NOT NULL, share_key TEXT,
    PRIMARY KEY (owner, zone, name));
CREATE INDEX IF NOT EXISTS tombstones_by_seq ON tombstones (owner, zone, seq);
CREATE TABLE IF NOT EXISTS shares (owner TEXT NOT NULL, zone TEXT NOT NULL, name TEXT NOT NULL,
    root_name TEXT NOT NULL, token TEXT NOT NULL UNIQUE, permission INTEGER NOT NULL,
    PRIMARY KEY (owner, zone, name));
CREATE TABLE IF NOT EXISTS participants (owner TEXT NOT NULL, zone TEXT NOT NULL, share_name TEXT NOT NULL,
    root_name TEXT NOT NULL, account TEXT NOT NULL, type INTEGER NOT NULL, acceptance INTEGER NOT NULL,
    permission INTEGER NOT NULL, seq INTEGER NOT NULL, device TEXT NOT NULL,
    PRIMARY KEY (owner, zone, share_name, account));
CREATE INDEX IF NOT EXISTS participants_by_account ON participants (account);
CREATE TABLE IF NOT EXISTS subscriptions (account TEXT NOT NULL, scope INTEGER NOT NULL, id TEXT NOT NULL,
    kind INTEGER NOT NULL, record_type TEXT NOT NULL, predicate TEXT NOT NULL, options INTEGER NOT NULL,
    desired_keys TEXT NOT NULL, content_available INTEGER NOT NULL, PRIMARY KEY (account, scope, id));
INSERT INTO counter (id, value) VALUES (1, 0) ON CONFLICT (id) DO NOTHING;
)");

} // namespace

QString EmbeddedBackend::databasePath(const QString& directory, const QString& containerIdentifier)
{
    return QDir(directory).filePath(containerIdentifier + QStringLiteral(".sqlite"));
}

std::unique_ptr<EmbeddedBackend> EmbeddedBackend::open(const QString& directory, Configuration configuration,
                                                       QString* error)
{
    const QString& container = configuration.containerIdentifier;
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
    if (session->connection().userVersion() != kSchemaVersion) {
        std::optional<CloudError> failure = session->beginWrite();
        if (!failure) {
            failure = session->exec(kSchema);
        }
        if (!failure) {
            failure = session->run(QStringLiteral("INSERT INTO meta (key, value) VALUES ('database_id', $1) "
                                                  "ON CONFLICT (key) DO NOTHING"),
                                   {QUuid::createUuid().toString(QUuid::WithoutBraces)});
        }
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
    _doorbell.listen(std::move(ring));
}

void EmbeddedBackend::stopWatching()
{
    _doorbell.stop();
}

void EmbeddedBackend::_didCommitChange()
{
    _doorbell.ringOthers();
}

} // namespace platform::cloud
