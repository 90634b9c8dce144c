#include "platform/sql/Migrator.h"

#include <algorithm>

namespace platform::sql {

Migrator::Migrator(std::vector<Step> steps) : _steps(std::move(steps))
{
    std::sort(_steps.begin(), _steps.end(), [](const Step& a, const Step& b) { return a.version < b.version; });
}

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
        if (step.version <= current) {
            continue;
        }
        if (!connection.begin() || !step.apply(connection) || !connection.setUserVersion(step.version) ||
            !connection.commit()) {
            if (error) {
                *error = QStringLiteral("Migration to version %1 failed: %2")
                             .arg(step.version)
                             .arg(connection.errorMessage());
            }
            connection.rollback();
            return false;
        }
    }
    return true;
}

} // namespace platform::sql
