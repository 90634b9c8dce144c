#pragma once

#include "model/KTReminderObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An error reported by the iCloud side.
struct KTCloudKitError {
    std::int64_t code = 0;
    QString description;
};

using KTCloudKitSuccess = std::function<void()>;
// Receives the error, or nothing when iCloud could not be reached at all.
using KTCloudKitFailure = std::function<void(const std::optional<KTCloudKitError>& error)>;
using KTCloudKitBulkCompletion = std::function<void()>;

// What the reminder service asks of the iCloud sync when it mirrors a local
// change. Callbacks run on the sync's own queues, never guaranteed on the
// main thread; an empty callback is skipped.
class KTCloudKitManaging {
public:
    virtual ~KTCloudKitManaging() = default;

    // Uploads a new reminder.
    virtual void saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                        KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Writes the reminder's values into its record.
    virtual void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                          KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Deletes the reminder's record (or leaves the share of one shared with the user).
    virtual void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                          KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Saves (or, with shouldDelete, deletes) the records of many reminders in one batch.
    virtual void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                               bool shouldRetry, bool shouldDelete,
                                               bool shouldUpdatePersistenceStatus,
                                               KTCloudKitBulkCompletion completion, KTCloudKitFailure error) = 0;
};
