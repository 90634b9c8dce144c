/*
 * Builds a fixed-size window that lists commands beside the keys bound to them, under a header
 * with an icon and two texts. The constructor sets the frame and flags, creates and fills the
 * views, then measures their texts to place everything by constraints, so creation must come
 * before placement. The keys come from the callback passed in and are read once, during
 * construction. Two parallel lists of fields and a shorter list of rules carry the table from the
 * creating step to the placing one.
 */
#include "preferences/KTKeyboardShortcutsWindowController.h"

#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/image/Image.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

using platform::Localized;
using platform::ui::Attribute;
using platform::ui::View;

constexpr QSize kContentSize(580, 420);
constexpr double kTopMargin = 20;
constexpr double kIconTop = 35;
constexpr double kIconLeft = 36;
constexpr double kIconSide = 78;
constexpr double kTitleTop = 30;
constexpr double kTitleLeftOfIcon = 20;
constexpr double kTitleRightInset = 40;
constexpr double kDescriptionSpacing = 10;
// The texts' width once their view's insets are taken off.
constexpr double kMeasuredTextWidth = 402;
// Around the icon this leaves 35 above (kIconTop) and 35 below; around taller texts 30 above
// (kTitleTop), 10 between and 30 below. A change to those constants needs a matching change here.
constexpr double kHeaderPadding = 60 + 10;
constexpr double kTitleFontSize = 22;
constexpr double kDescriptionFontSize = 13;
constexpr double kDescriptionOpacity = 0.5;
constexpr double kTableTop = 30;
constexpr double kRowHeight = 40;
constexpr double kRowPitch = 50;
constexpr double kRuleToRow = 10;
constexpr double kRuleInset = 40;
constexpr double kNameLeft = 40;
constexpr double kNameWidth = 380;
constexpr double kKeysSpacing = 20;
constexpr double kKeysWidth = 120;
constexpr double kFieldFontSize = 13;
constexpr double kRuleOpacity = 0.1;
constexpr double kLowResistance = 250;

const QString kIconName = QStringLiteral("tarn_icon_large");

// Narrows to single precision before rounding up, which drops a tiny excess: 100.000000001 gives
// 100, where rounding the double itself would give 101.
float ceilf(double value)
{
    return std::ceil(static_cast<float>(value));
}

QColor textBackgroundColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor windowBackgroundColor()
{
    return QApplication::palette().color(QPalette::Window);
}

QColor textColor()
{
    return QApplication::palette().color(QPalette::Text);
}

// The parent widget owns the returned view once addSubview() has made it a child. Both scroll bars
// are off, so the header has to be tall enough for the whole text.
KTTextView* addTextView(KTView& parent, const QString& key, double fontSize)
{
    auto* view = new KTTextView;
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setBackgroundColor(windowBackgroundColor());
    view->setFont(KTFont::appFontOfSize(fontSize, KTFontWeightRegular));
    view->setString(Localized(key));
    parent.addSubview(*view);
    // Below the default of 750, so that a long text holds its width less strongly against the
    // pinned edges.
    view->setContentCompressionResistancePriority(kLowResistance, Qt::Horizontal);
    return view;
}

KTTextField* addField(KTView& parent, const QString& text, KTFontWeight weight)
{
    auto* field = new KTTextField;
    field->setFont(KTFont::appFontOfSize(kFieldFontSize, weight));
    field->setText(text);
    field->setBackgroundColor(textBackgroundColor());
    parent.addSubview(*field);
    return field;
}

} // namespace

KTKeyboardShortcutsWindowController::KTKeyboardShortcutsWindowController(KTShortcutBindings bindings)
    : _bindings(std::move(bindings))
    , _window(std::make_unique<KTView>())
{
    _window->setGeometry(_windowSize());
    _customize();
    _prepareViews();
    _setConstraints();
}

KTKeyboardShortcutsWindowController::~KTKeyboardShortcutsWindowController() = default;

QWidget* KTKeyboardShortcutsWindowController::window() const
{
    return _window.get();
}

void KTKeyboardShortcutsWindowController::showWindow()
{
    // Clears only the minimized flag and keeps the others; show() alone would leave a minimized
    // window minimized. Raising and activating serve a window already open behind others.
    _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->activateWindow();
}

// The order here is the order of the rows. The table is built on the first call and kept, so the
// reference stays valid; its strings are keys, translated when the rows are made.
const std::vector<std::pair<KTShortcutCommand, QString>>& KTKeyboardShortcutsWindowController::commands()
{
    static const std::vector<std::pair<KTShortcutCommand, QString>> table{
        {KTShortcutCommand::NewReminder, QStringLiteral("Create_New_Reminder_Shortcut")},
        {KTShortcutCommand::SaveReminder, QStringLiteral("Save_Reminder_Shortcut")},
        {KTShortcutCommand::EditTopCard, QStringLiteral("Edit_Top_Card_Shortcut")},
        {KTShortcutCommand::CompleteTopCard, QStringLiteral("Complete_Top_Card_Shortcut")},
        {KTShortcutCommand::SkipTopCard, QStringLiteral("Skip_Top_Card_Shortcut")},
        {KTShortcutCommand::SnoozeTopCard, QStringLiteral("Snooze_Top_Card_Shortcut")},
        {KTShortcutCommand::UndoLastAction, QStringLiteral("Undo_Last_Action_Shortcut")},
        {KTShortcutCommand::Search, QStringLiteral("Search_Shortcut")},
        {KTShortcutCommand::ToggleList, QStringLiteral("List_Toggle_Shortcut")},
        {KTShortcutCommand::Exit, QStringLiteral("Exit_Action_Shortcut")},
        {KTShortcutCommand::OpenPreferences, QStringLiteral("Open_Tarn_Preferences_Shortcut")},
    };
    return table;
}

// Joins from left to right, the text so far being the first argument of the next format: A, B and
// C become A with B, then that with C. An empty list gives an empty string.
QString KTKeyboardShortcutsWindowController::keysText(const QList<QKeySequence>& keys)
{
    QString text;
    for (const QKeySequence& key : keys) {
        const QString native = key.toString(QKeySequence::NativeText);
        if (native.isEmpty()) {
            continue;
        }
        text = text.isEmpty()
                   ? native
                   : platform::formatText(Localized(QStringLiteral("Shortcut_Keys_Alternatives")), text, native);
    }
    return text;
}

// Centres the window on the primary screen's size: 1920 by 1080 gives x 670 and y 330. A half
// rounds y down but x up. Without a screen the size counts as zero, giving (-290, -210).
QRect KTKeyboardShortcutsWindowController::_windowSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(0, 0);
    const auto y = static_cast<int>(std::floor((size.height() - kContentSize.height()) * 0.5));
    return {_xOffset(), y, kContentSize.width(), kContentSize.height()};
}

int KTKeyboardShortcutsWindowController::_xOffset()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 0;
    return static_cast<int>(ceilf((width - kContentSize.width()) * 0.5));
}

void KTKeyboardShortcutsWindowController::_customize()
{
    // CustomizeWindowHint turns off the default decorations, so only those named are asked for;
    // there is no maximize button, as the size is fixed.
    _window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowMinimizeButtonHint);
    _window->setWindowTitle(Localized(QStringLiteral("Tarn_KeyboardShortcuts_Title")));
    _window->setFixedSize(kContentSize);
    _window->setBackgroundColor(textBackgroundColor());
}

void KTKeyboardShortcutsWindowController::_prepareViews()
{
    KTView& content = *_window;
    // Added first so that it lies behind the scroll view, whose area and viewport are left
    // unpainted to let it show through.
    _backgroundView = new KTView;
    _backgroundView->setBackgroundColor(textBackgroundColor());
    content.addSubview(*_backgroundView);

    _scrollView = new QScrollArea;
    _scrollView->setFrameShape(QFrame::NoFrame);
    _scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scrollView->viewport()->setAutoFillBackground(false);
    _scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    content.addSubview(View::of(*_scrollView));
    _shortcutsContainer = new KTView;
    _shortcutsContainer->setBackgroundColor(textBackgroundColor());
    // The scroll area now owns the container and positions it, but does not resize it, so
    // _setConstraints() must give it a size.
    _scrollView->setWidget(_shortcutsContainer);
    KTView& container = *_shortcutsContainer;

    _commandsHeader = new KTView;
    _commandsHeader->setBackgroundColor(windowBackgroundColor());
    container.addSubview(*_commandsHeader);
    auto* icon = new KTImageView;
    icon->setImage(platform::ui::Image::named(kIconName));
    _commandsHeader->addSubview(*icon);
    _iconView = icon;
    _windowTitle = addTextView(*_commandsHeader, QStringLiteral("Tarn_KeyboardShortcuts_Title"), kTitleFontSize);
    _windowDescription =
        addTextView(*_commandsHeader, QStringLiteral("Tarn_Keyboard_Shortcut_Description"), kDescriptionFontSize);
    _windowDescription->setAlpha(kDescriptionOpacity);

    QColor ruleColor = textColor();
    ruleColor.setAlphaF(kRuleOpacity);
    for (const auto& [command, nameKey] : commands()) {
        auto* rule = new KTView;
        rule->setBackgroundColor(ruleColor);
        container.addSubview(*rule);
        _rules.emplace_back(rule);
        // The column titles take index 0 of both lists, so command i has its fields at i + 1 and
        // its rule at i. _setConstraints() relies on this offset.
        if (_shortcutLabels.empty()) {
            _shortcutLabels.emplace_back(
                addField(container, Localized(QStringLiteral("Shortcut_name_label")), KTFontWeightBold));
            _shortcutValues.emplace_back(
                addField(container, Localized(QStringLiteral("Shortcut_value_label")), KTFontWeightBold));
        }
        _shortcutLabels.emplace_back(addField(container, Localized(nameKey), KTFontWeightRegular));
        // Without a callback the command keeps its row, with an empty key text.
        _shortcutValues.emplace_back(
            addField(container, keysText(_bindings ? _bindings(command) : QList<QKeySequence>{}), KTFontWeightRegular));
    }
}

// Needs the texts and fonts set. The taller of texts and icon decides: texts of 30 and 16.5 round
// up to 47, below the icon's 78, so the result is 148; texts adding up to 100.2 count as 101 and
// give 171.
double KTKeyboardShortcutsWindowController::_headerHeight() const
{
    const double title = _windowTitle->sizeOfTextWithBounds(kMeasuredTextWidth).height();
    const double description = _windowDescription->sizeOfTextWithBounds(kMeasuredTextWidth).height();
    return ceilf(std::max<double>(ceilf(title + description), kIconSide) + kHeaderPadding);
}

void KTKeyboardShortcutsWindowController::_setConstraints()
{
    View& content = *_window;
    View& scroll = View::of(*_scrollView);
    for (View* view : {static_cast<View*>(_backgroundView.data()), &scroll}) {
        view->pin(Attribute::Top, content, kTopMargin);
        view->pin(Attribute::Left, content);
        view->pin(Attribute::Right, content);
        view->pin(Attribute::Bottom, content);
    }
    scroll.setContentCompressionResistancePriority(kLowResistance, Qt::Horizontal);
    scroll.setContentCompressionResistancePriority(kLowResistance, Qt::Vertical);

    // The document view is sized by hand: the scroll view places it. It
    // spans the visible width, so that nothing scrolls sideways.
    const double headerHeight = _headerHeight();
    // The extra row covers the 30 above the table and the rules, whose height of 1 makes each step
    // 51 instead of 50. With 12 fields and a header of 148 the container is 798 high and the last
    // row ends at 779. Each further command takes 1 from that spare 19, so it is used up at 30
    // commands.
    const auto rows = static_cast<double>(_shortcutLabels.size() + 1);
    // A scroll bar 15 wide leaves 565. The rules' right inset below then becomes 25, ending them
    // at 540, which is 40 short of the window's 580.
    const int width = kContentSize.width() - _scrollView->verticalScrollBar()->sizeHint().width();
    _shortcutsContainer->setFixedSize(width, static_cast<int>(rows * kRowPitch + headerHeight));
    View& container = *_shortcutsContainer;

    View& header = *_commandsHeader;
    header.pin(Attribute::Top, container);
    header.pin(Attribute::Left, container);
    header.pin(Attribute::Width, container);
    header.pinHeight(headerHeight);
    View& icon = View::of(*_iconView);
    icon.pin(Attribute::Top, header, kIconTop);
    icon.pin(Attribute::Left, header, kIconLeft);
    icon.pinSize({kIconSide, kIconSide});
    View& title = *_windowTitle;
    title.pin(Attribute::Top, header, kTitleTop);
    (title.leftAnchor() == icon.rightAnchor() + kTitleLeftOfIcon)->setActive(true);
    // pin() adds its constant to the other view's edge, so an inset from the right is negative.
    title.pin(Attribute::Right, header, -kTitleRightInset);
    View& description = *_windowDescription;
    (description.topAnchor() == title.bottomAnchor() + kDescriptionSpacing)->setActive(true);
    description.pin(Attribute::Left, title);
    description.pin(Attribute::Right, title);

    // Keys in words ("Ctrl+Left or Ctrl+Right") may need more than the key
    // column's width: it widens into the name column, whose texts are short.
    int widestKeys = 0;
    for (const auto& keys : _shortcutValues) {
        widestKeys = std::max(widestKeys, keys->sizeHint().width());
    }
    // What the keys gain the names lose, so the right edge stays at 560: a widest text of 160
    // gives columns of 160 and 340. The name width is positive only while the widest text is below
    // 500.
    const double keysWidth = std::max<double>(kKeysWidth, widestKeys);
    const double nameWidth = kNameWidth - (keysWidth - kKeysWidth);

    for (std::size_t j = 0; j < _shortcutLabels.size(); ++j) {
        View& name = *_shortcutLabels[j];
        if (j == 0) {
            (name.topAnchor() == header.bottomAnchor() + kTableTop)->setActive(true);
        } else {
            // The rows form a chain down from the header: rule j - 1 hangs on the name above it,
            // and name j hangs on that rule.
            View& rule = *_rules[j - 1];
            (rule.topAnchor() == _shortcutLabels[j - 1]->bottomAnchor())->setActive(true);
            rule.pin(Attribute::Left, container, kRuleInset);
            // 40 in from the window's right edge, which the scroller overlaps.
            rule.pin(Attribute::Right, container, -(kRuleInset - (kContentSize.width() - width)));
            rule.pinHeight(1);
            (name.topAnchor() == rule.bottomAnchor() + kRuleToRow)->setActive(true);
        }
        name.pin(Attribute::Left, container, kNameLeft);
        name.pinSize({nameWidth, kRowHeight});
        View& keys = *_shortcutValues[j];
        // The keys follow their name field's top and right edge, so only the names need placing
        // down the table.
        keys.pin(Attribute::Top, name);
        (keys.leftAnchor() == name.rightAnchor() + kKeysSpacing)->setActive(true);
        keys.pinSize({keysWidth, kRowHeight});
    }
}
