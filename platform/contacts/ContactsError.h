#pragma once

#include <QString>

namespace platform::contacts {

struct ContactsError {
    enum class Code {
        AuthorizationDenied = 100,
        AuthorizationRestricted = 101,
        // The grant could not be written to the settings.
        AuthorizationNotStored = 102,
        FolderUnreadable = 200,
    };

    Code code;
    QString description;
};

} // namespace platform::contacts
