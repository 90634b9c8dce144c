#pragma once

#include "platform/cloud/Backend.h"
#include "platform/cloud/UserIdentity.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class UserDefaults;
}

namespace platform::cloud {

// How this process reaches the cloud, from the user's settings (the suite
// "cloud"): which server, and which account and device this profile is.
// The password of a PostgreSQL account is never among them: it lives in
// libpq's password file (see PostgresPasswordFile).
struct CloudSettings {
    enum class Server { Embedded, PostgreSQL };

    Server server = Server::Embedded;
    // Where the embedded server's files live; shared by every profile of the machine.
    QString directory;
    QString account;
    // This profile's device: made once and kept in the settings.
    QString device;
    UserIdentity profile;
    QString defaultContainerIdentifier;
    QString postgresHost;
    int postgresPort = 5432;
    QString postgresDatabase;

    // The settings of this profile, with their defaults.
    static CloudSettings current();
    static CloudSettings read(UserDefaults& defaults);

    // The server for the container, or nothing with the reason in error.
    std::shared_ptr<Backend> makeBackend(const QString& containerIdentifier, QString* error) const;
};

} // namespace platform::cloud
