/*
 * Builds the fixed-size preferences window in code and ties its controls to the shared settings
 * object. The constructor creates the widgets, measures and places them, then loads the stored
 * values into them, so each step relies on the one before. Controls of both panes lie in the same
 * content view from the start, and switching panes merely changes which are hidden. A user's
 * change runs a handler that reads the control, writes the settings and saves them. Two paths
 * return later through weak pointers on the main thread: the answer about the iCloud account, and
 * a locale change that rebuilds the hour rows.
 */
#include "preferences/KTSettingsWindowController.h"

#include "model/KTDispatch.h"
#include "platform/calendar/DateFormatter.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/popover/Alert.h"
#include "platform/ui/text/Font.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

using platform::Localized;
using platform::ui::Attribute;
using platform::ui::View;

// The smallest size the window takes; _setConstraints enlarges it when the measured texts do not
// fit.
constexpr QSize kContentSize(340, 300);
// Both panes begin this far below the top of the window, under the toolbar.
constexpr double kPaneTop = 100;
// The largest left inset of the General column. _setConstraints uses a smaller one when the column
// is too wide to be centred with it.
constexpr double kGeneralLeading = 100;
constexpr double kGeneralSpacing = 15;
constexpr double kDefaultsLeading = 40;
constexpr double kPopupWidth = 180;
constexpr double kLabelToPopup = 10;
constexpr double kPopupToNote = 10;
constexpr double kHourSpacing = 15;
// The room kept beside and below the controls when their texts need a
// larger window than the usual one.
constexpr double kSideMargin = 40;
constexpr double kBottomMargin = 20;
// The priority resistCompression gives the Defaults labels and popups on both axes, so that their
// natural sizes weigh little against the widths pinned in _setConstraints.
constexpr double kLowResistance = 250;
constexpr double kControlFontSize = 13;
constexpr double kNoteFontSize = 11;
constexpr int kToolbarIconSide = 32;

constexpr std::uint64_t kHoursPerDay = 24;
constexpr std::uint64_t kHoursPerHalfDay = 12;
constexpr std::uint64_t kLastMorningHour = 11;

const QString kToolbarIdentifier = QStringLiteral("ktToolbarIdentifier");
const QString kGeneralItemIdentifier = QStringLiteral("ktGeneralItemIdentifier");
const QString kDefaultsItemIdentifier = QStringLiteral("ktDefaultsItemIdentifier");
// The desktop theme's pictures for the two panes, else the application's own.
const QString kGeneralThemeIcon = QStringLiteral("preferences-system");
const QString kDefaultsThemeIcon = QStringLiteral("preferences-other");
const QString kGeneralPicture = QStringLiteral("preferencesGeneral");
const QString kDefaultsPicture = QStringLiteral("preferencesDefaults");

// The rows of the snooze popup, in KTSnoozeType order.
const QString kSnoozeRowKeys[] = {QStringLiteral("Snooze_1_day"), QStringLiteral("Snooze_1_hour"),
                                  QStringLiteral("Snooze_15_minutes")};
// Must equal the number of entries in kSnoozeRowKeys: it bounds the casts between popup rows and
// KTSnoozeType in both directions.
constexpr int kSnoozeRowCount = 3;

// The window: its content view is the whole of it; closing it tells the controller first.
class SettingsWindow : public KTView {
public:
    // May be empty, in which case closing goes straight to the base class.
    std::function<void()> willClose;

protected:
    // The callback runs before the base class handles the event, and this object is used again
    // afterwards. The callback therefore must not destroy the window, nor the controller that owns
    // it.
    void closeEvent(QCloseEvent* event) override
    {
        if (willClose) {
            willClose();
        }
        KTView::closeEvent(event);
    }
};

// With no primary screen the size is 0 x 0, and centring still yields a rectangle, though at
// negative coordinates: a 340 x 300 window gets x = -170 and y = -150.
QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

// A window of the size centred on the primary screen: x rounded up, y down.
QRect centredOnScreen(QSize size)
{
    const QSize screen = primaryScreenSize();
    // The two roundings differ when the free space is odd. For a 340 x 300 window on a 1365 x 767
    // screen, x is 1025 / 2 = 512.5, rounded to 513, and y is 467 / 2 = 233.5, rounded to 233.
    const int x = static_cast<int>(std::ceil(static_cast<float>(screen.width() - size.width()) / 2.0f));
    const int y = static_cast<int>(std::floor((screen.height() - size.height()) / 2.0));
    return {x, y, size.width(), size.height()};
}

// The application's own picture is rendered in every case and handed to fromTheme as the fallback,
// which Qt returns when the desktop theme has no icon of that name.
QIcon toolbarIcon(const QString& themeName, const QString& pictureName)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap fallback = QPixmap::fromImage(
        platform::ui::Image::named(pictureName).rendered(QSizeF(kToolbarIconSide, kToolbarIconSide), ratio));
    // Tells Qt that the pixels are already scaled. Without it, a picture rendered at ratio 2 would
    // count as 64 units wide instead of 32.
    fallback.setDevicePixelRatio(ratio);
    return QIcon::fromTheme(themeName, QIcon(fallback));
}

// Creates a control without a parent, sets its font and adds it to the content view. The font
// comes first because _setConstraints later sizes the layout from the control's size hint. The
// controller keeps the result in a QPointer and never deletes it itself.
template <typename T> T* addControl(KTView& content, const QFont& font)
{
    auto* control = new T;
    control->setFont(font);
    content.addSubview(View::of(*control));
    return control;
}

// Leaves the check mark and the click handler to the caller: _prepareViews connects the handler,
// and _updateViewsForSettings sets the mark from the settings.
KTButton* addCheckBox(KTView& content, const QString& titleKey)
{
    auto* box = addControl<KTButton>(content, platform::ui::Font::systemFontOfSize(kControlFontSize));
    box->setButtonType(KTButtonType::Switch);
    box->setTitle(Localized(titleKey));
    return box;
}

void resistCompression(QWidget& widget)
{
    View& view = View::of(widget);
    view.setContentCompressionResistancePriority(kLowResistance, Qt::Horizontal);
    view.setContentCompressionResistancePriority(kLowResistance, Qt::Vertical);
}

} // namespace

// The order matters. _setConstraints measures controls whose texts _prepareViews has set,
// _updateViewsForSettings selects rows that must already be in the popups, and the locale observer
// comes last, when the widgets it refreshes exist.
KTSettingsWindowController::KTSettingsWindowController(std::shared_ptr<KTCloudKitManaging> cloudManager,
                                                       KTSettingsObject& settings)
    : _cloudManager(std::move(cloudManager))
    , _settings(settings)
{
    auto window = std::make_unique<SettingsWindow>();
    // Looks up _windowWillClose at the moment of closing, so a handler set or replaced after
    // construction still takes effect.
    window->willClose = [this] {
        if (_windowWillClose) {
            _windowWillClose();
        }
    };
    _window = std::move(window);
    _window->setGeometry(_windowSize());
    _customize();
    _prepareViews();
    _setConstraints();
    _showGeneralTab();
    _updateViewsForSettings();
    _addObservers();
}

// Members are destroyed in reverse order of declaration, so _windowWillClose goes before _window.
// Clearing willClose first keeps the window from calling into a half-destroyed controller. The
// observers are dropped before that, so no locale notice reaches it either. The cast holds because
// the constructor stores nothing but a SettingsWindow in _window.
KTSettingsWindowController::~KTSettingsWindowController()
{
    _observers.clear();
    static_cast<SettingsWindow*>(_window.get())->willClose = nullptr;
}

QWidget* KTSettingsWindowController::window() const
{
    return _window.get();
}

void KTSettingsWindowController::showWindow()
{
    // Clears the minimized flag alone and keeps the other state bits; show() by itself would leave
    // a minimized window minimized.
    _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->activateWindow();
}

// Gives the starting rectangle, not the current one: a window enlarged by _setConstraints has a
// different size and position.
QRect KTSettingsWindowController::_windowSize()
{
    return centredOnScreen(kContentSize);
}

int KTSettingsWindowController::_xOffset()
{
    return _windowSize().x();
}

void KTSettingsWindowController::_customize()
{
    // CustomizeWindowHint switches off the default decorations, so the window gets just the title,
    // close and minimize hints named here, and no maximize button, in keeping with its fixed size.
    _window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowMinimizeButtonHint);
    _window->setWindowTitle(Localized(QStringLiteral("Tarn_Preferences_Label")));
    _window->setFixedSize(kContentSize);
    _window->setAutoFillBackground(true);
    _window->setBackgroundRole(QPalette::Window);
}

void KTSettingsWindowController::_prepareViews()
{
    KTView& content = *_window;

    // The toolbar is an ordinary subview at the top of the content, not part of a QMainWindow, so
    // dragging, floating and its context menu are all switched off.
    _toolbar = new QToolBar;
    _toolbar->setObjectName(kToolbarIdentifier);
    _toolbar->setMovable(false);
    _toolbar->setFloatable(false);
    _toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    _toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    _toolbar->setIconSize(QSize(kToolbarIconSide, kToolbarIconSide));
    content.addSubview(View::of(*_toolbar));
    // The group belongs to the toolbar and the items belong to the group, so they are destroyed
    // together. Being exclusive, it unchecks one item when the other is checked, which is why the
    // two show methods check just their own.
    auto* panes = new QActionGroup(_toolbar);
    panes->setExclusive(true);
    const auto addItem = [&](const QString& identifier, const QString& labelKey, const QString& tooltipKey,
                             const QIcon& icon, void (KTSettingsWindowController::*show)()) {
        auto* item = new QAction(icon, Localized(labelKey), panes);
        item->setObjectName(identifier);
        item->setToolTip(Localized(tooltipKey));
        item->setCheckable(true);
        // QAction emits triggered for a user's click but not for setChecked, so the show methods
        // can check their item without being called again.
        connect(item, &QAction::triggered, this, show);
        _toolbar->addAction(item);
        return item;
    };
    _generalItem =
        addItem(kGeneralItemIdentifier, QStringLiteral("Tarn_Preferences_General_Label"),
                QStringLiteral("Tarn_Preferences_General_Tooltip"), toolbarIcon(kGeneralThemeIcon, kGeneralPicture),
                &KTSettingsWindowController::_showGeneralTab);
    _defaultsItem =
        addItem(kDefaultsItemIdentifier, QStringLiteral("Tarn_Preferences_Defaults_Label"),
                QStringLiteral("Tarn_Preferences_Tarn_Preferences_Defaults_Label_Tooltip"),
                toolbarIcon(kDefaultsThemeIcon, kDefaultsPicture), &KTSettingsWindowController::_showDefaultsTab);

    // General, in column order.
    _iCloudButton = addCheckBox(content, QStringLiteral("Sync_With_iCloud_Label"));
    connect(_iCloudButton, &KTButton::clicked, this, &KTSettingsWindowController::oniCloudToggled);
    _showInMenubarButton = addCheckBox(content, QStringLiteral("Tarn_Preferences_Dock_Label"));
    connect(_showInMenubarButton, &KTButton::clicked, this, &KTSettingsWindowController::onDockToggled);
    _autoStartButton = addCheckBox(content, QStringLiteral("Tarn_Preferences_Startup_Label"));
    connect(_autoStartButton, &KTButton::clicked, this, &KTSettingsWindowController::onLoginToggled);
    _deleteCompletedButton = addCheckBox(content, QStringLiteral("Delete_Completed_Label"));
    _deleteCompletedButton->setToolTip(Localized(QStringLiteral("List_Completed_Footer_Text")));
    connect(_deleteCompletedButton, &KTButton::clicked, this, &KTSettingsWindowController::onDeleteCompletedToggled);
    _useReturnToSave = addCheckBox(content, QStringLiteral("Use_Return_To_Save"));
    _useReturnToSave->setToolTip(Localized(QStringLiteral("Use_Return_To_Save_Tooltip")));
    connect(_useReturnToSave, &KTButton::clicked, this, &KTSettingsWindowController::onUseReturnToggled);
    const QFont controlFont = platform::ui::Font::systemFontOfSize(kControlFontSize);
    _clearCacheButton = addControl<KTButton>(content, controlFont);
    _clearCacheButton->setTitle(Localized(QStringLiteral("Clear_Cache_Action")));
    _clearCacheButton->setToolTip(Localized(QStringLiteral("Clear_Cache_Action")));
    _clearCacheButton->setAutoDefault(false);
    connect(_clearCacheButton, &KTButton::clicked, this, &KTSettingsWindowController::onClearCache);

    // Defaults.
    const auto addLabel = [&](const QString& key, double size) {
        auto* label = addControl<KTTextField>(content, platform::ui::Font::systemFontOfSize(size));
        label->setText(Localized(key));
        return label;
    };
    const auto addPopup = [&](const QString& tooltipKey, void (KTSettingsWindowController::*action)()) {
        auto* popup = addControl<QComboBox>(content, controlFont);
        popup->setToolTip(Localized(tooltipKey));
        // QComboBox emits activated when the user picks a row, not when code fills the list or
        // sets the index. Loading the settings or rebuilding the hour rows therefore saves
        // nothing.
        connect(popup, &QComboBox::activated, this, action);
        return popup;
    };
    _snoozeSettingLabel = addLabel(QStringLiteral("Snooze_Duration_Label"), kControlFontSize);
    _snoozeSetting =
        addPopup(QStringLiteral("Settings_Snooze_Tooltip"), &KTSettingsWindowController::onChangeSnoozeSetting);
    for (const QString& key : kSnoozeRowKeys) {
        _snoozeSetting->addItem(Localized(key));
    }
    _snoozeInstructions = addLabel(QStringLiteral("Snooze_Extra_Options_Description_Right_Click"), kNoteFontSize);
    // The note has to wrap to the popup's width; _setConstraints asks for its height at that
    // width.
    _snoozeInstructions->setWordWrap(true);
    _morningSettingLabel = addLabel(QStringLiteral("Morning_Picker_Label"), kControlFontSize);
    _morningHour =
        addPopup(QStringLiteral("Settings_Morning_Tooltip"), &KTSettingsWindowController::_onChangeMorningSetting);
    _eveningSettingLabel = addLabel(QStringLiteral("Evening_Picker_Label"), kControlFontSize);
    _eveningHour =
        addPopup(QStringLiteral("Settings_Evening_Tooltip"), &KTSettingsWindowController::_onChangeEveningSetting);
    // Fills the hour popups, which must both exist by now. The stored hours are selected later, by
    // _updateViewsForSettings.
    _setPopupButtonValues();
}

// Works in two stages: it first measures the texts of both panes and settles one window size that
// holds either, then pins the controls. Because the size covers both panes, switching between them
// never resizes the window.
void KTSettingsWindowController::_setConstraints()
{
    View& content = *_window;
    View& toolbar = View::of(*_toolbar);
    toolbar.pin(Attribute::Top, content);
    toolbar.pin(Attribute::Left, content);
    toolbar.pin(Attribute::Right, content);

    // General: one column, centred as a block when its texts are wider than
    // the usual window leaves room for.
    const std::vector<QWidget*> column = _generalControls();
    int columnWidth = 0;
    int columnHeight = 0;
    for (QWidget* control : column) {
        columnWidth = std::max(columnWidth, control->sizeHint().width());
        columnHeight += control->sizeHint().height();
    }
    // Six controls have five gaps, 75 in all. With controls 20 high the column is 120 + 75 = 195,
    // and the window needs 100 + 195 + 20 = 315, more than the usual 300, so it grows.
    columnHeight += static_cast<int>(kGeneralSpacing) * static_cast<int>(column.size() - 1);

    // Defaults: the labels share one trailing edge, the popups one leading edge.
    const int labelWidth = std::max({_snoozeSettingLabel->sizeHint().width(), _morningSettingLabel->sizeHint().width(),
                                     _eveningSettingLabel->sizeHint().width()});
    // Measured at 180 because the note is pinned to both edges of the snooze popup below.
    const int noteHeight = _snoozeInstructions->heightForWidth(static_cast<int>(kPopupWidth));
    const int popupHeight = _snoozeSetting->sizeHint().height();

    // The General column fits the usual width up to 260 (260 + 2 * 40 = 340). The Defaults pane
    // needs 270 plus the widest label, so a label of 100 makes the window 370 wide.
    const int width =
        std::max({kContentSize.width(), columnWidth + 2 * static_cast<int>(kSideMargin),
                  static_cast<int>(kDefaultsLeading + labelWidth + kLabelToPopup + kPopupWidth + kSideMargin)});
    // Three popups, the gap and the note under the first, and two gaps before the hour popups.
    // With popups 25 high and a note of 30 this is 100 + 75 + 10 + 30 + 30 + 20 = 265, which fits
    // in 300.
    const int defaultsHeight =
        static_cast<int>(kPaneTop + 3 * popupHeight + kPopupToNote + noteHeight + 2 * kHourSpacing + kBottomMargin);
    const int height =
        std::max({kContentSize.height(), static_cast<int>(kPaneTop + columnHeight + kBottomMargin), defaultsHeight});
    if (width != kContentSize.width() || height != kContentSize.height()) {
        // Grown for its texts: still centred on the screen.
        _window->setFixedSize(width, height);
        _window->setGeometry(centredOnScreen(QSize(width, height)));
    }
    // A column 120 wide in a 340 window keeps the inset of 100, while one 200 wide is centred at
    // 70. A column 300 wide has already widened the window to 380 and starts at 40; since the
    // width allows for two side margins, the inset never falls below that.
    const double leading = std::min(kGeneralLeading, std::floor((width - columnWidth) / 2.0));

    // The first control is pinned to the content view and the others hang from the one above, so
    // the inset is applied once and the whole column follows it.
    View* previous = nullptr;
    for (QWidget* control : column) {
        View& view = View::of(*control);
        if (previous) {
            (view.topAnchor() == previous->bottomAnchor() + kGeneralSpacing)->setActive(true);
            view.pin(Attribute::Leading, *previous);
        } else {
            view.pin(Attribute::Top, content, kPaneTop);
            view.pin(Attribute::Leading, content, leading);
        }
        previous = &view;
    }

    View& snoozeLabel = View::of(*_snoozeSettingLabel);
    View& snooze = View::of(*_snoozeSetting);
    View& note = View::of(*_snoozeInstructions);
    View& morning = View::of(*_morningHour);
    View& evening = View::of(*_eveningHour);
    // Each label is centred on its popup, so that its text stands on the popup's line.
    snooze.pin(Attribute::Top, content, kPaneTop);
    snooze.pinWidth(kPopupWidth);
    snoozeLabel.pin(Attribute::CenterY, snooze);
    snoozeLabel.pin(Attribute::Leading, content, kDefaultsLeading);
    // Every label takes part in this width, so the snooze label's right edge stands at 40 +
    // labelWidth. The popups start 10 beyond it, and the hour labels align their own right edges
    // to it.
    snoozeLabel.pinWidth(labelWidth);
    (snooze.leadingAnchor() == snoozeLabel.trailingAnchor() + kLabelToPopup)->setActive(true);
    (note.topAnchor() == snooze.bottomAnchor() + kPopupToNote)->setActive(true);
    note.pin(Attribute::Leading, snooze);
    note.pin(Attribute::Trailing, snooze);
    note.pinHeight(noteHeight);
    (morning.topAnchor() == note.bottomAnchor() + kHourSpacing)->setActive(true);
    (evening.topAnchor() == morning.bottomAnchor() + kHourSpacing)->setActive(true);
    for (View* hour : {&morning, &evening}) {
        hour->pinWidth(kPopupWidth);
        hour->pin(Attribute::Leading, snooze);
    }
    // The hour labels get no width of their own: pinned at the trailing edge, a shorter text
    // begins further right.
    for (auto [label, popup] :
         {std::pair{_morningSettingLabel.data(), &morning}, std::pair{_eveningSettingLabel.data(), &evening}}) {
        View& labelView = View::of(*label);
        labelView.pin(Attribute::CenterY, *popup);
        labelView.pin(Attribute::Trailing, snoozeLabel);
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{_snoozeSettingLabel, _morningSettingLabel, _eveningSettingLabel,
                                         _snoozeSetting, _morningHour, _eveningHour}) {
        resistCompression(*widget);
    }
}

// Also called by the constructor, where no click has checked the item, so it has to set the check
// mark itself.
void KTSettingsWindowController::_showGeneralTab()
{
    _showPane(true);
    _generalItem->setChecked(true);
}

void KTSettingsWindowController::_showDefaultsTab()
{
    _showPane(false);
    _defaultsItem->setChecked(true);
}

// The order here is the order on screen. A control added to this list is measured, placed in the
// column and hidden with its pane; one left out gets none of that.
std::vector<QWidget*> KTSettingsWindowController::_generalControls() const
{
    return {_iCloudButton,          _showInMenubarButton, _autoStartButton,
            _deleteCompletedButton, _useReturnToSave,     _clearCacheButton};
}

// Used for showing and hiding alone. A new control in this pane also needs its own constraints and
// its share of the measured size in _setConstraints.
std::vector<QWidget*> KTSettingsWindowController::_defaultsControls() const
{
    return {_snoozeSettingLabel, _snoozeSetting,       _snoozeInstructions, _morningSettingLabel,
            _morningHour,        _eveningSettingLabel, _eveningHour};
}

// Both panes occupy the same area below the toolbar, so exactly one of them may be visible at a
// time.
void KTSettingsWindowController::_showPane(bool general)
{
    for (QWidget* control : _generalControls()) {
        control->setHidden(!general);
    }
    for (QWidget* control : _defaultsControls()) {
        control->setHidden(general);
    }
}

void KTSettingsWindowController::_updateViewsForSettings()
{
    const auto row = static_cast<int>(_settings.snoozeType());
    // A stored value without a row leaves the popup's selection as it is, instead of passing on an
    // index that does not exist.
    if (row >= 0 && row < kSnoozeRowCount) {
        _snoozeSetting->setCurrentIndex(row);
    }
    _iCloudButton->setChecked(_settings.onGetCloudKitStatus());
    _showInMenubarButton->setChecked(_settings.showInMenubar());
    _autoStartButton->setChecked(_settings.startAtLogin());
    _deleteCompletedButton->setChecked(_settings.shouldDeleteCompleted());
    _useReturnToSave->setChecked(_settings.shouldUseReturnKeyToSave());
    _updateHours();
}

void KTSettingsWindowController::_updateHours()
{
    _morningHour->setCurrentIndex(_rowForHour(_settings.morningHour()));
    _eveningHour->setCurrentIndex(_rowForHour(_settings.eveningHour()));
}

int KTSettingsWindowController::_rowForHour(std::uint64_t hour)
{
    // Hour 9 is row 8 and hour 24 is row 23. Hour 0 gives -1, which QComboBox shows as no
    // selection.
    return static_cast<int>(hour) - 1;
}

QStringList KTSettingsWindowController::_hourTitles(bool twentyFourHour, const QString& amSymbol,
                                                    const QString& pmSymbol)
{
    QStringList titles;
    const QString format = Localized(QStringLiteral("Hour_Setting_Format"));
    for (std::uint64_t hour = 1; hour <= kHoursPerDay; ++hour) {
        if (twentyFourHour) {
            titles << platform::formatText(QStringLiteral("%d"), hour);
            continue;
        }
        // Shifting by one before and after the remainder keeps 12 from turning into 0: hour 12
        // gives 11 % 12 + 1 = 12, hour 13 gives 1, and hour 24 gives 12.
        const std::uint64_t twelveHour = (hour - 1) % kHoursPerHalfDay + 1;
        // Noon is hour 12 and takes the PM symbol. Midnight is stored as 24, not 0, so it needs
        // its own test to take the AM symbol.
        const bool morning = hour <= kLastMorningHour || hour == kHoursPerDay;
        titles << platform::formatText(format, twelveHour, morning ? amSymbol : pmSymbol);
    }
    return titles;
}

// Formats the present time and looks for either symbol in it: "3:05 PM" means 12-hour form,
// "15:05" means 24-hour form.
bool KTSettingsWindowController::_determineIf24HourModeEnabled()
{
    platform::DateFormatter formatter;
    formatter.setTimeStyle(platform::DateFormatterStyle::Short);
    const QString time = formatter.stringFromDate(platform::Clock::now());
    // The test for an empty symbol is needed because every string contains the empty one; a locale
    // without symbols would otherwise be taken for 12-hour form.
    const auto shows = [&time](const QString& symbol) { return !symbol.isEmpty() && time.contains(symbol); };
    return !shows(formatter.amSymbol()) && !shows(formatter.pmSymbol());
}

// Replaces the rows of both hour popups and so loses their selection. Whoever calls it must select
// the stored hours again afterwards, as _timeDidChange does.
void KTSettingsWindowController::_setPopupButtonValues()
{
    platform::DateFormatter symbols;
    const QStringList titles = _hourTitles(_determineIf24HourModeEnabled(), symbols.amSymbol(), symbols.pmSymbol());
    for (QComboBox* popup : {_morningHour.data(), _eveningHour.data()}) {
        // Without this, each locale change would append another 24 rows, and a row would no longer
        // stand for its hour.
        popup->clear();
        popup->addItems(titles);
    }
}

void KTSettingsWindowController::_addObservers()
{
    // The returned registration is kept in _observers, which the destructor clears. The handler
    // holds a weak pointer and tests it inside the main-thread call, because the controller may be
    // gone by the time that runs.
    _observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::SystemEnvironment::currentLocaleDidChangeNotification,
        [weakSelf = QPointer<KTSettingsWindowController>(this)](const platform::Notification&) {
            KTRunOnMainThread([weakSelf] {
                if (weakSelf) {
                    weakSelf->_timeDidChange();
                }
            });
        }));
}

// Restores the selection from the settings, not from the old rows, so the chosen hours survive
// while their texts change form.
void KTSettingsWindowController::_timeDidChange()
{
    _setPopupButtonValues();
    _updateHours();
}

// Actions.

void KTSettingsWindowController::onChangeSnoozeSetting()
{
    const int row = _snoozeSetting->currentIndex();
    // The row number is the enumerator's value, so the cast is valid just for rows within the
    // list; with no selection the index is -1 and the stored rule stays.
    if (row >= 0 && row < kSnoozeRowCount) {
        _settings.setSnoozeType(static_cast<KTSnoozeType>(row));
    }
    _settings.save();
}

void KTSettingsWindowController::_onChangeMorningSetting()
{
    // The inverse of _rowForHour: row 8 stores hour 9.
    _settings.setMorningHour(static_cast<std::uint64_t>(_morningHour->currentIndex() + 1));
    _settings.save();
}

void KTSettingsWindowController::_onChangeEveningSetting()
{
    _settings.setEveningHour(static_cast<std::uint64_t>(_eveningHour->currentIndex() + 1));
    _settings.save();
}

// Switching on takes effect at once, and the account is checked alongside. If the answer is
// anything but Available, _iCloudAccountUnavailable takes the choice back. Switching off asks
// nothing.
void KTSettingsWindowController::oniCloudToggled()
{
    const bool on = _iCloudButton->isChecked();
    if (on) {
        _cloudManager->accountStatus([weakSelf = QPointer<KTSettingsWindowController>(this)](
                                         KTCloudKitAccountStatus status, const std::optional<KTCloudKitError>&) {
            // The status alone decides; the error that comes with it is ignored.
            if (status == KTCloudKitAccountStatus::Available) {
                return;
            }
            KTRunOnMainThread([weakSelf] {
                if (weakSelf) {
                    weakSelf->_iCloudAccountUnavailable();
                }
            });
        });
    }
    // Without waiting for the answer.
    _iCloudButton->setChecked(on);
    _settings.setShouldUseCloudKit(on);
    _settings.save();
}

// The message is shown first, and the check mark and the setting are turned off after runModal
// returns. This undoes what oniCloudToggled stored before the answer came.
void KTSettingsWindowController::_iCloudAccountUnavailable()
{
    _requiresiCloudSignIn();
    _iCloudButton->setChecked(false);
    _settings.setShouldUseCloudKit(false);
    _settings.save();
}

void KTSettingsWindowController::_requiresiCloudSignIn()
{
    platform::ui::Alert alert;
    alert.setMessageText(Localized(QStringLiteral("iCloud_Prompt_Title")));
    alert.setInformativeText(Localized(QStringLiteral("iCloud_Prompt_Message_Mac")));
    alert.addButton(Localized(QStringLiteral("Okay_Action")));
    alert.setAlertStyle(platform::ui::AlertStyle::Warning);
    alert.runModal(_window.get());
}

void KTSettingsWindowController::onDeleteCompletedToggled()
{
    _settings.setShouldDeleteCompleted(_deleteCompletedButton->isChecked());
    _settings.save();
}

void KTSettingsWindowController::onUseReturnToggled()
{
    _settings.setShouldUseReturnKeyToSave(_useReturnToSave->isChecked());
    _settings.save();
}

void KTSettingsWindowController::onDockToggled()
{
    _settings.setShowInMenubar(_showInMenubarButton->isChecked());
    _settings.save();
    // Posted last, so that a receiver reading the settings finds the new value already stored.
    platform::NotificationCenter::defaultCenter().post(KTAppModeDidChangeNotification);
}

// Unlike the other check boxes, this one is set again from the settings afterwards, since the
// request to change the login item can fail.
void KTSettingsWindowController::onLoginToggled()
{
    _settings.onSetStartAtLogin(_autoStartButton->isChecked());
    _settings.save();
    // What the login item now is, which a failed switch leaves unchanged.
    _autoStartButton->setChecked(_settings.startAtLogin());
}

// Acts on the click without asking for confirmation, then shows a notice over this window. The
// iCloud check box and its setting are not touched here.
void KTSettingsWindowController::onClearCache()
{
    _cloudManager->resetSyncCache();
    platform::ui::Alert alert;
    alert.setMessageText(Localized(QStringLiteral("Clear_Cache_Action_Complete")));
    alert.addButton(Localized(QStringLiteral("Okay_Action")));
    alert.setAlertStyle(platform::ui::AlertStyle::Informational);
    alert.runModal(_window.get());
}
