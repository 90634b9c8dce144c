#pragma once

#include "platform/cloud/PostgresSession.h"
#include "platform/cloud/UserIdentity.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform::cloud {

// What the server's administrator does: lays out the cloud's tables, rights
// and rules in a database, and makes the role of each account. Connects as
// a role that may create roles and tables.
class PostgresAdministration {
public:
    static std::unique_ptr<PostgresAdministration> connect(const PostgresConnection& connection, QString* error);

    // Creates what is missing: tables, the role every account belongs to,
    // the row-level rules and the functions that read a share's link past
    // them. Safe to run again.
    std::optional<CloudError> installSchema();
    // Makes the account's login role with its password (sent to the server
    // only as a SCRAM verifier) and records its profile. An account name is
    // lower-case letters, digits and underscores, starting with a letter.
    std::optional<CloudError> createAccount(const QString& account, const QString& password,
                                            const UserIdentity& profile);

    static bool isValidAccountName(const QString& account);

private:
    explicit PostgresAdministration(std::unique_ptr<PostgresSession> session);

    std::unique_ptr<PostgresSession> _session;
};

} // namespace platform::cloud
