/*
 * Keeps the scheduled and the delivered notifications, saves the schedule and delivers each
 * notification when its date comes. The lists and the save state are used in blocks on the serial
 * queue; the timer, the delegate and the showing of notifications belong to the main thread. A
 * scheduled notification enters the list and the pending changes, a delayed save writes it, and
 * the timer later leads through checkDue() to present(). Blocks on the queue post to the main
 * thread without waiting, since main-thread callers wait for the queue. A stand-by centre takes
 * its schedule from the file instead, while it holds the delivery lock.
 */
#include "platform/notifications/UserNotificationCenter.h"

#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/notifications/DeliveryLock.h"
#include "platform/notifications/NotificationResponse.h"
#include "platform/notifications/ScheduledNotificationFile.h"

#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace platform::notifications {

namespace {

// The longest the due-check sleeps: the monotonic timer does not count a
// suspend, and the wall clock may be set back or forth at any moment.
constexpr std::int64_t kRecheckIntervalMilliseconds = 5000;

// How long the changes after a first unsaved one gather before one write of
// the file takes them all: callers that change the list one call at a time
// would otherwise find a save queued between each of their calls.
constexpr std::chrono::milliseconds kSaveDelay{100};

// A save that fails (the file busy past its timeout, the disk full) is tried
// again on its own a few times, so a schedule changed once and then left
// alone still reaches the file for the notification agent.
constexpr std::chrono::milliseconds kSaveRetryDelay{1000};
constexpr int kSaveRetries = 5;

// How long an owner waits for a stand-by check in progress, which holds the
// delivery lock for a moment only, before it goes on without the lock.
constexpr std::chrono::milliseconds kOwnerLockTimeout{5000};

constexpr auto kLockNotTakenMessage = "UserNotificationCenter: another process keeps delivering the notifications "
                                      "of %@";

// Lists and file tell notifications apart by identifier alone, so two without one would replace
// each other. The new identifier is set on the copy: a caller that wants to remove the
// notification later finds it in the lists the centre returns, not in the object it passed.
UserNotification withIdentifier(UserNotification notification)
{
    if (notification.identifier().isEmpty()) {
        notification.setIdentifier(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    return notification;
}

void eraseIdentifier(std::vector<UserNotification>& list, const QString& identifier)
{
    std::erase_if(list, [&](const UserNotification& candidate) { return candidate.identifier() == identifier; });
}

// A function-local static is created at its first use, and by one thread only, so the mutex is
// ready even for a call made during static initialisation.
std::mutex& defaultCenterMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UserNotificationCenter>& defaultCenter()
{
    static std::shared_ptr<UserNotificationCenter> center;
    return center;
}

} // namespace

UserNotificationCenter::UserNotificationCenter(std::unique_ptr<Backend> backend,
                                               const std::optional<QString>& storageDirectory, Delivery delivery)
    : _delivery(delivery)
    , _file(storageDirectory ? std::make_unique<ScheduledNotificationFile>(*storageDirectory) : nullptr)
    , _lock(storageDirectory ? std::make_unique<DeliveryLock>(*storageDirectory) : nullptr)
    , _backend(std::move(backend))
    , _timer(std::make_unique<QTimer>())
    , _alive(std::make_shared<bool>(true))
    , _queue(std::make_unique<dispatch::SerialQueue>())
{
    _timer->setSingleShot(true);
    _timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(_timer.get(), &QTimer::timeout, [this] { checkDue(); });
    if (_backend) {
        // The handlers only pass the event on to the queue, because the delivered list they lead
        // to belongs there.
        _backend->setHandlers(
            [this](const QString& identifier, UserNotification::ActivationType type) {
                _queue->async([this, identifier, type] { activateOnQueue(identifier, type); });
            },
            [this](const QString& identifier) { _queue->async([this, identifier] { dismissOnQueue(identifier); }); });
    }
    // A stand-by centre neither waits for the lock nor reads the file here; each of its checks
    // tries the lock and reads for itself.
    if (_delivery == Delivery::StandBy) {
        // The first check comes at once.
        onMain([this] { armTimer(Clock::now()); });
        return;
    }
    // The lock comes before the read: a stand-by check still in progress could otherwise remove
    // due notifications from the file after they were read here, and they would be delivered
    // twice.
    _queue->sync([this, storageDirectory] {
        if (_lock && !_lock->acquire(kOwnerLockTimeout)) {
            Log::write(QString::fromLatin1(kLockNotTakenMessage), *storageDirectory);
        }
        if (_file) {
            _lists.scheduled.assign(_file->read());
        }
        rearm();
    });
}

UserNotificationCenter::~UserNotificationCenter()
{
    // The handlers go first, so that the backend posts no more work to a queue that is about to
    // end. The queue is then reset before the other members are destroyed, since its blocks use
    // the file, the lists and the lock.
    if (_backend) {
        _backend->setHandlers({}, {});
    }
    flush();
    _queue.reset();
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::defaultUserNotificationCenter()
{
    std::lock_guard lock(defaultCenterMutex());
    return defaultCenter();
}

void UserNotificationCenter::setDefaultUserNotificationCenter(std::shared_ptr<UserNotificationCenter> center)
{
    // Declared first, so the centre replaced ends after the lock is released.
    std::shared_ptr<UserNotificationCenter> previous;
    std::lock_guard lock(defaultCenterMutex());
    previous = std::exchange(defaultCenter(), std::move(center));
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate)
{
    std::lock_guard lock(_delegateMutex);
    _delegate = std::move(delegate);
}

// Returns an owning pointer, so the delegate cannot be destroyed during a call made through it;
// null when none is set or it is already gone.
std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const
{
    std::lock_guard lock(_delegateMutex);
    return _delegate.lock();
}

void UserNotificationCenter::scheduleNotification(const UserNotification& notification)
{
    UserNotification scheduled = withIdentifier(notification);
    _queue->sync([&] {
        // Noted before the insertion, which moves the notification away.
        noteChange(scheduled.identifier(), scheduled);
        _lists.scheduled.insert(std::move(scheduled));
        scheduledDidChange();
    });
}

void UserNotificationCenter::removeScheduledNotification(const UserNotification& notification)
{
    _queue->sync([&] {
        // Only the identifier is compared, so any notification that carries it will do. When
        // nothing was removed there is nothing to save and the timer stays as it is.
        if (_lists.scheduled.remove(notification.identifier())) {
            noteChange(notification.identifier(), std::nullopt);
            scheduledDidChange();
        }
    });
}

void UserNotificationCenter::setIndexedUserInfoKey(const QString& key)
{
    _queue->sync([&] { _lists.scheduled.setIndexedUserInfoKey(key); });
}

void UserNotificationCenter::removeScheduledNotificationsWithUserInfoValue(const QString& key, const QString& value)
{
    _queue->sync([&] {
        const std::vector<QString> removed = _lists.scheduled.removeWithUserInfoValue(key, value);
        for (const QString& identifier : removed) {
            noteChange(identifier, std::nullopt);
        }
        if (!removed.empty()) {
            scheduledDidChange();
        }
    });
}

std::vector<UserNotification> UserNotificationCenter::scheduledNotifications() const
{
    std::vector<UserNotification> scheduled;
    _queue->sync([&] { scheduled = _lists.scheduled.notifications(); });
    return scheduled;
}

void UserNotificationCenter::setScheduledNotifications(std::vector<UserNotification> notifications)
{
    for (UserNotification& notification : notifications) {
        notification = withIdentifier(std::move(notification));
    }
    _queue->sync([&] {
        _lists.scheduled.assign(std::move(notifications));
        // The single changes noted so far are dropped, because the next save writes the whole
        // list, including whatever changes until then.
        _pending.clear();
        _replaceAll = true;
        scheduledDidChange();
    });
}

void UserNotificationCenter::flush()
{
    _queue->sync([this] {
        // A failed save is tried once more here.
        if (_unsaved || _replaceAll) {
            save();
        }
    });
}

// Saves before the lock is released, because a stand-by process that gets the lock delivers from
// the file. Afterwards _handedOver makes collectDue() return without taking anything, even if a
// later change to the schedule starts the timer again. Returns whether notifications are left for
// another process to deliver.
bool UserNotificationCenter::handOverDelivery()
{
    bool scheduled = false;
    _queue->sync([&] {
        if (_unsaved || _replaceAll) {
            save();
        }
        _handedOver = true;
        if (_lock) {
            _lock->release();
        }
        scheduled = !_lists.scheduled.empty();
    });
    onMain([this] { _timer->stop(); });
    return scheduled;
}

void UserNotificationCenter::setStandByObserver(StandByObserver observer)
{
    // Called on the main thread and not guarded by a mutex, so it must be set on the main thread
    // too.
    _standByObserver = std::move(observer);
}

// Returns whether the arguments are a response at all, before it is known whether a matching
// notification is recorded. takeDelivered() removes the record, so a second response to the same
// notification finds nothing and ends there.
bool UserNotificationCenter::respondToArguments(const QStringList& arguments)
{
    const std::optional<NotificationResponse> response = NotificationResponse::fromArguments(arguments);
    if (!response) {
        return false;
    }
    _queue->async([this, response = *response] {
        std::optional<UserNotification> delivered = _file ? _file->takeDelivered(response.identifier) : std::nullopt;
        if (!delivered) {
            return;
        }
        // activateOnQueue() looks only in the delivered list, so the notification from the file is
        // put there first, in place of any with its identifier.
        eraseIdentifier(_lists.delivered, delivered->identifier());
        _lists.delivered.push_back(*delivered);
        activateOnQueue(response.identifier, response.activationType);
    });
    return true;
}

void UserNotificationCenter::deliverNotification(const UserNotification& notification)
{
    const UserNotification delivered = withIdentifier(notification);
    // The scheduled list is not touched: a scheduled notification with the same identifier stays
    // and is still delivered at its date.
    _queue->sync([&] { deliverOnQueue({delivered}); });
}

std::vector<UserNotification> UserNotificationCenter::deliveredNotifications() const
{
    std::vector<UserNotification> delivered;
    _queue->sync([&] { delivered = _lists.delivered; });
    return delivered;
}

void UserNotificationCenter::removeDeliveredNotification(const UserNotification& notification)
{
    const QString identifier = notification.identifier();
    _queue->sync([&] {
        const std::size_t before = _lists.delivered.size();
        eraseIdentifier(_lists.delivered, identifier);
        // Withdrawn only if it was listed; an unknown identifier does not reach the backend.
        if (_lists.delivered.size() != before) {
            onMain([this, identifier] {
                if (_backend) {
                    _backend->withdraw(identifier);
                }
            });
        }
    });
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    _queue->sync([&] {
        std::vector<QString> identifiers;
        identifiers.reserve(_lists.delivered.size());
        for (const UserNotification& notification : _lists.delivered) {
            // The identifiers are copied before the list is cleared, because the block that
            // withdraws them runs later on the main thread.
            identifiers.push_back(notification.identifier());
        }
        _lists.delivered.clear();
        onMain([this, identifiers] {
            if (_backend) {
                for (const QString& identifier : identifiers) {
                    _backend->withdraw(identifier);
                }
            }
        });
    });
}

// Called by the timer on the main thread, it waits for the queue; what is to be shown is posted
// back and runs after this call has returned.
void UserNotificationCenter::checkDue()
{
    _queue->sync([this] { collectDue(); });
}

void UserNotificationCenter::scheduledDidChange()
{
    // While _unsaved is set a save is already on its way and will take this change too.
    if (_file && !_unsaved) {
        saveAfter(kSaveDelay);
    }
    // The timer already waits for an unchanged first date.
    if (_lists.scheduled.firstDueDate() != _armedDueDate) {
        rearm();
    }
}

// The delay runs from the first change and later ones do not extend it: changes at 0, 40 and 90 ms
// share the save at about 100 ms. If save() has run in between, for example from flush(), _unsaved
// is false by then and the block does nothing.
void UserNotificationCenter::saveAfter(std::chrono::milliseconds delay)
{
    _unsaved = true;
    dispatch::mainAfter(delay, [this, alive = std::weak_ptr<bool>(_alive)] {
        // The centre is destroyed on the main thread only, and its
        // destructor saves what is left.
        if (alive.lock()) {
            _queue->async([this] {
                if (_unsaved) {
                    save();
                }
            });
        }
    });
}

void UserNotificationCenter::noteChange(const QString& identifier, std::optional<UserNotification> notification)
{
    // Only the latest change of an identifier is kept: one scheduled and then removed leaves just
    // the removal, which is still needed because the file may hold an earlier version. Nothing is
    // noted while the whole list is waiting to be written.
    if (!_replaceAll) {
        _pending.insert_or_assign(identifier, PendingChange{_nextChange++, std::move(notification)});
    }
}

void UserNotificationCenter::save()
{
    // Cleared first, because a failure below sets it again through saveAfter().
    _unsaved = false;
    if (!_file) {
        return;
    }
    bool saved = true;
    if (_replaceAll) {
        saved = _file->write(_lists.scheduled.notifications());
    } else if (!_pending.empty()) {
        // These point into _pending, which therefore must not change before apply() has returned.
        std::vector<const PendingChange*> changes;
        std::vector<QString> removed;
        for (const auto& [identifier, change] : _pending) {
            if (change.notification) {
                changes.push_back(&change);
            } else {
                removed.push_back(identifier);
            }
        }
        // In the order they were made, which is the order of equal dates.
        std::sort(changes.begin(), changes.end(),
                  [](const PendingChange* a, const PendingChange* b) { return a->order < b->order; });
        std::vector<UserNotification> changed;
        changed.reserve(changes.size());
        for (const PendingChange* change : changes) {
            changed.push_back(*change->notification);
        }
        saved = _file->apply(changed, removed);
    }
    _pending.clear();
    // What did not reach the file is written whole at the next save.
    _replaceAll = !saved;
    _failedSaves = saved ? 0 : _failedSaves + 1;
    // The first failure makes the count 1 and each retry that fails adds one, so the sixth failure
    // in a row starts no further retry. A later change still starts a save of its own, and one
    // success sets the count back to 0.
    if (!saved && _failedSaves <= kSaveRetries) {
        saveAfter(kSaveRetryDelay);
    }
}

// Remembers the date for which the timer is set, so that scheduledDidChange() can leave it alone.
// The start itself is posted, because a QTimer may be started only in the thread it lives in.
void UserNotificationCenter::rearm()
{
    _armedDueDate = _lists.scheduled.firstDueDate();
    onMain([this, next = _armedDueDate] { armTimer(next); });
}

// A notification enters the delivered list before the delegate is asked whether to present it, so
// one the delegate declines is listed all the same. Remote ones skip the list but still go to
// present().
void UserNotificationCenter::deliverOnQueue(std::vector<UserNotification> notifications)
{
    for (const UserNotification& notification : notifications) {
        if (!notification.isRemote()) {
            eraseIdentifier(_lists.delivered, notification.identifier());
            _lists.delivered.push_back(notification);
        }
    }
    onMain([this, notifications = std::move(notifications)] { present(notifications); });
}

void UserNotificationCenter::collectDue()
{
    if (_delivery == Delivery::StandBy) {
        checkStandingBy();
        return;
    }
    if (_handedOver) {
        return;
    }
    std::vector<UserNotification> due = _lists.scheduled.takeDue(Clock::now());
    for (const UserNotification& notification : due) {
        // Removing them from the list does not tell the file; the noted removals do that in the
        // save below.
        noteChange(notification.identifier(), std::nullopt);
    }
    if (!due.empty()) {
        // Saved before delivery, so that a crash afterwards never delivers twice.
        save();
        rearm();
        deliverOnQueue(std::move(due));
    } else {
        // Needed even when nothing was due: the timer is single-shot, and it may have woken early
        // because its wait is capped.
        rearm();
    }
}

void UserNotificationCenter::checkStandingBy()
{
    const bool delivering = _file && _lock->tryAcquire();
    std::vector<UserNotification> due;
    if (delivering) {
        const std::optional<std::int64_t> generation = _file->generation();
        // An unchanged generation means the list in memory still matches the file, so the read is
        // skipped; an unknown one forces a read.
        if (!generation || generation != _readGeneration) {
            _lists.scheduled.assign(_file->read());
        }
        if (!_clearedDelivered) {
            // What an earlier stand-by process delivered can no longer be
            // answered: its notifications went with its connection.
            _clearedDelivered = _file->clearDelivered();
        }
        due = _lists.scheduled.takeDue(Clock::now());
        // Recorded before it is shown, so that the owner never shows it again.
        if (!due.empty() && !_file->deliver(due)) {
            due.clear();
            // takeDue() has already removed them from the list while the file still has them.
            // Without a known generation the next check reads the file again and finds them.
            _readGeneration.reset();
        } else {
            // Read after deliver(), which itself raises the generation; otherwise the next check
            // would take this process's own save for news.
            _readGeneration = _file->generation();
        }
        // The file is closed while the lock is still held, so this process no longer has it open
        // when another takes its turn.
        _file->close();
        _lock->release();
    }
    rearm();
    if (!due.empty()) {
        deliverOnQueue(std::move(due));
    }
    onMain([this, delivering, scheduled = _lists.scheduled.size()] {
        if (_standByObserver) {
            _standByObserver(delivering, scheduled);
        }
    });
}

void UserNotificationCenter::activateOnQueue(const QString& identifier, UserNotification::ActivationType type)
{
    const auto found =
        std::find_if(_lists.delivered.begin(), _lists.delivered.end(),
                     [&](const UserNotification& candidate) { return candidate.identifier() == identifier; });
    // A notification that was dismissed or removed in the meantime is no longer listed, and its
    // activation is dropped.
    if (found == _lists.delivered.end()) {
        return;
    }
    // The type is set on a copy; the one in the delivered list keeps its own. The delegate is
    // looked up only when the block runs, so it is the one set at that moment.
    UserNotification activated = *found;
    activated.setActivationType(type);
    onMain([this, activated] {
        if (const std::shared_ptr<UserNotificationCenterDelegate> current = delegate()) {
            current->didActivateNotification(*this, activated);
        }
    });
}

void UserNotificationCenter::dismissOnQueue(const QString& identifier)
{
    eraseIdentifier(_lists.delivered, identifier);
}

void UserNotificationCenter::onMain(std::function<void()> block)
{
    dispatch::mainAsync([alive = std::weak_ptr<bool>(_alive), block = std::move(block)] {
        // The centre is destroyed on the main thread only, so it cannot go
        // away while this runs.
        if (alive.lock()) {
            block();
        }
    });
}

// Without a delegate a notification is shown, and with one the delegate decides. Remote ones are
// never shown and the delegate is not asked, but didDeliverNotification() is called for them as
// well, as it is for those the delegate declined.
void UserNotificationCenter::present(const std::vector<UserNotification>& notifications)
{
    for (const UserNotification& notification : notifications) {
        const std::shared_ptr<UserNotificationCenterDelegate> current = delegate();
        const bool shouldPresent =
            !notification.isRemote() && (!current || current->shouldPresentNotification(*this, notification));
        if (shouldPresent && _backend) {
            _backend->show(notification);
        }
        if (current) {
            current->didDeliverNotification(*this, notification);
        }
    }
}

void UserNotificationCenter::armTimer(std::optional<std::int64_t> nextDueDate)
{
    if (!nextDueDate && _delivery == Delivery::StandBy) {
        // An owner may schedule at any time and stop running at any time.
        _timer->start(std::chrono::milliseconds(kRecheckIntervalMilliseconds));
        return;
    }
    if (!nextDueDate) {
        _timer->stop();
        return;
    }
    const std::int64_t now = Clock::now();
    std::int64_t wait = 0;
    // A date that has passed, or the smallest possible one that stands for no date, skips this
    // branch and leaves a wait of 0.
    if (*nextDueDate > now) {
        // Unsigned, so that dates at the ends of the range cannot overflow.
        const std::uint64_t untilDue = static_cast<std::uint64_t>(*nextDueDate) - static_cast<std::uint64_t>(now);
        // With 12000 ms to go the timer waits 5000, then 5000, then 2000, and each wake compares
        // the date with the wall clock afresh.
        wait = static_cast<std::int64_t>(std::min<std::uint64_t>(untilDue, kRecheckIntervalMilliseconds));
    }
    _timer->start(std::chrono::milliseconds(wait));
}

} // namespace platform::notifications
