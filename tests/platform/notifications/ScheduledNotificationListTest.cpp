/*
 * Runs ScheduledNotificationList and a plain sorted vector through the same random sequence of
 * changes and demands that they agree after every step. Contents, size and first due date are
 * compared each time, and so are the results of the calls that return something. Changing the
 * indexed key is done on the list alone, because it must not alter any answer. The generator is
 * shared by the choice of step and by the notifications, so one draw more or less changes
 * everything that follows.
 */
#include "platform/notifications/ScheduledNotificationList.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

namespace {

using platform::notifications::ScheduledNotificationList;
using platform::notifications::UserNotification;

const QString kGroupKey = QStringLiteral("GROUP");
const QString kOtherKey = QStringLiteral("OTHER");

std::int64_t dueDateOf(const UserNotification& notification)
{
    // A notification without a date counts as the earliest possible one: it sorts before every
    // dated one and is due at any time.
    return notification.deliveryDate().value_or(std::numeric_limits<std::int64_t>::min());
}

// The list as plainly as it can be said: a vector kept in date order, each
// change a search through all of it.
class PlainList {
public:
    void insert(const UserNotification& notification)
    {
        remove(notification.identifier());
        // The old entry is removed first, since erasing afterwards would invalidate this position.
        // The search goes past equal dates, so 2000 put into 1000, 2000, 3000 lands at index 2,
        // and a replaced notification loses its old place among its ties.
        const auto position = std::upper_bound(
            _list.begin(), _list.end(), dueDateOf(notification),
            [](std::int64_t date, const UserNotification& candidate) { return date < dueDateOf(candidate); });
        _list.insert(position, notification);
    }
    void remove(const QString& identifier)
    {
        std::erase_if(_list, [&](const UserNotification& candidate) { return candidate.identifier() == identifier; });
    }
    std::vector<QString> removeWithUserInfoValue(const QString& key, const QString& value)
    {
        std::vector<QString> removed;
        // Identifiers are gathered in list order, and the test compares them in that order too.
        std::erase_if(_list, [&](const UserNotification& candidate) {
            const bool match = candidate.userInfoValue(key) == value;
            if (match) {
                removed.push_back(candidate.identifier());
            }
            return match;
        });
        return removed;
    }
    std::vector<UserNotification> takeDue(std::int64_t now)
    {
        // The list is sorted, so the first later date ends the due part. A date equal to now is
        // due: with now at 2000, the dates 1000 and 2000 go and 3000 stays.
        const auto firstLater = std::find_if(
            _list.begin(), _list.end(), [&](const UserNotification& candidate) { return dueDateOf(candidate) > now; });
        // Copied before the erase, which would leave the range pointing at removed elements.
        std::vector<UserNotification> due(_list.begin(), firstLater);
        _list.erase(_list.begin(), firstLater);
        return due;
    }
    // The last of one identifier wins, in the place of the last.
    void assign(const std::vector<UserNotification>& notifications)
    {
        std::set<QString> seen;
        _list.clear();
        // Going backwards meets the last of each identifier first, and inserting at the front
        // restores the given order. From x, y, x the second x is kept, y goes before it and the
        // first x is skipped, which leaves y, x.
        for (auto notification = notifications.rbegin(); notification != notifications.rend(); ++notification) {
            if (seen.insert(notification->identifier()).second) {
                _list.insert(_list.begin(), *notification);
            }
        }
        // Stable, so that equal dates stay in the order given, as they do with insert.
        std::stable_sort(_list.begin(), _list.end(), [](const UserNotification& a, const UserNotification& b) {
            return dueDateOf(a) < dueDateOf(b);
        });
    }
    const std::vector<UserNotification>& notifications() const { return _list; }

private:
    std::vector<UserNotification> _list;
};

// Many identifiers, dates and groups collide, so replacing, ties and groups
// that shrink, empty and form again all occur.
UserNotification randomNotification(std::mt19937& random)
{
    constexpr int kIdentifiers = 40;
    constexpr int kDates = 12;
    constexpr int kGroups = 5;
    UserNotification notification;
    notification.setIdentifier(QString::number(std::uniform_int_distribution(0, kIdentifiers - 1)(random)));
    // The upper bound is included: 0 to 11 become dates from 0 to 11000, and 12 stands for no
    // date.
    const int date = std::uniform_int_distribution(0, kDates)(random);
    notification.setDeliveryDate(date == kDates ? std::nullopt : std::optional<std::int64_t>(date * 1000));
    UserNotification::UserInfo userInfo;
    // About one notification in four belongs to no group under this key.
    if (random() % 4 != 0) {
        userInfo.emplace(kGroupKey, QString::number(std::uniform_int_distribution(0, kGroups - 1)(random)));
    }
    if (random() % 2 == 0) {
        userInfo.emplace(kOtherKey, QString::number(std::uniform_int_distribution(0, kGroups - 1)(random)));
    }
    notification.setUserInfo(std::move(userInfo));
    // A fresh title makes a replacement differ from its predecessor even when identifier and date
    // are the same.
    notification.setTitle(QString::number(random()));
    return notification;
}

TEST(ScheduledNotificationList, AgreesWithAPlainSortedListThroughEveryKindOfChange)
{
    constexpr int kSteps = 4000;
    std::mt19937 random(20240514);
    ScheduledNotificationList list;
    PlainList plain;
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        // Out of a hundred, 55 insert, 15 remove by identifier, 15 remove a group, 7 take what is
        // due, 5 change the index and 3 replace everything.
        const auto choice = random() % 100;
        if (choice < 55) {
            const UserNotification notification = randomNotification(random);
            list.insert(notification);
            plain.insert(notification);
        } else if (choice < 70) {
            // The identifier may well be absent, so removing nothing is covered too.
            const QString identifier = randomNotification(random).identifier();
            list.remove(identifier);
            plain.remove(identifier);
        } else if (choice < 85) {
            const QString& key = random() % 3 == 0 ? kOtherKey : kGroupKey;
            // Groups run from 0 to 4, so the value 5 matches nothing.
            const QString value = QString::number(random() % 6);
            ASSERT_EQ(list.removeWithUserInfoValue(key, value), plain.removeWithUserInfoValue(key, value));
        } else if (choice < 92) {
            // At most 7000, so dates from 8000 up are never taken as due here.
            const std::int64_t now = static_cast<std::int64_t>(random() % 8) * 1000;
            ASSERT_EQ(list.takeDue(now), plain.takeDue(now));
        } else if (choice < 97) {
            // PlainList has no counterpart: the index may change how a group is found, never which
            // notifications are found.
            list.setIndexedUserInfoKey(random() % 2 == 0 ? kGroupKey : kOtherKey);
        } else {
            std::vector<UserNotification> replacement;
            for (std::size_t i = 0; i < random() % 30; ++i) {
                replacement.push_back(randomNotification(random));
            }
            list.assign(replacement);
            plain.assign(replacement);
        }
        ASSERT_EQ(list.notifications(), plain.notifications());
        ASSERT_EQ(list.size(), plain.notifications().size());
        // An empty list has no first date, while a list headed by an undated notification reports
        // the minimum value.
        ASSERT_EQ(list.firstDueDate(), plain.notifications().empty()
                                           ? std::nullopt
                                           : std::optional(dueDateOf(plain.notifications().front())));
    }
}

} // namespace
