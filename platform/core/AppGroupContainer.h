#pragma once

#include <QString>

#include <optional>

namespace platform {

// The directory an application group shares between its programs: the
// group identifier inside the XDG data directory, created private to the
// user (0700) when missing.
class AppGroupContainer {
public:
    // The container's directory, or nothing when it cannot be made or used.
    static std::optional<QString> directoryForGroup(const QString& groupIdentifier);
};

} // namespace platform
