#pragma once

#include "toolkit/KTBasePopoverViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTStepper.h"
#include "toolkit/KTTextField.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class KTReminderObject;
class KTRepeatPopoverViewControllerDelegate;

// The custom repeat popover of the editor: every N days, weeks, months or
// years, the weekdays of a weekly repeat (Monday first, Sunday last) and the
// next date the reminder then comes due. Every change is written into the
// reminder and reported to the delegate at once. It asks its host for 240
// points of height. Main thread only.
class KTRepeatPopoverViewController : public KTBasePopoverViewController {
    Q_OBJECT

public:
    static constexpr double kHeight = 240;

    // Holds the reminder weakly: the editor owns it.
    explicit KTRepeatPopoverViewController(const std::shared_ptr<KTReminderObject>& reminder);
    ~KTRepeatPopoverViewController() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTRepeatPopoverViewControllerDelegate* delegate() const;
    void setDelegate(KTRepeatPopoverViewControllerDelegate* delegate);

    // The base's build, then the first update from the reminder, the only
    // one that turns no repeat or the custom marker into a real repeat.
    void viewDidLoad() override;
    void addViews() override;
    void addConstraints() override;
    // Sent by the host once the popover is shown: asks for the height.
    void viewDidAppear();

    // The user's changes: the stepper (arrows or typed count) and the unit pop-up.
    void onRepeatOptionsChange();
    // A weekday check box was clicked; its tag is its weekday (1 = Sunday).
    void onChangeDays(KTButton& sender);

    // What a reminder's repeat becomes when the popover opens on it: no
    // repeat becomes daily, the custom marker daily every interval (2 when
    // it had none). The editor resolves the marker the same way when saving.
    static void resolveTransientRepeat(KTReminderObject& reminder);
    // Unit row 1 to 3 gives type row + 1, any other row daily; and back.
    static std::uint64_t _customRepeatTypeForSelectedRow(int row);
    static int _rowForCustomRepeatOption(std::uint64_t type);
    // Ascending, Sunday (1) last.
    static void _sortDayOrdinals(std::vector<std::int64_t>& ordinals);

    KTStepper* intervalStepper() const { return _intervalStepper; }
    QComboBox* customIntervalSelector() const { return _customIntervalSelector; }
    // Monday first, Sunday last.
    const std::vector<QPointer<KTButton>>& dayButtons() const { return _dayButtons; }
    const std::vector<std::int64_t>& selectedDayOrdinals() const { return _selectedDayOrdinals; }
    KTTextField* nextAlertDate() const { return _nextAlertDate; }

private:
    void _updateViewsForReminder();
    void _updateLabels();
    void _resetDays();

    std::weak_ptr<KTReminderObject> _reminder;
    KTRepeatPopoverViewControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QStringList _daySymbols;
    std::vector<std::int64_t> _selectedDayOrdinals;
    bool _isInitialShowing = false;
    QPointer<KTTextField> _everyLabel;
    QPointer<KTStepper> _intervalStepper;
    QPointer<QComboBox> _customIntervalSelector;
    QPointer<KTTextField> _repeatOnLabel;
    std::vector<QPointer<KTButton>> _dayButtons;
    QPointer<KTTextField> _nextAlertLabel;
    QPointer<KTTextField> _nextAlertDate;
};
