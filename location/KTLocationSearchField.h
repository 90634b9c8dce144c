#pragma once

#include "toolkit/KTSearchTextField.h"

#include <QString>
#include <QStringList>

#include <functional>

// The location picker's search field: the search field that remembers the
// texts searched with Return, newest first, without repeats, at most
// maximumRecents of them, in the standard user defaults under its
// autosave name. It reports the start of editing (the first change by the
// user after the field got the focus, was clicked, or ended editing with
// Return or its clear button; not the focus alone, which the field may get
// when its window opens), each change by the user (typing, deleting; not
// text set by code), Return and its clear button. Main thread only.
class KTLocationSearchField : public KTSearchTextField {
    Q_OBJECT

public:
    explicit KTLocationSearchField(QWidget* parent = nullptr);

    // No recents are kept without a name; setting it reads them.
    const QString& recentsAutosaveName() const { return _recentsAutosaveName; }
    void setRecentsAutosaveName(const QString& name);
    int maximumRecents() const { return _maximumRecents; }
    void setMaximumRecents(int maximum);
    const QStringList& recentSearches() const { return _recentSearches; }

    // Return: the handler runs first; unless it answers true (handled), the
    // text becomes the newest recent search.
    void setReturnHandler(std::function<bool()> handler) { _returnHandler = std::move(handler); }

Q_SIGNALS:
    void editingBegan();
    void userChangedText();
    void clearPressed();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recordRecentSearch(const QString& text);
    void userEdited();

    QString _recentsAutosaveName;
    int _maximumRecents = 10;
    QStringList _recentSearches;
    std::function<bool()> _returnHandler;
    bool _editing = false;
};
