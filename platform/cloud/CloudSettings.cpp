/*
 * Reads the profile's cloud settings from the user defaults and opens the backend they call for.
 * current() opens the suite and passes it to read(), which fills in defaults for missing keys and
 * stores a device identifier if there is none yet. The result is a plain copy, so a later change
 * of the defaults shows only in a new reading. makeBackend() then picks the server from that copy.
 */
#include "platform/cloud/CloudSettings.h"

#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/PostgresBackend.h"
#include "platform/cloud/PostgresPasswordFile.h"
#include "platform/core/Bundle.h"
#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QUuid>

namespace platform::cloud {

namespace {

const auto kSuiteName = QStringLiteral("cloud");
const auto kServerKey = QStringLiteral("CloudServer");
const auto kDirectoryKey = QStringLiteral("CloudDirectory");
const auto kAccountKey = QStringLiteral("CloudAccount");
const auto kDeviceKey = QStringLiteral("CloudDevice");
const auto kGivenNameKey = QStringLiteral("CloudGivenName");
const auto kFamilyNameKey = QStringLiteral("CloudFamilyName");
const auto kEmailKey = QStringLiteral("CloudEmail");
const auto kPhoneKey = QStringLiteral("CloudPhone");
const auto kContainerKey = QStringLiteral("CloudContainerIdentifier");
const auto kPostgresHostKey = QStringLiteral("CloudPostgresHost");
const auto kPostgresPortKey = QStringLiteral("CloudPostgresPort");
const auto kPostgresDatabaseKey = QStringLiteral("CloudPostgresDatabase");
const auto kPostgreSQLServer = QStringLiteral("postgresql");
const auto kDefaultDirectory = QStringLiteral(".local/share/cloud-server");
constexpr int kDefaultPostgresPort = 5432;

} // namespace

CloudSettings CloudSettings::current()
{
    UserDefaults defaults(kSuiteName);
    return read(defaults);
}

CloudSettings CloudSettings::read(UserDefaults& defaults)
{
    CloudSettings settings;
    // The match is exact and case-sensitive: "PostgreSQL", any other text or a missing key selects
    // the embedded server.
    settings.server = defaults.stringForKey(kServerKey) == kPostgreSQLServer ? Server::PostgreSQL : Server::Embedded;
    settings.directory = defaults.stringForKey(kDirectoryKey).value_or(QDir::home().filePath(kDefaultDirectory));
    // Empty where neither the setting nor USER is set.
    settings.account = defaults.stringForKey(kAccountKey).value_or(qEnvironmentVariable("USER"));
    if (auto device = defaults.stringForKey(kDeviceKey)) {
        settings.device = *device;
    } else {
        settings.device = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Written back at once so that the next reading finds the same device; otherwise each
        // reading would make a new one, and pushes depend on telling devices apart.
        defaults.setString(settings.device, kDeviceKey);
    }
    settings.profile.userRecordName = settings.account;
    settings.profile.givenName = defaults.stringForKey(kGivenNameKey);
    settings.profile.familyName = defaults.stringForKey(kFamilyNameKey);
    settings.profile.emailAddress = defaults.stringForKey(kEmailKey);
    settings.profile.phoneNumber = defaults.stringForKey(kPhoneKey);
    // A bundle identifier org.example.notes gives iCloud.org.example.notes.
    settings.defaultContainerIdentifier =
        defaults.stringForKey(kContainerKey).value_or(QStringLiteral("iCloud.") + Bundle::main().bundleIdentifier());
    settings.postgresHost = defaults.stringForKey(kPostgresHostKey).value_or(QString());
    // The key is looked up first so that a stored 0 stays 0 and only a missing port becomes 5432.
    settings.postgresPort = defaults.containsKey(kPostgresPortKey)
                                ? static_cast<int>(defaults.integerForKey(kPostgresPortKey))
                                : kDefaultPostgresPort;
    settings.postgresDatabase = defaults.stringForKey(kPostgresDatabaseKey).value_or(QString());
    return settings;
}

std::shared_ptr<Backend> CloudSettings::makeBackend(const QString& containerIdentifier, QString* error) const
{
    // Filled by position, so account, device and profile must keep the order the configuration
    // declares.
    SqlBackend::Configuration configuration{containerIdentifier, {account, device, profile}};
    if (server == Server::PostgreSQL) {
        // The connection carries the password file's path, not a password.
        const PostgresConnection connection{postgresHost, postgresPort, postgresDatabase, account,
                                            PostgresPasswordFile::defaultPath()};
        return PostgresBackend::open(connection, std::move(configuration), error);
    }
    return EmbeddedBackend::open(directory, std::move(configuration), error);
}

} // namespace platform::cloud
