#pragma once

#include "platform/cloud/Doorbell.h"
#include "platform/cloud/SqlBackend.h"

#include <QString>

#include <memory>

namespace platform::cloud {

// The server on one machine: a SQLite file per container in a directory that
// every process of the machine's accounts and devices shares, and a doorbell
// beside it that wakes the other processes after each change.
class EmbeddedBackend final : public SqlBackend {
public:
    // Opens (creating when missing) the container's file in the directory;
    // nothing, with the reason in error, when it cannot be used.
    static std::unique_ptr<EmbeddedBackend> open(const QString& directory, Configuration configuration, QString* error);
    ~EmbeddedBackend() override;

    // The container's file in the directory.
    static QString databasePath(const QString& directory, const QString& containerIdentifier);

    void startWatching(std::function<void()> ring) override;
    void stopWatching() override;

protected:
    void _didCommitChange() override;

private:
    EmbeddedBackend(Configuration configuration, std::unique_ptr<SqlSession> session, QString doorbellDirectory);

    Doorbell _doorbell;
};

} // namespace platform::cloud
