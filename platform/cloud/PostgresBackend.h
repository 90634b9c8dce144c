#pragma once

#include "platform/cloud/PostgresSession.h"
#include "platform/cloud/SqlBackend.h"

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace platform::cloud {

// The server for several machines: the cloud's tables on a PostgreSQL
// server, each account a role of its own. The server itself decides what a
// role may read and write (row-level security on owners and the
// participants of shares), so a client cannot read another account's
// records however it asks. Other devices are woken by LISTEN/NOTIFY.
class PostgresBackend final : public SqlBackend {
public:
    // Connects as the account's role (the identity's account).
    static std::unique_ptr<PostgresBackend> open(const PostgresConnection& connection, Configuration configuration,
                                                 QString* error);
    ~PostgresBackend() override;

    void startWatching(std::function<void()> ring) override;
    void stopWatching() override;

protected:
    Outcome<std::optional<ShareRow>> _findShare(const QString& token) override;
    std::optional<CloudError> _joinShare(const ShareRow& share, const QString& token, std::int64_t sequence) override;
    std::optional<CloudError> _leaveShare(const ShareRow& share, std::int64_t sequence) override;
    std::optional<CloudError> _ensureAccount() override { return std::nullopt; }
    void _didCommitChange() override;

private:
    PostgresBackend(Configuration configuration, std::unique_ptr<PostgresSession> session,
                    PostgresConnection connection);
    void _listen(std::function<void()> ring);

    PostgresSession* _postgres;
    PostgresConnection _connection;
    std::unique_ptr<PostgresSession> _listener;
    int _wakePipe[2] = {-1, -1};
    std::thread _thread;
};

} // namespace platform::cloud
