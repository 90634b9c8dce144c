/*
 * Works on the cloud's tables as one account and tells devices when something changed. Requests
 * run over the session handed to SqlBackend, while a second connection, served by its own thread,
 * waits for notifications. A change committed here sends NOTIFY on a channel, and each listener
 * that hears it calls its ring callback on that thread. stopWatching() wakes the thread through a
 * pipe and joins it before the connection and the pipe go away.
 */
#include "platform/cloud/PostgresBackend.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::cloud {

namespace {

const auto kChannel = QStringLiteral("cloud_changes");
// How long the listener waits before connecting again to a server it lost.
constexpr int kListenerRetryMilliseconds = 1000;

} // namespace

std::unique_ptr<PostgresBackend> PostgresBackend::open(const PostgresConnection& connection,
                                                       Configuration configuration, QString* error)
{
    // The user in the settings gives way to the account, because the server's row rules go by
    // session_user.
    PostgresConnection own = connection;
    own.user = configuration.identity.account;
    auto session = PostgresSession::open(own, error);
    if (!session) {
        return nullptr;
    }
    return std::unique_ptr<PostgresBackend>(new PostgresBackend(std::move(configuration), std::move(session), own));
}

// _postgres is a second, non-owning pointer to the session the base now holds, so the base has to
// be built first.
PostgresBackend::PostgresBackend(Configuration configuration, std::unique_ptr<PostgresSession> session,
                                 PostgresConnection connection)
    : SqlBackend(std::move(configuration), std::move(session))
    , _postgres(static_cast<PostgresSession*>(&SqlBackend::session()))
    , _connection(std::move(connection))
{
}

PostgresBackend::~PostgresBackend()
{
    // Destroying a std::thread that is still joinable ends the program, and the thread uses
    // members of this object.
    stopWatching();
}

Outcome<std::optional<SqlBackend::ShareRow>> PostgresBackend::_findShare(const QString& token)
{
    // Asked through a server function, since the row rules hide a share from an account that has
    // not accepted it.
    std::vector<SqlRow> rows;
    if (auto error = session().run(QStringLiteral("SELECT owner, zone, name, root_name, permission, given_name, "
                                                  "family_name, email, phone FROM cloud_share_by_token($1)"),
                                   {token}, &rows)) {
        return *error;
    }
    if (rows.empty()) {
        return std::optional<ShareRow>();
    }
    return std::optional<ShareRow>(_shareRowFrom(rows[0]));
}

// The server finds the share by its token again and decides itself: with share permission 1, only
// an account whose participant row stands at acceptance 1 or 2 gets in.
std::optional<CloudError> PostgresBackend::_joinShare(const ShareRow&, const QString& token, std::int64_t sequence)
{
    return session().run(QStringLiteral("SELECT cloud_join_share($1, $2, $3)"), {token, sequence, device()});
}

std::optional<CloudError> PostgresBackend::_leaveShare(const ShareRow& share, std::int64_t sequence)
{
    return session().run(QStringLiteral("SELECT cloud_leave_share($1, $2, $3, $4, $5)"),
                         {share.owner, share.zone, share.name, sequence, device()});
}

void PostgresBackend::_didCommitChange()
{
    // Also heard by this backend's own listener, which is a separate connection.
    _postgres->exec(QStringLiteral("NOTIFY ") + kChannel);
}

void PostgresBackend::startWatching(std::function<void()> ring)
{
    stopWatching();
    QString error;
    _listener = PostgresSession::open(_connection, &error);
    // exec() returns a value on failure, so a true middle term means LISTEN was refused. The
    // caller is not told that no watch began.
    if (!_listener || _listener->exec(QStringLiteral("LISTEN ") + kChannel) || ::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        _listener.reset();
        return;
    }
    _thread = std::thread([this, ring = std::move(ring)] { _listen(ring); });
}

void PostgresBackend::_listen(std::function<void()> ring)
{
    pg_conn* connection = _listener->handle();
    // A server gone (restarted, say) is asked again until it answers; what
    // changed meanwhile rang no one, so the devices look once.
    const auto reconnect = [&] {
        // PQreset keeps the same pg_conn, but the new server session knows nothing of the earlier
        // LISTEN.
        PQreset(connection);
        if (PQstatus(connection) == CONNECTION_OK && !_listener->exec(QStringLiteral("LISTEN ") + kChannel)) {
            ring();
        }
    };
    for (;;) {
        const bool connected = PQstatus(connection) == CONNECTION_OK;
        // poll skips a negative descriptor, so while the server is away only the pipe or the 1000
        // ms timeout ends the wait.
        pollfd fds[2] = {{connected ? PQsocket(connection) : -1, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, connected ? -1 : kListenerRetryMilliseconds) < 0) {
            continue;
        }
        if (fds[1].revents) {
            return;
        }
        if (!connected || !PQconsumeInput(connection)) {
            reconnect();
            continue;
        }
        // Notifications that arrived together make one ring.
        bool rang = false;
        while (PGnotify* notification = PQnotifies(connection)) {
            rang = true;
            PQfreemem(notification);
        }
        if (rang) {
            ring();
        }
    }
}

void PostgresBackend::stopWatching()
{
    if (_thread.joinable()) {
        const char wake = 0;
        [[maybe_unused]] const auto written = ::write(_wakePipe[1], &wake, 1);
        // The thread reads the pipe and the listener until it ends, so both are released only
        // after the join. Calling this from ring would make the thread join itself.
        _thread.join();
    }
    for (int& fd : _wakePipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    _listener.reset();
}

} // namespace platform::cloud
