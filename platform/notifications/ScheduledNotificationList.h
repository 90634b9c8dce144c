#pragma once

#include "platform/notifications/UserNotification.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::notifications {

// The scheduled notifications, in order of delivery date (those without one
// first, equal dates in the order scheduled), at most one per identifier,
// with indexes so that one change costs O(log n) whatever the list's length.
// Not synchronised: its owner calls it from one thread at a time.
class ScheduledNotificationList {
public:
    // Indexes the notifications by their value of the user-info key, for
    // removeWithUserInfoValue; replaces the index of any other key.
    void setIndexedUserInfoKey(const QString& key);

    // Adds the notification after those of the same date, in place of the
    // one with its identifier.
    void insert(UserNotification notification);
    // Whether there was one with the identifier to remove.
    bool remove(const QString& identifier);
    // Removes every notification whose user-info value of the key is the
    // value, and returns their identifiers in list order: O(k log n) for the
    // indexed key, a pass over the whole list for any other.
    std::vector<QString> removeWithUserInfoValue(const QString& key, const QString& value);
    // Replaces the whole list, as if each were inserted in turn: of several
    // with one identifier the last is kept, in the place of the last.
    void assign(std::vector<UserNotification> notifications);
    // Removes and returns, in order, those due by the time (milliseconds
    // since the Unix epoch).
    std::vector<UserNotification> takeDue(std::int64_t now);

    // The due date of the first, a date without one counting as the
    // earliest possible; nothing when the list is empty.
    std::optional<std::int64_t> firstDueDate() const;
    std::vector<UserNotification> notifications() const;
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }

private:
    struct Position {
        std::int64_t dueDate = 0;
        std::uint64_t sequence = 0;
        auto operator<=>(const Position&) const = default;
    };
    using Entries = std::map<Position, UserNotification>;

    Entries::iterator erase(Entries::iterator entry);
    std::optional<QString> indexedValue(const UserNotification& notification) const;

    Entries _entries;
    std::map<QString, Position> _positionByIdentifier;
    std::optional<QString> _indexedKey;
    std::map<QString, std::set<Position>> _positionsByIndexedValue;
    std::uint64_t _nextSequence = 0;
};

} // namespace platform::notifications
