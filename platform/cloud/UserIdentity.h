#pragma once

#include <QString>

#include <optional>

namespace platform::cloud {

// Who an account is, as far as the people it shares with may see: its
// record name on the server, its name and how to reach it.
struct UserIdentity {
    QString userRecordName;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    std::optional<QString> emailAddress;
    std::optional<QString> phoneNumber;

    bool operator==(const UserIdentity&) const = default;
};

} // namespace platform::cloud
