/*
 * Sorts schema steps by version and runs those a database still needs, recording progress in its
 * user_version. Each step's changes and its new version number are committed together under the
 * write lock.
 */
#include "platform/sql/Migrator.h"

#include <algorithm>

namespace platform::sql {

namespace {

bool failed(Connection& connection, const Migrator::Step& step, QString* error)
{
    // The message is read before the rollback, which would replace it.
    if (error) {
        *error = QStringLiteral("Migration to version %1 failed: %2").arg(step.version).arg(connection.errorMessage());
    }
    connection.rollback();
    return false;
}

} // namespace

Migrator::Migrator(std::vector<Step> steps) : _steps(std::move(steps))
{
    std::sort(_steps.begin(), _steps.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
}

// Relies on the sort in the constructor. Without steps it is 0, so migrate then refuses a file
// with a higher version.
std::int64_t Migrator::latestVersion() const { return _steps.empty() ? 0 : _steps.back().version; }

bool Migrator::migrate(Connection& connection, QString* error) const
{
    const std::int64_t current = connection.userVersion();
    if (current > latestVersion()) {
        if (error) {
            *error = QStringLiteral("The database was written by a newer version (%1, this one knows %2)")
                         .arg(current)
                         .arg(latestVersion());
        }
        return false;
    }
    for (const Step& step : _steps) {
        // With the file at 1 and steps 1, 2 and 3, step 1 is skipped and 2 and 3 run.
        if (step.version <= current) {
            continue;
        }
        if (!connection.begin()) {
            return failed(connection, step, error);
        }
        // Another process may have run the step while this one waited for
        // the write lock; the version is read again under it.
        if (connection.userVersion() >= step.version) {
            // Nothing was written; the commit releases the lock so that the next begin can
            // succeed.
            if (!connection.commit()) {
                return failed(connection, step, error);
            }
            continue;
        }
        if (!step.apply(connection) || !connection.setUserVersion(step.version) || !connection.commit()) {
            return failed(connection, step, error);
        }
    }
    return true;
}

} // namespace platform::sql
