/*
 * Lets the user choose how far ahead of a reminder the early alert comes, and switch its
 * notifications and nagging on or off. Loading copies the reminder into the controls. A choice of
 * row, count or unit is then written straight into the reminder, reported to the delegate and read
 * back into the controls, which also sets the popover's height. The two switches take another
 * path: their handlers write nothing to the reminder and just report the new state to the
 * delegate. The reminder is held weakly, so the methods that use it lock it first and do nothing
 * once it is gone.
 */
#include "editor/KTDatePopoverViewController.h"

#include "editor/KTDatePopoverViewControllerDelegate.h"
#include "editor/KTPopoverHeading.h"
#include "model/KTReminderObject.h"
#include "model/KTReminderTypes.h"
#include "platform/strings/Localized.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/view/Anchor.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "toolkit/KTFont.h"

#include <QLineEdit>
#include <QStringList>

#include <array>

namespace {

using platform::Localized;
using platform::ui::Attribute;
using platform::ui::View;

constexpr double kLabelTop = 20;
constexpr double kSelectorTop = 10;
// The container has this height while the custom row is selected and the collapsed height
// otherwise. The popover's own height is switched separately, between kCustomHeight and kHeight,
// so a change here usually needs one there.
constexpr double kCustomContainerHeight = 34;
constexpr double kCollapsedContainerHeight = 1;
constexpr double kStepperTop = 10;
constexpr double kUnitSelectorSpacing = 12;
constexpr double kRuleTop = 20;
constexpr double kRuleAlpha = 0.1;
constexpr double kNotificationToggleTop = 20;
constexpr double kNagToggleTop = 15;
constexpr double kControlFontSize = 13;
constexpr std::int64_t kMinimumCount = 1;
constexpr std::int64_t kMaximumCount = 999;

// One preset of the alert selector: the localization key of its title, and the type and interval
// written together into the reminder when it is chosen.
struct AlertRow {
    const char* key;
    std::uint64_t type;
    std::uint64_t interval;
};

// Rows 0 to 4; row 5 is the custom row.
constexpr std::array<AlertRow, 5> kPresetRows{{
    {"UpAhead_Default", KTEarlyReminderTypeNone, 0},
    {"UpAhead_10_Mins", KTEarlyReminderTypeMinutes, 10},
    {"UpAhead_30_Mins", KTEarlyReminderTypeMinutes, 30},
    {"UpAhead_1_Hour", KTEarlyReminderTypeHours, 1},
    {"UpAhead_1_Day", KTEarlyReminderTypeDays, 1},
}};
// Added after the five presets, which is what puts it at index 5.
const char* const kCustomRowKey = "Action_Custom";

// Singular and plural titles of the units. The order is fixed: the index in this table is what
// _selectedIndexForEarlyReminderType and _earlyReminderTypeForSelectedIndex convert to and from a
// type.
constexpr std::array<std::pair<const char*, const char*>, 4> kUnitKeys{{
    {"Minutes_Singular_Before", "Minutes_Plural_Before"},
    {"Hours_Singular_Before", "Hours_Plural_Before"},
    {"Days_Singular_Before", "Days_Plural_Before"},
    {"Weeks_Singular_Before", "Weeks_Plural_Before"},
}};

// Each word's first letter upper case.
QString capitalized(const QString& text)
{
    QString result = text;
    bool wordStart = true;
    // Words are split at white space alone. A digit counts as a word's first character, so "10
    // minutes before" becomes "10 Minutes Before", and a hyphenated word changes at its start
    // only.
    for (QChar& character : result) {
        if (character.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

KTDatePopoverViewController::KTDatePopoverViewController(const std::shared_ptr<KTReminderObject>& reminder)
    : _reminder(reminder)
{
}

KTDatePopoverViewController::~KTDatePopoverViewController() = default;

KTDatePopoverViewControllerDelegate* KTDatePopoverViewController::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

// Keeps the delegate twice, as its own interface and as a QObject. A delegate that is not also a
// QObject leaves the second one null, and delegate() then returns null and no change is reported.
void KTDatePopoverViewController::setDelegate(KTDatePopoverViewControllerDelegate* delegate)
{
    _delegate = delegate;
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTDatePopoverViewController::viewDidLoad()
{
    KTBasePopoverViewController::viewDidLoad();
    // Comes after the base class's loading because it uses the controls built in addViews, and the
    // height constraint made in addConstraints, without checking them.
    _configureForReminder();
}

void KTDatePopoverViewController::addViews()
{
    KTBasePopoverViewController::addViews();
    View& content = View::of(*contentView());

    _customAlertLabel = new KTPopoverHeading(QStringLiteral("UpAhead_Label"), Qt::AlignLeft);
    content.addSubview(*_customAlertLabel);

    _alertSelector = new QComboBox;
    _alertSelector->setFont(platform::ui::Font::systemFontOfSize(kControlFontSize));
    for (const AlertRow& row : kPresetRows) {
        _alertSelector->addItem(capitalized(Localized(QString::fromLatin1(row.key))));
    }
    _alertSelector->addItem(capitalized(Localized(QString::fromLatin1(kCustomRowKey))));
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so filling the
    // controls from the reminder does not write back into it.
    connect(_alertSelector, &QComboBox::activated, this, &KTDatePopoverViewController::onRepeatOptionsChange);
    content.addSubview(View::of(*_alertSelector));

    _customContainer = new KTView;
    content.addSubview(*_customContainer);

    _intervalStepper = new KTStepper;
    _intervalStepper->setRange(kMinimumCount, kMaximumCount);
    _intervalStepper->setIntegerValue(kMinimumCount);
    _intervalStepper->countField()->setFont(platform::ui::Font::systemFontOfSize(kControlFontSize));
    connect(_intervalStepper, &KTStepper::valueChanged, this, &KTDatePopoverViewController::onRepeatOptionsChange);
    _customContainer->addSubview(*_intervalStepper);

    _customAlertSelector = new QComboBox;
    _customAlertSelector->setFont(platform::ui::Font::systemFontOfSize(kControlFontSize));
    // Fills the still empty selector; _configureFieldsForAlert later swaps in the plural titles if
    // the interval calls for them.
    _setUnitTitles(false);
    connect(_customAlertSelector, &QComboBox::activated, this,
            &KTDatePopoverViewController::onRepeatOptionsChange);
    _customContainer->addSubview(View::of(*_customAlertSelector));

    _rule1 = new KTView;
    _rule1->setBackgroundColor(QColor::fromRgbF(0, 0, 0, static_cast<float>(kRuleAlpha)));
    content.addSubview(*_rule1);

    _notificationToggle = new KTButton;
    _notificationToggle->setButtonType(KTButtonType::Switch);
    _notificationToggle->setTitle(Localized(QStringLiteral("Should_Fire_Notifications_Label")));
    connect(_notificationToggle, &QPushButton::clicked, this, &KTDatePopoverViewController::didChangeAlertSetting);
    content.addSubview(*_notificationToggle);

    _nagToggle = new KTButton;
    _nagToggle->setButtonType(KTButtonType::Switch);
    _nagToggle->setTitle(Localized(QStringLiteral("Should_Nag_Notifications_Label")));
    _nagToggle->setToolTip(Localized(QStringLiteral("Should_Nag_Notifications_Description")));
    connect(_nagToggle, &QPushButton::clicked, this, &KTDatePopoverViewController::didChangeNagSetting);
    content.addSubview(*_nagToggle);

    // The chain starts at the count field. The link leading out of the alert selector depends on
    // the selected row and is set in _configureForReminder.
    QWidget::setTabOrder(_intervalStepper->countField(), _customAlertSelector);
    QWidget::setTabOrder(_customAlertSelector, _notificationToggle);
    QWidget::setTabOrder(_notificationToggle, _nagToggle);
}

// Stacks the controls from top to bottom, each hung from the one above. What lies below the custom
// container follows its bottom edge, so changing that one height moves the rule and both switches.
void KTDatePopoverViewController::addConstraints()
{
    KTBasePopoverViewController::addConstraints();
    View& root = View::of(*view());
    View& content = View::of(*contentView());
    View& label = *_customAlertLabel;
    View& selector = View::of(*_alertSelector);
    KTView& container = *_customContainer;
    KTStepper& stepper = *_intervalStepper;
    View& unit = View::of(*_customAlertSelector);
    KTView& rule = *_rule1;

    label.pin(Attribute::Top, root, kLabelTop);
    label.pin(Attribute::Width, content);
    (label.leftAnchor() == rule.leftAnchor())->setActive(true);

    (selector.topAnchor() == label.bottomAnchor() + kSelectorTop)->setActive(true);
    selector.pin(Attribute::Left, label);

    (container.topAnchor() == selector.bottomAnchor())->setActive(true);
    container.pin(Attribute::Width, content);
    container.pin(Attribute::Left, content);
    // Stored on the container as well as activated, because _configureFieldsForAlert changes its
    // constant to open or collapse the custom row.
    container.setHeightConstraint(container.pinHeight(kCollapsedContainerHeight));

    stepper.pin(Attribute::Top, container, kStepperTop);
    stepper.pin(Attribute::Left, container);
    (unit.leadingAnchor() == stepper.trailingAnchor() + kUnitSelectorSpacing)->setActive(true);
    unit.pin(Attribute::CenterY, stepper);

    rule.pinHeight(1);
    rule.pin(Attribute::Width, label);
    rule.pin(Attribute::CenterX, content);
    (rule.topAnchor() == container.bottomAnchor() + kRuleTop)->setActive(true);

    (_notificationToggle->topAnchor() == rule.bottomAnchor() + kNotificationToggleTop)->setActive(true);
    _notificationToggle->pin(Attribute::Left, label);
    (_nagToggle->topAnchor() == _notificationToggle->bottomAnchor() + kNagToggleTop)->setActive(true);
    _nagToggle->pin(Attribute::Left, label);
}

void KTDatePopoverViewController::configureAccessibilityValues()
{
    // Without this check a call made before addViews has created the switch would dereference
    // null.
    if (!_notificationToggle) {
        return;
    }
    const QString key = _notificationToggle->isChecked() ? QStringLiteral("Switch_On_Accessibility_Value")
                                                         : QStringLiteral("Switch_Off_Accessibility_Value");
    _notificationToggle->setAccessibleDescription(Localized(key));
}

// _configureFieldsForAlert also asks for this height, but skips the request when there is no host
// yet; asking again here covers that case.
void KTDatePopoverViewController::viewDidAppear()
{
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->setPopoverHeight(_alertSelector->currentIndex() == kCustomRow ? kCustomHeight : kHeight);
    }
}

// Finds the preset row that matches the stored pair exactly, or the custom row. Thirty minutes
// gives row 2 and 45 minutes row 5; 60 minutes is also custom, as it is not turned into one hour.
// Weeks have no preset, and an unknown type counts as no alert. The row numbers repeat the order
// of kPresetRows, so both must change together.
int KTDatePopoverViewController::_rowForEarlyReminderType(std::uint64_t type, std::uint64_t interval)
{
    switch (type) {
    case KTEarlyReminderTypeMinutes:
        return interval == 10 ? 1 : interval == 30 ? 2 : kCustomRow;
    case KTEarlyReminderTypeHours:
        return interval == 1 ? 3 : kCustomRow;
    case KTEarlyReminderTypeDays:
        return interval == 1 ? 4 : kCustomRow;
    case KTEarlyReminderTypeWeeks:
        return kCustomRow;
    default:
        return 0;
    }
}

// Unit index for a type: hours, days and weeks give 1, 2 and 3 by subtracting one. Minutes, no
// alert and unknown types give 0, the minutes entry.
int KTDatePopoverViewController::_selectedIndexForEarlyReminderType(std::uint64_t type)
{
    return type >= KTEarlyReminderTypeHours && type <= KTEarlyReminderTypeWeeks ? static_cast<int>(type) - 1 : 0;
}

// The inverse of _selectedIndexForEarlyReminderType: index 2 gives type 3, days. Index 0 and
// anything out of range, such as the -1 of an empty selector, give minutes.
std::uint64_t KTDatePopoverViewController::_earlyReminderTypeForSelectedIndex(int row)
{
    return row >= 1 && row <= 3 ? static_cast<std::uint64_t>(row) + 1 : KTEarlyReminderTypeMinutes;
}

void KTDatePopoverViewController::_configureForReminder()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    const bool notificationsOn = !reminder->shouldSuppressNotifications();
    _notificationToggle->setChecked(notificationsOn);
    // While notifications are suppressed the nag switch shows off even if the reminder's nag flag
    // is set. The flag itself stays as it is, since setChecked does not emit clicked.
    _nagToggle->setChecked(notificationsOn && reminder->naggingNotifications());
    _nagToggle->setEnabled(notificationsOn);
    _alertSelector->setCurrentIndex(
        _rowForEarlyReminderType(reminder->earlyReminderType(), reminder->earlyReminderInterval()));
    QWidget::setTabOrder(_alertSelector, _alertSelector->currentIndex() == kCustomRow
                                             ? static_cast<QWidget*>(_intervalStepper->countField())
                                             : static_cast<QWidget*>(_notificationToggle));
    configureAccessibilityValues();
    // Must follow the selection of the row above, because it reads the row from the selector and
    // not from the reminder.
    _configureFieldsForAlert();
}

void KTDatePopoverViewController::_setUnitTitles(bool plural)
{
    // clear() drops the selection, so the index is saved first and restored after refilling. On
    // the first call the selector is empty and its index is -1, which becomes 0.
    const int selected = std::max(0, _customAlertSelector->currentIndex());
    _customAlertSelector->clear();
    for (const auto& [singular, pluralKey] : kUnitKeys) {
        _customAlertSelector->addItem(Localized(QString::fromLatin1(plural ? pluralKey : singular)));
    }
    _customAlertSelector->setCurrentIndex(selected);
}

// Shows the reminder's interval and unit, and opens or collapses the custom row. The selected row
// is left alone, so Custom stays selected even when the values equal a preset. The hidden fields
// are filled too: after "1 day", switching to Custom starts from one day.
void KTDatePopoverViewController::_configureFieldsForAlert()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    const bool custom = _alertSelector->currentIndex() == kCustomRow;
    _setUnitTitles(reminder->earlyReminderInterval() > 1);
    _intervalStepper->setHidden(!custom);
    _customAlertSelector->setHidden(!custom);
    _customContainer->heightConstraint()->setConstant(custom ? kCustomContainerHeight : kCollapsedContainerHeight);
    _intervalStepper->setIntegerValue(static_cast<std::int64_t>(reminder->earlyReminderInterval()));
    _customAlertSelector->setCurrentIndex(_selectedIndexForEarlyReminderType(reminder->earlyReminderType()));
    // Applies the new container height before the host is asked to resize the popover.
    View::of(*view()).layoutSubtreeIfNeeded();
    if (KTBasePopoverViewControllerDelegate* host = popoverDelegate()) {
        host->setPopoverHeight(custom ? kCustomHeight : kHeight);
    }
}

// Writing comes first: in the opposite order the reminder's old values would overwrite the count
// or unit the user has just entered.
void KTDatePopoverViewController::onRepeatOptionsChange()
{
    _updateReminderForSelectedIndex();
    _configureFieldsForAlert();
}

void KTDatePopoverViewController::_updateReminderForSelectedIndex()
{
    const std::shared_ptr<KTReminderObject> reminder = _reminder.lock();
    if (!reminder) {
        return;
    }
    const int row = _alertSelector->currentIndex();
    if (row == kCustomRow) {
        reminder->setEarlyReminderType(_earlyReminderTypeForSelectedIndex(_customAlertSelector->currentIndex()));
        // The stepper holds 1 to 999 whatever was typed.
        reminder->setEarlyReminderInterval(static_cast<std::uint64_t>(_intervalStepper->integerValue()));
    } else if (row >= 0 && row < static_cast<int>(kPresetRows.size())) {
        reminder->setEarlyReminderType(kPresetRows[static_cast<std::size_t>(row)].type);
        reminder->setEarlyReminderInterval(kPresetRows[static_cast<std::size_t>(row)].interval);
    }
    // Told after type and interval are both set, so the delegate never sees a new type with an old
    // interval. Choosing the same row again is reported too.
    if (KTDatePopoverViewControllerDelegate* receiver = delegate()) {
        receiver->didChangeDateSettings();
    }
}

void KTDatePopoverViewController::didChangeAlertSetting()
{
    const bool on = _notificationToggle->isChecked();
    configureAccessibilityValues();
    KTDatePopoverViewControllerDelegate* receiver = delegate();
    if (receiver) {
        receiver->didChangeNotificationSetting(on);
    }
    // No nagging without notifications.
    _nagToggle->setEnabled(on);
    // setChecked does not emit clicked, so didChangeNagSetting does not run and the delegate is
    // told here. Switching notifications back on enables the nag switch but leaves it off.
    if (!on && _nagToggle->isChecked()) {
        _nagToggle->setChecked(false);
        if (receiver) {
            receiver->didChangeNagSetting(false);
        }
    }
}

void KTDatePopoverViewController::didChangeNagSetting()
{
    if (KTDatePopoverViewControllerDelegate* receiver = delegate()) {
        receiver->didChangeNagSetting(_nagToggle->isChecked());
    }
}
