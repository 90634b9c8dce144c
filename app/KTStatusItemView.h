#pragma once

#include "platform/ui/image/Image.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform {
class StatusItem;
}

// The face of the status item in menu-bar mode: the application's icon and
// the number of due reminders beside it, highlighted while the panel is
// open. The tray draws the item from the state kept here (image, text,
// highlight, length). Main thread only.
class KTStatusItemView : public QObject {
    Q_OBJECT

public:
    // Takes over the item's face: its length stays until the first
    // setCount(), its image becomes the icon for the current menu bar.
    // The item is not owned.
    explicit KTStatusItemView(platform::StatusItem* statusItem, QObject* parent = nullptr);
    ~KTStatusItemView() override;

    // The icon: "menuBarIcon", or "menuBarIcon_white" on a dark menu bar or
    // while highlighted.
    const platform::ui::Image& image() const { return _image; }
    QString imageName() const { return _imageName; }

    bool isHighlighted() const { return _highlighted; }
    // Redraws the item when the value changes.
    void onSetHighlighted(bool highlighted);

    // Run on a click on the item (the view's target and action).
    void setAction(std::function<void()> action) { _action = std::move(action); }
    // What a click on the item does: runs the action. The panel it shows or
    // hides sets the highlight.
    void press();

    // The count label's text: "" for 0, the number up to 99, "99+" above.
    QString countText() const { return _countText; }
    // Shows the count and makes the item as long as the icon, the spacing
    // (15 with a count, 10 without) and the text's width together.
    void setCount(std::uint64_t count);

    // The item's rectangle on screen; empty when the tray gives none.
    QRect globalRect() const;

    // Whether the menu bar (the desktop's panel) is dark: its window colour
    // is darker than middle grey.
    static bool isMenuBarDark();
    // The text's width in the count's font, rounded up.
    static double textWidth(const QString& text);

private:
    // Redraws the item when the icon's name changes.
    void _updateImage();

    QPointer<platform::StatusItem> _statusItem;
    platform::ui::Image _image;
    QString _imageName;
    bool _highlighted = false;
    std::function<void()> _action;
    QString _countText;
};
