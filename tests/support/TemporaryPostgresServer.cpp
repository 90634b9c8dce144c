/*
 * Sets up a throwaway PostgreSQL cluster for tests and tears it down again. Start-up runs in a
 * fixed order: find the binaries, hand over the directory, run initdb, launch, store the client
 * password, create the database, install the schema. Server commands go through one runner that
 * drops root where needed, and the data, socket, log and passwords share one temporary directory.
 * The running flag tells the destructor whether a server still has to be stopped before that
 * directory goes.
 */
#include "tests/support/TemporaryPostgresServer.h"

#include "platform/cloud/PostgresAdministration.h"
#include "platform/cloud/PostgresPasswordFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tests {

using namespace platform::cloud;

namespace {

const auto kAdministrator = QStringLiteral("cloud_admin");
const auto kDatabase = QStringLiteral("cloud");
// The operating system user for the server process, not a database role; the cluster's superuser
// is kAdministrator.
const auto kServerUser = "postgres";
constexpr int kPort = 5432;
constexpr int kCommandTimeoutMilliseconds = 60000;

// Fills 24 bytes as six 32-bit words, which Base64 turns into exactly 32 characters. The URL
// alphabet has no colon or backslash, the two characters a pgpass file needs escaped.
QString randomPassword()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString serverBinaries()
{
    // Names in descending order put 16 ahead of 15, so the first directory holding both tools
    // wins. One without initdb or pg_ctl is passed over.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl"))) {
            return bin;
        }
    }
    return QString();
}

// Hands a path to the server's user when the test runs as root.
bool giveToServer(const QString& path)
{
    // Without root the server runs as the test's own user, who already owns the path.
    if (::geteuid() != 0) {
        return true;
    }
    const passwd* user = ::getpwnam(kServerUser);
    // getpwnam gives null when the system has no such user, which counts as failure here.
    return user && ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

} // namespace

std::unique_ptr<TemporaryPostgresServer> TemporaryPostgresServer::start(QString* error)
{
    // The constructor is private, so make_unique cannot reach it. If a step after the launch
    // fails, dropping this pointer runs the destructor, which stops the server.
    std::unique_ptr<TemporaryPostgresServer> server(new TemporaryPostgresServer());
    if (!server->_start(error)) {
        return nullptr;
    }
    return server;
}

bool TemporaryPostgresServer::_run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The "--" ends runuser's own options, so that flags such as -D reach the PostgreSQL program.
    if (::geteuid() == 0) {
        process.start(QStringLiteral("/usr/sbin/runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerUser), QStringLiteral("--"),
                                  _binaries + QLatin1Char('/') + program} +
                          arguments);
    } else {
        process.start(_binaries + QLatin1Char('/') + program, arguments);
    }
    // A wait that fails covers both a program that never started and one still running after a
    // minute; a crash or a nonzero exit code counts as failure too.
    if (!process.waitForFinished(kCommandTimeoutMilliseconds) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool TemporaryPostgresServer::_start(QString* error)
{
    _binaries = serverBinaries();
    if (_binaries.isEmpty()) {
        *error = QStringLiteral("No PostgreSQL server binaries under /usr/lib/postgresql (install postgresql)");
        return false;
    }
    if (!_directory.isValid() || !giveToServer(_directory.path())) {
        *error = QStringLiteral("The server's directory cannot be handed to the user postgres");
        return false;
    }
    ::chmod(QFile::encodeName(_directory.path()).constData(), 0700);
    const QString data = QDir(_directory.path()).filePath(QStringLiteral("data"));
    const QString serverPasswordFile = QDir(_directory.path()).filePath(QStringLiteral("admin-password"));
    const QString administratorPassword = randomPassword();
    {
        // The permissions are narrowed before the password is written, and the block closes the
        // file, flushing it, before initdb reads it.
        QFile file(serverPasswordFile);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            *error = QStringLiteral("The administrator's password cannot be written");
            return false;
        }
        file.write(administratorPassword.toUtf8() + '\n');
    }
    if (!giveToServer(serverPasswordFile)) {
        *error = QStringLiteral("The administrator's password cannot be handed to the server");
        return false;
    }
    // Local connections need a password too under this setting. Skipping the sync to disk saves
    // time on data that is thrown away.
    if (!_run(QStringLiteral("initdb"),
              {QStringLiteral("-D"), data, QStringLiteral("-U"), kAdministrator,
               QStringLiteral("--pwfile=") + serverPasswordFile, QStringLiteral("--auth=scram-sha-256"),
               QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
              error)) {
        return false;
    }
    QFile::remove(serverPasswordFile);
    if (!_launch(error)) {
        return false;
    }

    // The client side: a password file of its own, 0600, for the test's user.
    _passwordFile = QDir(_directory.path()).filePath(QStringLiteral("client.pgpass"));
    // A new cluster has no "cloud" database yet, so the first session goes to "postgres", which
    // initdb creates. The password is stored for both databases because a session is opened to
    // each below.
    PostgresConnection administrator = connection();
    administrator.database = QStringLiteral("postgres");
    if (!PostgresPasswordFile::store(_passwordFile, administrator, administratorPassword) ||
        !PostgresPasswordFile::store(_passwordFile, connection(), administratorPassword)) {
        *error = QStringLiteral("The password file cannot be written");
        return false;
    }
    {
        auto bootstrap = PostgresSession::open(administrator, error);
        if (!bootstrap) {
            return false;
        }
        // The name is spelled out here and must stay equal to kDatabase, which connection() uses.
        if (auto failure = bootstrap->exec(QStringLiteral("CREATE DATABASE cloud"))) {
            *error = failure->description();
            return false;
        }
    }
    auto administration = PostgresAdministration::connect(connection(), error);
    if (!administration) {
        return false;
    }
    if (auto failure = administration->installSchema()) {
        *error = failure->description();
        return false;
    }
    return true;
}

bool TemporaryPostgresServer::restart(QString* error)
{
    return _launch(error);
}

bool TemporaryPostgresServer::_launch(QString* error)
{
    // The port only becomes part of the socket's file name, so servers in different directories
    // can share 5432. The inner quotes matter because pg_ctl passes these options through a shell.
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c port=%2 "
                                           "-c fsync=off -c full_page_writes=off")
                                .arg(_directory.path())
                                .arg(kPort);
    if (!_run(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), QDir(_directory.path()).filePath(QStringLiteral("data")), QStringLiteral("-o"),
               options, QStringLiteral("-l"), QDir(_directory.path()).filePath(QStringLiteral("log")),
               QStringLiteral("-w"), QStringLiteral("start")},
              error)) {
        return false;
    }
    _running = true;
    return true;
}

bool TemporaryPostgresServer::stop(QString* error)
{
    // Immediate mode skips the shutdown checkpoint, so the next start recovers from the
    // write-ahead log.
    if (!_run(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), QDir(_directory.path()).filePath(QStringLiteral("data")), QStringLiteral("-m"),
               QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
              error)) {
        return false;
    }
    // Cleared only on success; after a failed stop the destructor tries once more.
    _running = false;
    return true;
}

TemporaryPostgresServer::~TemporaryPostgresServer()
{
    // This must happen in the body, as _directory removes its files when the members are destroyed
    // afterwards.
    if (_running) {
        QString error;
        stop(&error);
    }
}

PostgresConnection TemporaryPostgresServer::connection(const QString& account) const
{
    return PostgresConnection{_directory.path(), kPort, kDatabase, account.isEmpty() ? kAdministrator : account,
                              _passwordFile};
}

// A known account returns early, and the profile passed with it is then ignored.
bool TemporaryPostgresServer::ensureAccount(const QString& account, const UserIdentity& profile, QString* error)
{
    if (_accounts.contains(account)) {
        return true;
    }
    auto administration = PostgresAdministration::connect(connection(), error);
    if (!administration) {
        return false;
    }
    const QString password = randomPassword();
    if (auto failure = administration->createAccount(account, password, profile)) {
        *error = failure->description();
        return false;
    }
    if (!PostgresPasswordFile::store(_passwordFile, connection(account), password)) {
        *error = QStringLiteral("The password file cannot be written");
        return false;
    }
    // Recorded last, so a failed step is not reported as success by a later call.
    _accounts.insert(account);
    return true;
}

} // namespace tests
