#pragma once

#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

class KTDate;
class KTReminderManager;
class KTReminderObject;
class KTSnoozeMenuDelegate;

// The snooze choices of a card's context menu. Which entries exist is fixed
// when the menu is made: "Snooze_Until_Tonight" only while the hour is before
// the evening hour. The date of a choice is worked out when it is chosen.
// Holds the reminder, the card and the delegate weakly; main thread only.
class KTSnoozeMenu : public QMenu {
    Q_OBJECT

public:
    // The choice an entry stands for, kept as its action's data.
    enum Tag : int {
        TagFifteenMinutes = 0,
        TagOneHour = 1,
        TagTonight = 2,
        TagOneDay = 3,
        TagWeekend = 4,
        TagSelectDate = 5,
    };

    // stackItem is the card whose snooze button was clicked; the manager
    // works out the next-day choice.
    KTSnoozeMenu(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem, KTReminderManager& manager,
                 QWidget* parent = nullptr);
    KTSnoozeMenu(const std::shared_ptr<KTReminderObject>& reminder, QWidget* stackItem);

    // Not owned; set before the menu is shown. The delegate must also be a
    // QObject: it is dropped when that goes.
    KTSnoozeMenuDelegate* ktDelegate() const;
    void setKtDelegate(KTSnoozeMenuDelegate* delegate);

    // The action of every entry: asks for the custom picker, or reports the
    // entry's date from the moment of the choice.
    void onSelectMenuItem(QAction* item);

private:
    // The date a fixed choice stands for, from now.
    std::optional<KTDate> _dateForTag(Tag tag) const;
    void _addItem(const char* titleKey, Tag tag);

    std::weak_ptr<KTReminderObject> _reminder;
    QPointer<QWidget> _stackView;
    KTSnoozeMenuDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
    KTReminderManager& _manager;
};
