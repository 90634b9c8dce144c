#pragma once

#include "model/KTDate.h"
#include "model/KTReminderFields.h"
#include "model/KTReminderTypes.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Observable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The reminder record that carries a reminder through the whole system.
// Records compare by identity. Every field is read and written under the
// record's own lock, so a record may be handed between threads; change
// announcements run on the setter's thread, outside the lock.
//
// A record built from stored values (by the store, or by the sync from a
// cloud record) follows the store: each "com.velmora.KTReminderObjectUpdatedNotification"
// for its identifier copies the stored values into it through the setters.
// New records and copies do not follow.
class KTReminderObject : public platform::Observable, public std::enable_shared_from_this<KTReminderObject> {
public:
    // An empty record: no identifier, nil object fields, zero numbers, flags NO.
    KTReminderObject();
    ~KTReminderObject() override;

    static std::shared_ptr<KTReminderObject> make() { return std::make_shared<KTReminderObject>(); }
    // A record holding the given stored values as they are (no announcements,
    // no cutting of the fire date) that follows the store's updates.
    static std::shared_ptr<KTReminderObject> makeFollowingStore(KTReminderFields fields);
    // Makes records of stored values as makeFollowingStore does, which start
    // following the store's updates together when taken: one pass over the
    // followers for the whole batch instead of one per record.
    class StoreFollowingBatch {
    public:
        void add(KTReminderFields fields);
        // The records in the order added, now following the store.
        std::vector<std::shared_ptr<KTReminderObject>> take();

    private:
        std::vector<std::shared_ptr<KTReminderObject>> _records;
    };
    // Sets up following the store; runs when the library loads.
    static void prepareStoreFollowing();

    // A free-standing record with the same values and identifier; its fire
    // date is cut to the minute and its derived due date stored.
    std::shared_ptr<KTReminderObject> copy() const;

    // All stored fields, read at once.
    KTReminderFields snapshot() const;
    bool followsStore() const;

    std::optional<QString> title() const;
    void setTitle(std::optional<QString> value);
    std::optional<QString> notes() const;
    void setNotes(std::optional<QString> value);
    std::optional<QString> checklist() const;
    void setChecklist(std::optional<QString> value);
    std::optional<QString> reminderID() const;
    void setReminderID(std::optional<QString> value);
    std::optional<std::vector<std::int64_t>> customRepeatDayOrdinals() const;
    void setCustomRepeatDayOrdinals(std::optional<std::vector<std::int64_t>> value);
    std::uint64_t customRepeatInterval() const;
    void setCustomRepeatInterval(std::uint64_t value);
    std::optional<QString> shareURL() const;
    void setShareURL(std::optional<QString> value);
    bool shareParticipantsCanEdit() const;
    void setShareParticipantsCanEdit(bool value);
    std::uint64_t repeat_type() const;
    void setRepeat_type(std::uint64_t value);
    std::uint64_t earlyReminderType() const;
    void setEarlyReminderType(std::uint64_t value);
    std::uint64_t earlyReminderInterval() const;
    void setEarlyReminderInterval(std::uint64_t value);
    std::optional<QByteArray> sharedZoneID() const;
    void setSharedZoneID(std::optional<QByteArray> value);
    std::int64_t rank() const;
    void setRank(std::int64_t value);
    std::optional<KTDate> created_date() const;
    void setCreated_date(std::optional<KTDate> value);
    std::optional<KTDate> modified_date() const;
    void setModified_date(std::optional<KTDate> value);
    std::optional<KTDate> start_date() const;
    // Stores the start date; announced under "start_date" like a plain setter.
    void onSetStartDate(std::optional<KTDate> value);
    std::optional<KTDate> end_date() const;
    void setEnd_date(std::optional<KTDate> value);
    std::optional<KTDate> fire_date() const;
    // Stores the date cut to the whole minute and announces "fire_date"; a
    // value equal to the one stored does nothing.
    void onSetFireDate(std::optional<KTDate> value);
    // The stored due date, else (with a start date) the fire date moved
    // forward by the early alert, else nil.
    std::optional<KTDate> onGetDueDate() const;
    void setDue_date(std::optional<KTDate> value);
    std::optional<KTDate> completed_date() const;
    void setCompleted_date(std::optional<KTDate> value);
    // The alert lies ahead and, for a dated reminder, past its due date.
    bool onGetIsSnoozed() const;
    // The derived values of a set of stored fields, for callers that hold a snapshot.
    static std::optional<KTDate> dueDateOf(const KTReminderFields& fields);
    static bool isSnoozedOf(const KTReminderFields& fields);
    bool didPersistToiCloud() const;
    void setDidPersistToiCloud(bool value);
    bool hasLocalChanges() const;
    void setHasLocalChanges(bool value);
    bool shouldDeleteRemote() const;
    void setShouldDeleteRemote(bool value);
    bool shouldSuppressNotifications() const;
    void setShouldSuppressNotifications(bool value);
    bool naggingNotifications() const;
    void setNaggingNotifications(bool value);
    std::uint64_t snoozeCount() const;
    void setSnoozeCount(std::uint64_t value);
    std::uint64_t locationActivation() const;
    void setLocationActivation(std::uint64_t value);
    double locationLatitude() const;
    void setLocationLatitude(double value);
    double locationLongitude() const;
    void setLocationLongitude(double value);
    std::uint64_t locationActivationRadius() const;
    void setLocationActivationRadius(std::uint64_t value);
    std::optional<QString> locationName() const;
    void setLocationName(std::optional<QString> value);

    // The date moved back by the early alert in the user's calendar; the
    // date itself for an early-alert type outside minutes to weeks.
    KTDate dateAdjustedForEarlyReminderType(KTDate date) const;
    // The fire date moved forward by the early alert; nil without a fire date.
    std::optional<KTDate> fireDateWithoutEarlyReminderShift() const;
    bool isFutureReminder() const;
    bool isLocationBased() const;
    bool hasCustomRepeat() const;
    bool hasCustomStackAppearance() const;
    bool isValidForCompletion() const;
    bool isValidForCompletionUndo() const;
    bool isValidForSnoozeUndo() const;
    // The completion date in the current locale's medium date style, no time;
    // "" when not completed.
    QString dateStringFromCompletionDate() const;
    // The start date in medium date and short time style; "" without one.
    QString dateStringFromStartDate() const;

    // Clears the schedule and the place; text, identity, rank, sync and
    // share fields stay.
    void reset();

    // Takes over the values of an updated record of the same identifier.
    void didReceiveUpdatedReminder(const platform::Notification& notification);

private:
    class StoreFollowers;

    void addObservers();
    static std::optional<KTDate> shiftedByEarlyAlert(KTDate date, int direction, const KTReminderFields& fields);

    template <typename T> T read(T KTReminderFields::*member) const
    {
        std::lock_guard lock(_lock);
        return _fields.*member;
    }

    template <typename T> void write(const QString& key, T KTReminderFields::*member, T value)
    {
        willChangeValueForKey(key);
        {
            std::lock_guard lock(_lock);
            _fields.*member = std::move(value);
        }
        didChangeValueForKey(key);
    }

    // The record's place among the store's followers, kept by them under
    // their own lock: the identifier it is listed under, that identifier's
    // hash, and its neighbours in the chain of the same bucket.
    struct FollowerLink {
        QString reminderID;
        std::size_t hash = 0;
        KTReminderObject* previous = nullptr;
        KTReminderObject* next = nullptr;
        bool listed = false;
    };

    mutable std::mutex _lock;
    KTReminderFields _fields;
    bool _follows = false;
    FollowerLink _followerLink;
};
