/*
 * Keeps a list of past searches on top of the base search field and passes the line edit's typing
 * and clear events on as signals. Setting the autosave name loads the list, and a recorded Return
 * writes the whole list back under that name.
 */
#include "location/KTLocationSearchField.h"

#include "platform/defaults/UserDefaults.h"

#include <QAction>
#include <QKeyEvent>

namespace {

// Qt names the action behind a line edit's clear button so.
const auto kClearActionName = QStringLiteral("_q_qlineeditclearaction");

} // namespace

KTLocationSearchField::KTLocationSearchField(QWidget* parent)
    : KTSearchTextField(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { Q_EMIT userChangedText(); });
    // Looked up once, here: the base constructor must already have enabled the clear button, or
    // clearPressed() is never connected.
    if (auto* clear = findChild<QAction*>(kClearActionName)) {
        // Queued behind the line edit's own handling, which empties the text first.
        connect(
            clear, &QAction::triggered, this, [this] { Q_EMIT clearPressed(); }, Qt::QueuedConnection);
    }
}

// Cuts the loaded list to the maximum in force now, in memory only. Raising the maximum later does
// not bring the cut entries back, so set the maximum first.
void KTLocationSearchField::setRecentsAutosaveName(const QString& name)
{
    _recentsAutosaveName = name;
    _recentSearches = name.isEmpty()
                          ? QStringList()
                          : platform::UserDefaults::standard().stringArrayForKey(name).value_or(QStringList());
    if (_recentSearches.size() > _maximumRecents) {
        _recentSearches = _recentSearches.mid(0, _maximumRecents);
    }
}

void KTLocationSearchField::setMaximumRecents(int maximum)
{
    // A negative maximum counts as zero, which keeps no recents.
    _maximumRecents = std::max(0, maximum);
    if (_recentSearches.size() > _maximumRecents) {
        _recentSearches = _recentSearches.mid(0, _maximumRecents);
    }
}

void KTLocationSearchField::focusOutEvent(QFocusEvent* event)
{
    KTSearchTextField::focusOutEvent(event);
    _editing = false;
}

void KTLocationSearchField::mousePressEvent(QMouseEvent* event)
{
    KTSearchTextField::mousePressEvent(event);
    _editing = false;
}

void KTLocationSearchField::userEdited()
{
    if (!_editing) {
        _editing = true;
        Q_EMIT editingBegan();
    }
    Q_EMIT userChangedText();
}

void KTLocationSearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        _editing = false;
        const bool handled = _returnHandler && _returnHandler();
        if (!handled) {
            // Reads the text after the handler has run, so a change made by the handler is what
            // gets recorded.
            recordRecentSearch(text());
        }
    }
    KTSearchTextField::keyPressEvent(event);
}

void KTLocationSearchField::recordRecentSearch(const QString& text)
{
    const QString search = text.trimmed();
    if (search.isEmpty() || _recentsAutosaveName.isEmpty()) {
        return;
    }
    // Removing before prepending moves a repeat to the front: searching "cafe" with "park", "cafe"
    // stored gives "cafe", "park". The match is case-sensitive, so "Cafe" would be a separate
    // entry.
    _recentSearches.removeAll(search);
    _recentSearches.prepend(search);
    if (_recentSearches.size() > _maximumRecents) {
        _recentSearches = _recentSearches.mid(0, _maximumRecents);
    }
    platform::UserDefaults::standard().setStringArray(_recentSearches, _recentsAutosaveName);
}
