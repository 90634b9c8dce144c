/*
 * Turns callback-based cloud requests into plain return values, so a test reads as a straight run
 * of steps. A call starts its work on the container, lets the manual scheduler run until the
 * callback has answered, and returns a struct or an optional error, where an empty error means
 * success. Change tokens and query cursors are handed back to the test, which passes them to a
 * later call to read on; the device has no field for them. Pushes are different: they gather in
 * the device between listenForPushes and waitForPushes.
 */
#pragma once

#include "platform/cloud/CloudNotification.h"
#include "platform/cloud/Container.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/ManualScheduler.h"
#include "platform/cloud/SqlBackend.h"
#include "platform/cloud/Share.h"
#include "platform/cloud/ShareMetadata.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tests::cloud {

// One device of one account on a test server: a container on a manual
// scheduler with a fault injector, and calls that run one operation to its
// end and hand back what its callbacks said.
class CloudDevice {
public:
    // The backend comes already opened for one account and one device, so two devices of an
    // account need two backends.
    CloudDevice(std::shared_ptr<platform::cloud::SqlBackend> backend);
    ~CloudDevice();

    // A batch can succeed in part: without atomic, saved may hold records while error names the
    // items that failed. Check both.
    struct Modification {
        // Tests index this in the order they passed the records; for a save of {root, share} they
        // read the share from saved[1].
        std::vector<platform::cloud::RecordPtr> saved;
        std::vector<platform::cloud::RecordID> deleted;
        std::optional<platform::cloud::CloudError> error;
    };
    // IDs that could not be read are missing from found and have their own entry inside error.
    struct Lookup {
        std::map<platform::cloud::RecordID, platform::cloud::RecordPtr> found;
        std::optional<platform::cloud::CloudError> error;
    };
    // Names zones, not records: what changed inside a zone takes a zoneChanges call with that
    // zone's own token.
    struct DatabaseChanges {
        std::vector<platform::cloud::RecordZoneID> changed;
        std::vector<platform::cloud::RecordZoneID> deleted;
        std::optional<platform::cloud::ServerChangeToken> token;
        std::optional<platform::cloud::CloudError> error;
    };
    // Has two errors: zoneError is about the zone asked for, error about the request as a whole.
    // An expired zone token shows up in zoneError, so a test that looks at error alone would miss
    // it.
    struct ZoneChanges {
        std::vector<platform::cloud::RecordPtr> changed;
        std::vector<platform::cloud::RecordID> deleted;
        std::optional<platform::cloud::ServerChangeToken> token;
        bool moreComing = false;
        // Starts at 1, as a read that fits one page still took one. Three changes read with a
        // limit of 2 give 2.
        int pages = 1;
        std::optional<platform::cloud::CloudError> zoneError;
        std::optional<platform::cloud::CloudError> error;
        QStringList changedNames() const;
        QStringList deletedNames() const;
    };
    // An empty cursor marks the last page.
    struct QueryPage {
        std::vector<platform::cloud::RecordPtr> records;
        std::optional<platform::cloud::QueryCursor> cursor;
        std::optional<platform::cloud::CloudError> error;
    };
    struct MetadataResult {
        std::optional<platform::cloud::ShareMetadata> metadata;
        std::optional<platform::cloud::CloudError> error;
    };

    platform::cloud::Container& container() { return *_container; }
    platform::cloud::SqlBackend& backend() { return *_backend; }
    platform::cloud::FaultInjector& faults() { return *_faults; }
    platform::cloud::ManualScheduler& scheduler() { return *_scheduler; }

    std::pair<platform::cloud::AccountStatus, std::optional<platform::cloud::CloudError>> accountStatus();
    std::optional<platform::cloud::CloudError> modifyZones(std::vector<platform::cloud::RecordZoneID> save,
                                                           std::vector<platform::cloud::RecordZoneID> remove);
    std::optional<platform::cloud::CloudError> createZone(const QString& zoneName);
    std::optional<platform::cloud::CloudError> deleteZone(const QString& zoneName);
    std::vector<platform::cloud::RecordZoneID> zones(platform::cloud::DatabaseScope scope);

    // With the default policy a record whose change tag is behind the server's is refused, so pass
    // one that was just fetched or choose another policy.
    Modification modify(platform::cloud::DatabaseScope scope, std::vector<platform::cloud::RecordPtr> save,
                        std::vector<platform::cloud::RecordID> remove = {},
                        platform::cloud::SavePolicy policy = platform::cloud::SavePolicy::IfServerRecordUnchanged,
                        bool atomic = true);
    // Defaults to AllKeys, unlike modify, so a record built from scratch replaces a stored one
    // without a tag check.
    Modification save(std::vector<platform::cloud::RecordPtr> records,
                      platform::cloud::SavePolicy policy = platform::cloud::SavePolicy::AllKeys);
    Lookup fetch(platform::cloud::DatabaseScope scope, std::vector<platform::cloud::RecordID> recordIDs);
    // Gives null when the record cannot be read; check it before use.
    platform::cloud::RecordPtr fetchOne(platform::cloud::DatabaseScope scope,
                                        const platform::cloud::RecordID& recordID);
    DatabaseChanges databaseChanges(platform::cloud::DatabaseScope scope,
                                    std::optional<platform::cloud::ServerChangeToken> token);
    // An empty token reads the zone from its beginning. With fetchAllChanges false the read stops
    // after one page, and moreComing says whether to go on from the returned token.
    ZoneChanges zoneChanges(platform::cloud::DatabaseScope scope, const platform::cloud::RecordZoneID& zoneID,
                            std::optional<platform::cloud::ServerChangeToken> token, int resultsLimit = 0,
                            bool fetchAllChanges = true);
    QueryPage query(platform::cloud::DatabaseScope scope, const QString& recordType,
                    std::optional<platform::cloud::RecordZoneID> zoneID,
                    std::optional<platform::cloud::QueryCursor> cursor, int resultsLimit);
    std::optional<platform::cloud::CloudError> saveSubscription(platform::cloud::DatabaseScope scope,
                                                                const platform::cloud::Subscription& subscription);
    MetadataResult metadata(const QString& url);
    MetadataResult accept(const platform::cloud::ShareMetadata& metadata);

    // Starts taking pushes; they collect until taken.
    void listenForPushes();
    // Waits (running the scheduler) until a push arrived or the time passed.
    std::vector<platform::cloud::CloudNotification> waitForPushes(std::chrono::milliseconds timeout);

    // The runs of the scheduler an operation took to answer must end with
    // its callback; a callback that never ran fails the test.
    void runToEnd(const bool& answered);

private:
    // Members are released in reverse order, so the device lets go of the container before the
    // faults, the scheduler and the backend.
    std::shared_ptr<platform::cloud::SqlBackend> _backend;
    std::shared_ptr<platform::cloud::ManualScheduler> _scheduler;
    std::shared_ptr<platform::cloud::FaultInjector> _faults;
    std::shared_ptr<platform::cloud::Container> _container;
    std::mutex _pushMutex;
    std::vector<platform::cloud::CloudNotification> _pushes;
};

// A record in the zone "Reminders" of the current user.
platform::cloud::RecordPtr reminderRecord(const QString& name, const QString& title,
                                          const QString& zoneName = QStringLiteral("Reminders"));
// Fits the account's own private database; another account must name the owner in the zone ID to
// reach the same zone.
platform::cloud::RecordZoneID remindersZone();

} // namespace tests::cloud
