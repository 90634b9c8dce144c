#pragma once

#include "platform/notifications/Backend.h"
#include "platform/notifications/ScheduledNotificationList.h"
#include "platform/notifications/UserNotification.h"
#include "platform/notifications/UserNotificationCenterDelegate.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTimer;

namespace platform::dispatch {
class SerialQueue;
}

namespace platform::notifications {

class DeliveryLock;
class ScheduledNotificationFile;

// The user-notification centre: notifications scheduled for a wall-clock
// time, delivered when that time comes, and listed as delivered until
// removed or dismissed by the user.
//
// Every member may be called from any thread. Both lists belong to one
// internal serial queue; each call runs there and returns once the change
// is made. The delegate is called on the main thread, after the change it
// reports.
//
// Scheduled notifications are kept in order of delivery date (those without
// one first, equal dates in the order scheduled) and are due once
// platform::Clock::now() reaches their date. A timer on the main thread
// checks at each due date and at least every few seconds besides, so a
// suspend or a change of the clock delays no delivery by more than that.
//
// Changes of the scheduled list are saved together: the file is written by
// the end of a burst of changes, a fraction of a second after the first
// change not yet saved, on the internal queue once the main event loop has
// turned. A save writes the notifications changed since the last one, so
// its cost does not grow with the list. flush() and the destructor write at
// once; a delivery is saved before it is made. A save that fails is tried
// again a few times on its own, and written whole.
//
// One process at a time delivers the notifications kept in a storage
// directory: the one holding the directory's delivery lock. The application
// owns delivery for as long as it runs; a stand-by centre (the notification
// agent's) takes the lock only for each check while nobody holds it, reads
// the file again when another process has changed it, delivers what is due
// and lets go. So a notification is delivered by exactly one of them, and a
// hand-over between them neither repeats nor drops one.
class UserNotificationCenter {
public:
    enum class Delivery {
        // Takes the delivery lock on creation (waiting a moment for a
        // stand-by check to end) and keeps it until handOverDelivery().
        Owner,
        // Delivers only while no owner runs: checks at every due date and at
        // least every few seconds, holding the lock for each check alone.
        // Notifications it delivers are recorded in the file, so that the
        // owner can answer the user's response to one (respondToArguments).
        StandBy,
    };

    // Keeps the scheduled list in a file of the storage directory (the
    // application passes its app-group container), or only in memory
    // without one, and puts delivered notifications on screen through the
    // backend, or nowhere without one. The list read from the file is first
    // checked on a later turn of the main event loop, so a delegate set
    // before the loop runs on hears of notifications that fell due while the
    // program was not running. Create and destroy the centre on the main
    // thread.
    UserNotificationCenter(std::unique_ptr<Backend> backend, const std::optional<QString>& storageDirectory,
                           Delivery delivery = Delivery::Owner);
    ~UserNotificationCenter();
    UserNotificationCenter(const UserNotificationCenter&) = delete;
    UserNotificationCenter& operator=(const UserNotificationCenter&) = delete;

    // The centre the application installed, or null.
    static std::shared_ptr<UserNotificationCenter> defaultUserNotificationCenter();
    // Installs the process's centre; null removes it. The application
    // removes it before its event loop ends.
    static void setDefaultUserNotificationCenter(std::shared_ptr<UserNotificationCenter> center);

    // Not owned: the centre forgets a delegate that is destroyed.
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const;

    // Adds the notification to the scheduled list, in place of a scheduled
    // one with the same identifier, in O(log n) of the list's length. A date
    // that has passed delivers it at the next check, on a later turn of the
    // main event loop.
    void scheduleNotification(const UserNotification& notification);
    // Removes the scheduled notification with the notification's identifier,
    // in O(log n).
    void removeScheduledNotification(const UserNotification& notification);
    // Indexes the scheduled notifications by their value of the user-info key
    // the owner chooses (say, the record each belongs to), in place of any key
    // indexed before, so that removing a group by it costs O(k log n) for its
    // k members.
    void setIndexedUserInfoKey(const QString& key);
    // Removes every scheduled notification whose user-info value of the key
    // is the value: O(k log n) for the indexed key, a pass over the whole
    // list for any other.
    void removeScheduledNotificationsWithUserInfoValue(const QString& key, const QString& value);
    std::vector<UserNotification> scheduledNotifications() const;
    // Replaces the whole scheduled list; of several with one identifier the
    // last is kept.
    void setScheduledNotifications(std::vector<UserNotification> notifications);
    // Returns once every change of the scheduled list made so far is in the
    // file (or its failure logged).
    void flush();

    // Delivers the notification now, whatever its date, in place of a
    // delivered one with the same identifier.
    void deliverNotification(const UserNotification& notification);
    // Oldest delivery first.
    std::vector<UserNotification> deliveredNotifications() const;
    // Removes the delivered notification with the notification's identifier
    // from the list and from the screen.
    void removeDeliveredNotification(const UserNotification& notification);
    void removeAllDeliveredNotifications();

    // Delivers every scheduled notification that is due by now; the timer
    // calls it, and tests that move a manual clock may call it at once.
    void checkDue();

    // An owner's end of delivery, as the program quits: every change is
    // saved, the centre delivers nothing more and frees the delivery lock.
    // Returns whether notifications remain scheduled (for a stand-by process
    // to deliver).
    bool handOverDelivery();

    // Told on the main thread after each check of a stand-by centre: whether
    // it could deliver (no owner was running) and how many notifications it
    // keeps scheduled.
    using StandByObserver = std::function<void(bool delivering, std::size_t scheduled)>;
    void setStandByObserver(StandByObserver observer);

    // The user's response to a notification that a stand-by process
    // delivered, handed to the program in its arguments (see
    // NotificationResponse). When the arguments hold one, the notification
    // is taken from the file into the delivered list and the delegate's
    // activation call follows on the main thread, as for a notification this
    // centre delivered; returns whether the arguments held a response.
    bool respondToArguments(const QStringList& arguments);

private:
    struct Lists {
        ScheduledNotificationList scheduled;
        std::vector<UserNotification> delivered;
    };

    // A change of the scheduled list not yet in the file: the notification
    // now kept under its identifier, or none when it was removed.
    struct PendingChange {
        std::uint64_t order = 0;
        std::optional<UserNotification> notification;
    };

    // On the queue.
    void noteChange(const QString& identifier, std::optional<UserNotification> notification);
    void scheduledDidChange();
    // Saves on the queue once the delay has passed on the main thread.
    void saveAfter(std::chrono::milliseconds delay);
    void save();
    void rearm();
    void deliverOnQueue(std::vector<UserNotification> notifications);
    void collectDue();
    void checkStandingBy();
    void activateOnQueue(const QString& identifier, UserNotification::ActivationType type);
    void dismissOnQueue(const QString& identifier);

    // On the main thread.
    void onMain(std::function<void()> block);
    void present(const std::vector<UserNotification>& notifications);
    void armTimer(std::optional<std::int64_t> nextDueDate);

    Lists _lists;
    const Delivery _delivery;
    std::unique_ptr<ScheduledNotificationFile> _file;
    std::unique_ptr<DeliveryLock> _lock;
    // On the queue: an owner that handed delivery over delivers nothing more.
    bool _handedOver = false;
    // On the queue: the file's generation the stand-by list was read at.
    std::optional<std::int64_t> _readGeneration;
    bool _clearedDelivered = false;
    StandByObserver _standByObserver;
    // On the queue: a change of the scheduled list awaits its save, which is
    // on its way.
    bool _unsaved = false;
    // On the queue: what the next save writes, each identifier's last change
    // alone, or the whole list.
    std::map<QString, PendingChange> _pending;
    std::uint64_t _nextChange = 0;
    bool _replaceAll = false;
    // On the queue: saves failed in a row, each tried again after a while.
    int _failedSaves = 0;
    // On the queue: the first due date the main thread's timer was last told.
    std::optional<std::int64_t> _armedDueDate;
    std::unique_ptr<Backend> _backend;
    std::unique_ptr<QTimer> _timer;

    mutable std::mutex _delegateMutex;
    std::weak_ptr<UserNotificationCenterDelegate> _delegate;

    // Blocks queued for the main thread run only while this lives, that is,
    // while the centre does.
    std::shared_ptr<bool> _alive;
    // Destroyed first, so that what is still queued finds the rest in place.
    std::unique_ptr<dispatch::SerialQueue> _queue;
};

} // namespace platform::notifications
