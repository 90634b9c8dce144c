#pragma once

#include "toolkit/KTBasePopoverViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTStepper.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QComboBox>
#include <QPointer>

#include <cstdint>
#include <memory>

class KTReminderObject;
class KTDatePopoverViewControllerDelegate;

// The date settings popover of the editor: the early alert (at the due
// time, 10 or 30 minutes, an hour or a day before, or a custom count of
// minutes, hours, days or weeks before) and the notifications and nagging
// check boxes. The early alert is written into the reminder at once; the
// check boxes are only reported. Nagging is possible only with
// notifications: the nagging check box is enabled exactly while the
// notifications one is on, and turning notifications off turns nagging off
// with it. The popover asks its host for 180 points of height, 214 with the
// custom row. Main thread only.
class KTDatePopoverViewController : public KTBasePopoverViewController {
    Q_OBJECT

public:
    static constexpr double kHeight = 180;
    static constexpr double kCustomHeight = 214;
    static constexpr int kCustomRow = 5;

    // Holds the reminder weakly: the editor owns it.
    explicit KTDatePopoverViewController(const std::shared_ptr<KTReminderObject>& reminder);
    ~KTDatePopoverViewController() override;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTDatePopoverViewControllerDelegate* delegate() const;
    void setDelegate(KTDatePopoverViewControllerDelegate* delegate);

    // The base's build, then the reminder's settings (which asks for the height).
    void viewDidLoad() override;
    void addViews() override;
    void addConstraints() override;
    void configureAccessibilityValues() override;
    // Sent by the host once the popover is shown: asks again for the height of the row shown.
    void viewDidAppear();

    // The user's changes: the alert or unit pop-up, the stepper or its typed count.
    void onRepeatOptionsChange();
    void didChangeAlertSetting();
    void didChangeNagSetting();

    // The alert row of a reminder's early alert.
    static int _rowForEarlyReminderType(std::uint64_t type, std::uint64_t interval);
    // The unit row of an early-alert type, and back.
    static int _selectedIndexForEarlyReminderType(std::uint64_t type);
    static std::uint64_t _earlyReminderTypeForSelectedIndex(int row);

    QComboBox* alertSelector() const { return _alertSelector; }
    QComboBox* customAlertSelector() const { return _customAlertSelector; }
    KTStepper* intervalStepper() const { return _intervalStepper; }
    KTView* customContainer() const { return _customContainer; }
    KTButton* notificationToggle() const { return _notificationToggle; }
    KTButton* nagToggle() const { return _nagToggle; }
    KTTextField* customAlertLabel() const { return _customAlertLabel; }

private:
    void _configureForReminder();
    void _configureFieldsForAlert();
    void _updateReminderForSelectedIndex();
    void _setUnitTitles(bool plural);

    std::weak_ptr<KTReminderObject> _reminder;
    KTDatePopoverViewControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    QPointer<KTTextField> _customAlertLabel;
    QPointer<QComboBox> _alertSelector;
    QPointer<KTView> _customContainer;
    QPointer<KTStepper> _intervalStepper;
    QPointer<QComboBox> _customAlertSelector;
    QPointer<KTView> _rule1;
    QPointer<KTButton> _notificationToggle;
    QPointer<KTButton> _nagToggle;
};
