/*
 * Builds the snooze choices of a card as menu actions and turns the chosen one into a delegate
 * call. The constructor stores a tag in each action; when one is triggered, its tag leads either
 * to a request for the custom picker or to a date worked out from the clock at that moment. The
 * reminder is locked again on every choice, so a menu left open neither keeps it alive nor uses a
 * stale time.
 */
#include "cards/KTSnoozeMenu.h"

#include "cards/KTSnoozeMenuDelegate.h"

#include "model/KTReminderObject.h"
#include "service/KTDateHelper.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/calendar/Calendar.h"
#include "platform/strings/Localized.h"

namespace {

constexpr int kMinimumWidth = 180;
constexpr int kSnoozeMinutes = 15;
constexpr int kSnoozeHours = 1;

int eveningCalendarHour()
{
    return KTDateHelper::calendarHour(KTSettingsObject::sharedSettings().eveningHour());
}

// Steps from now through the calendar; a step the calendar cannot make comes back empty and
// travels on to the delegate as no date.
std::optional<KTDate> adding(platform::CalendarUnit unit, int value)
{
    const std::optional<std::int64_t> date =
        platform::Calendar::current().dateByAddingUnit(unit, value, KTDate::now().milliseconds());
    return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
}

} // namespace

KTSnoozeMenu::KTSnoozeMenu(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem,
                           KTReminderManager& manager, QWidget* parent)
    : QMenu(parent)
    , _reminder(reminder)
    , _stackView(stackItem)
    , _manager(manager)
{
    setTitle(platform::Localized(QStringLiteral("Snooze_Card_Title")));
    setMinimumWidth(kMinimumWidth);

    _addItem("Snooze_15_minutes", TagFifteenMinutes);
    _addItem("Snooze_1_hour", TagOneHour);
    const std::optional<int> hour =
        platform::Calendar::current().component(platform::CalendarUnit::Hour, KTDate::now().milliseconds());
    // Compared with the stored hour, 1 to 24, so that an evening at 24 (the
    // coming midnight) offers the entry all day.
    if (hour && static_cast<std::uint64_t>(*hour) < KTSettingsObject::sharedSettings().eveningHour()) {
        // With the evening hour at 18, the entry is there at 17:59 (17 < 18) and missing from
        // 18:00 on; a calendar that yields no hour leaves it out too.
        _addItem("Snooze_Until_Tonight", TagTonight);
    }
    _addItem("Snooze_1_day", TagOneDay);
    _addItem("Date_Weekend_Preset", TagWeekend);
    addSeparator();
    _addItem("Snooze_Select_Date", TagSelectDate);
}

KTSnoozeMenu::KTSnoozeMenu(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem)
    : KTSnoozeMenu(reminder, stackItem, KTReminderManager::sharedInstance())
{
}

void KTSnoozeMenu::_addItem(const char* titleKey, Tag tag)
{
    QAction* item = addAction(platform::Localized(QString::fromLatin1(titleKey)));
    item->setData(static_cast<int>(tag));
    connect(item, &QAction::triggered, this, [this, item] { onSelectMenuItem(item); });
}

KTSnoozeMenuDelegate* KTSnoozeMenu::ktDelegate() const
{
    // The raw pointer cannot tell that its target has gone; the QPointer beside it becomes null
    // then and decides whether the raw one may be used.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTSnoozeMenu::setKtDelegate(KTSnoozeMenuDelegate* delegate)
{
    _ktDelegate = delegate;
    // A delegate that is no QObject casts to null here, so ktDelegate() would return null and
    // choices would do nothing.
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTSnoozeMenu::onSelectMenuItem(QAction* item)
{
    KTSnoozeMenuDelegate* delegate = ktDelegate();
    if (!item || !delegate) {
        return;
    }
    const auto tag = static_cast<Tag>(item->data().toInt());
    // Handled before any date is worked out, since this entry has none of its own.
    if (tag == TagSelectDate) {
        delegate->didRequestCustomSnoozePickerWithStackItem(_stackView);
        return;
    }
    delegate->shouldSnoozeWithReminder(_reminder.lock(), _stackView, _dateForTag(tag));
}

std::optional<KTDate> KTSnoozeMenu::_dateForTag(Tag tag) const
{
    switch (tag) {
    case TagFifteenMinutes:
        return adding(platform::CalendarUnit::Minute, kSnoozeMinutes);
    case TagOneHour:
        return adding(platform::CalendarUnit::Hour, kSnoozeHours);
    case TagTonight: {
        const std::optional<std::int64_t> date = platform::Calendar::current().dateBySettingUnit(
            platform::CalendarUnit::Hour, eveningCalendarHour(), KTDate::now().milliseconds());
        return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
    }
    case TagOneDay: {
        const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
        // A reminder that has gone away counts as one without a due date, so the manager is still
        // asked for a next day.
        return _manager.advanceToNextDayWithDueDate(reminder ? reminder->onGetDueDate() : std::nullopt);
    }
    case TagWeekend:
        return KTDateHelper::thisWeekendWithUserSetMorningHour();
    // onSelectMenuItem() has already dealt with this tag; listing it keeps the switch complete,
    // and it ends in the empty date below.
    case TagSelectDate:
        break;
    }
    return std::nullopt;
}
