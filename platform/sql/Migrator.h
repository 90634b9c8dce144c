#pragma once

#include "platform/sql/Connection.h"

#include <QString>

#include <functional>
#include <vector>

namespace platform::sql {

// Brings a database to the newest schema version, one step per version
// recorded in PRAGMA user_version. Each step runs in its own transaction, so a
// failed step leaves the file at the version before it.
class Migrator {
public:
    struct Step {
        std::int64_t version;                    // the version the step produces
        std::function<bool(Connection&)> apply; // false: the step failed
    };

    explicit Migrator(std::vector<Step> steps);

    // Runs the steps above the file's version in order. False with the reason
    // in error when a step fails or the file is newer than every step.
    bool migrate(Connection& connection, QString* error) const;

    std::int64_t latestVersion() const;

private:
    std::vector<Step> _steps;
};

} // namespace platform::sql
