#pragma once

#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class KTImageView;

// The commands the shortcuts window lists, in its order.
enum class KTShortcutCommand {
    NewReminder,
    SaveReminder,
    EditTopCard,
    CompleteTopCard,
    SkipTopCard,
    SnoozeTopCard,
    UndoLastAction,
    Search,
    ToggleList,
    Exit,
    OpenPreferences,
};

// The keys bound to a command where the application binds it (the main
// menu, the tab container), first binding first; none for a command with no key.
using KTShortcutBindings = std::function<QList<QKeySequence>(KTShortcutCommand command)>;

// The small fixed-size window that lists the keyboard shortcuts: the
// application icon, a title and a description, then a table of the eleven
// commands under a header row, each with the keys really bound to it, in
// the desktop's own text for keys ("Ctrl+N"; several bindings joined by the
// localized "Shortcut_Keys_Alternatives"). It binds nothing itself.
//
// Built at 580 x 420 content, centred on the primary screen, not resizable;
// the table scrolls vertically. The controller owns its window. Main thread only.
class KTKeyboardShortcutsWindowController : public QObject {
    Q_OBJECT

public:
    explicit KTKeyboardShortcutsWindowController(KTShortcutBindings bindings);
    ~KTKeyboardShortcutsWindowController() override;

    QWidget* window() const;
    // Shows the window (restored when minimized) and makes it key and front.
    void showWindow();

    // The name column: the header field, then one field per command (12 in all).
    const std::vector<QPointer<KTTextField>>& shortcutLabels() const { return _shortcutLabels; }
    // The key column, in the same order (12).
    const std::vector<QPointer<KTTextField>>& shortcutValues() const { return _shortcutValues; }
    // One line above each command's row (11).
    const std::vector<QPointer<KTView>>& rules() const { return _rules; }
    QScrollArea* scrollView() const { return _scrollView; }
    KTView* shortcutsContainer() const { return _shortcutsContainer; }
    KTView* commandsHeader() const { return _commandsHeader; }
    KTView* backgroundView() const { return _backgroundView; }
    KTImageView* iconView() const { return _iconView; }
    KTTextView* windowTitle() const { return _windowTitle; }
    KTTextView* windowDescription() const { return _windowDescription; }

    // The commands in display order, each with the localization key of its name.
    static const std::vector<std::pair<KTShortcutCommand, QString>>& commands();
    // The keys as the window shows them: each sequence in the desktop's
    // native text, alternatives joined; "" for none.
    static QString keysText(const QList<QKeySequence>& keys);

    // The first content rectangle: x = ceil((screen width - 580) / 2),
    // y = (screen height - 420) / 2, 580 x 420; a missing screen counts as 0 x 0.
    static QRect _windowSize();
    static int _xOffset();
    // The header block's height: ceil(max(ceil(title + description), 78) + 70),
    // the texts measured at their width; 148 with short texts.
    double _headerHeight() const;

private:
    void _customize();
    void _prepareViews();
    void _setConstraints();

    KTShortcutBindings _bindings;
    std::unique_ptr<KTView> _window;
    std::vector<QPointer<KTTextField>> _shortcutLabels;
    std::vector<QPointer<KTTextField>> _shortcutValues;
    std::vector<QPointer<KTView>> _rules;
    QPointer<QScrollArea> _scrollView;
    QPointer<KTView> _shortcutsContainer;
    QPointer<KTView> _commandsHeader;
    QPointer<KTView> _backgroundView;
    QPointer<KTImageView> _iconView;
    QPointer<KTTextView> _windowTitle;
    QPointer<KTTextView> _windowDescription;
};
