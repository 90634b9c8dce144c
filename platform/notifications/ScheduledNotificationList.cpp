/*
 * Keeps one sorted map from position, a due date with a sequence number, to notification, and two
 * indexes that lead back to positions: one by identifier and, once a key is set, one by the value
 * of that user-info key. An insertion fills them together and a removal must clear them together,
 * since a position left in an index would lead to an entry that is gone. Due notifications are
 * taken from the front of the map, so finding the next one needs no search.
 */
#include "platform/notifications/ScheduledNotificationList.h"

#include <limits>

namespace platform::notifications {

namespace {

// Notifications without a date are due at once and so sort first.
constexpr std::int64_t kUndatedDueDate = std::numeric_limits<std::int64_t>::min();

std::int64_t dueDateOf(const UserNotification& notification)
{
    return notification.deliveryDate().value_or(kUndatedDueDate);
}

} // namespace

void ScheduledNotificationList::setIndexedUserInfoKey(const QString& key)
{
    _indexedKey = key;
    // The index is built again from the entries already held; after that insert() and erase() keep
    // it current.
    _positionsByIndexedValue.clear();
    for (const auto& [position, notification] : _entries) {
        if (const std::optional<QString> value = indexedValue(notification)) {
            _positionsByIndexedValue[*value].insert(position);
        }
    }
}

void ScheduledNotificationList::insert(UserNotification notification)
{
    // The old entry goes first, with its index entries: emplace() would leave a known identifier
    // pointing at the old position.
    remove(notification.identifier());
    // The sequence number makes every position unique: two notifications due at 1000 become (1000,
    // 4) and (1000, 7), in the order inserted.
    const Position position{dueDateOf(notification), _nextSequence++};
    if (const std::optional<QString> value = indexedValue(notification)) {
        _positionsByIndexedValue[*value].insert(position);
    }
    _positionByIdentifier.emplace(notification.identifier(), position);
    // Moved from last, because the steps above still read the identifier and the indexed value.
    _entries.emplace(position, std::move(notification));
}

bool ScheduledNotificationList::remove(const QString& identifier)
{
    const auto found = _positionByIdentifier.find(identifier);
    if (found == _positionByIdentifier.end()) {
        return false;
    }
    erase(_entries.find(found->second));
    return true;
}

std::vector<QString> ScheduledNotificationList::removeWithUserInfoValue(const QString& key, const QString& value)
{
    std::vector<QString> removed;
    if (_indexedKey != key) {
        for (auto entry = _entries.begin(); entry != _entries.end();) {
            // A notification without the key gives an empty optional, which equals no value, so it
            // stays.
            if (entry->second.userInfoValue(key) == value) {
                removed.push_back(entry->second.identifier());
                entry = erase(entry);
            } else {
                ++entry;
            }
        }
        return removed;
    }
    const auto group = _positionsByIndexedValue.find(value);
    if (group == _positionsByIndexedValue.end()) {
        return removed;
    }
    // The group is taken out whole, so the loop need not update it entry by entry as erase()
    // would. The set is sorted by position, which gives the identifiers in list order.
    const std::set<Position> positions = std::move(group->second);
    _positionsByIndexedValue.erase(group);
    removed.reserve(positions.size());
    for (const Position& position : positions) {
        const auto entry = _entries.find(position);
        removed.push_back(entry->second.identifier());
        _positionByIdentifier.erase(entry->second.identifier());
        _entries.erase(entry);
    }
    return removed;
}

void ScheduledNotificationList::assign(std::vector<UserNotification> notifications)
{
    _entries.clear();
    _positionByIdentifier.clear();
    _positionsByIndexedValue.clear();
    for (UserNotification& notification : notifications) {
        insert(std::move(notification));
    }
}

std::vector<UserNotification> ScheduledNotificationList::takeDue(std::int64_t now)
{
    std::vector<UserNotification> due;
    // A date equal to now is due: at 5000, entries dated 3000 and 5000 are taken and one dated
    // 5001 stays.
    while (!_entries.empty() && _entries.begin()->first.dueDate <= now) {
        due.push_back(_entries.begin()->second);
        erase(_entries.begin());
    }
    return due;
}

std::optional<std::int64_t> ScheduledNotificationList::firstDueDate() const
{
    if (_entries.empty()) {
        return std::nullopt;
    }
    return _entries.begin()->first.dueDate;
}

std::vector<UserNotification> ScheduledNotificationList::notifications() const
{
    std::vector<UserNotification> list;
    list.reserve(_entries.size());
    for (const auto& [position, notification] : _entries) {
        list.push_back(notification);
    }
    return list;
}

ScheduledNotificationList::Entries::iterator ScheduledNotificationList::erase(Entries::iterator entry)
{
    if (const std::optional<QString> value = indexedValue(entry->second)) {
        // The group must exist, since insert() and setIndexedUserInfoKey() add every entry that
        // has a value. It is dropped once empty, so the index holds no values without entries.
        const auto group = _positionsByIndexedValue.find(*value);
        group->second.erase(entry->first);
        if (group->second.empty()) {
            _positionsByIndexedValue.erase(group);
        }
    }
    _positionByIdentifier.erase(entry->second.identifier());
    return _entries.erase(entry);
}

std::optional<QString> ScheduledNotificationList::indexedValue(const UserNotification& notification) const
{
    if (!_indexedKey) {
        return std::nullopt;
    }
    return notification.userInfoValue(*_indexedKey);
}

} // namespace platform::notifications
