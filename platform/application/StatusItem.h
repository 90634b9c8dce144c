#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

class QMenu;
class QSystemTrayIcon;

namespace platform {

// An item in the desktop's system tray: an image with a short text (a
// count) drawn beside it, highlighted while its panel is open. The state is
// kept as a model that callers and tests read whether or not a tray exists.
// Shown in the tray from creation until remove(). Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    // The length is the item's width in points; its height is thickness().
    explicit StatusItem(double length, QObject* parent = nullptr);
    ~StatusItem() override;

    double length() const;
    void setLength(double length);

    // The text drawn into the icon; empty draws the image alone.
    QString text() const;
    void setText(const QString& text);

    bool isHighlighted() const;
    void setHighlighted(bool highlighted);

    // The picture drawn in the item, centred (shifted left while a text
    // shows). The tray takes the changes of the setters at the next turn of
    // the event loop, all at once.
    QImage image() const;
    void setImage(const QImage& image);

    // What the tray shows: length() × thickness() points at twice the pixel
    // density, the image with the text drawn in, a highlight behind both
    // while highlighted.
    QImage renderedIcon() const;

    // The font the text is drawn with, for measuring the length it needs.
    static QFont textFont();

    // The item's geometry on screen, or an empty rectangle when the tray
    // gives none (or there is no tray, or the item was removed).
    QRect globalRect() const;

    // The context menu; the caller keeps ownership.
    void setMenu(QMenu* menu);

    // Takes the item out of the tray for good; the model stays readable.
    void remove();
    bool isRemoved() const;

    // The height of the status bar's items, in points.
    static double thickness();

signals:
    // The user clicked the item (the primary button).
    void activated();

private:
    void _scheduleTrayIconUpdate();
    void updateTrayIcon();

    double _length;
    QString _text;
    bool _highlighted = false;
    QImage _image;
    bool _removed = false;
    bool _trayIconUpdatePending = false;
    QSystemTrayIcon* _trayIcon; // a child
};

} // namespace platform
