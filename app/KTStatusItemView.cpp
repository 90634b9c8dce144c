/*
 * Keeps the icon, count text and highlight of a status item and pushes each change to it. A
 * highlight change picks the icon again, while a new count sets the text and then the length,
 * which is measured from the current icon. The item is held weakly, so it is tested before each
 * use and the state here stays valid without it.
 */
#include "app/KTStatusItemView.h"

#include "platform/application/StatusItem.h"
#include "toolkit/KTHelpers.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t kLargestShownCount = 99;
constexpr double kSpacingWithCount = 15;
constexpr double kSpacingWithoutCount = 10;
constexpr int kMiddleLightness = 128;
// Trays scale icons for their own density; twice the points keeps them sharp.
constexpr qreal kImageScale = 2;

const QString kIconName = QStringLiteral("menuBarIcon");
const QString kWhiteIconName = QStringLiteral("menuBarIcon_white");
const QString kOverflowText = QStringLiteral("99+");

} // namespace

KTStatusItemView::KTStatusItemView(platform::StatusItem* statusItem, QObject* parent)
    : QObject(parent)
    , _statusItem(statusItem)
{
    if (_statusItem) {
        connect(_statusItem, &platform::StatusItem::activated, this, &KTStatusItemView::press);
    }
    // Must run before the first setCount(), which reads the icon's width for the item's length.
    _updateImage();
}

KTStatusItemView::~KTStatusItemView() = default;

void KTStatusItemView::onSetHighlighted(bool highlighted)
{
    if (_highlighted == highlighted) {
        return;
    }
    _highlighted = highlighted;
    if (_statusItem) {
        _statusItem->setHighlighted(highlighted);
    }
    _updateImage();
}

void KTStatusItemView::setCount(std::uint64_t count)
{
    if (count == 0) {
        _countText.clear();
    } else if (count <= kLargestShownCount) {
        _countText = QString::number(count);
    } else {
        _countText = kOverflowText;
    }
    const double spacing = count > 0 ? kSpacingWithCount : kSpacingWithoutCount;
    if (_statusItem) {
        _statusItem->setText(_countText);
        // With an icon 20 wide and "99+" measuring 24, the length is 20 + 15 + 24 = 59.
        _statusItem->setLength(_image.size().width() + spacing + textWidth(_countText));
    }
}

QRect KTStatusItemView::globalRect() const
{
    return _statusItem ? _statusItem->globalRect() : QRect();
}

void KTStatusItemView::press()
{
    if (_action) {
        _action();
    }
}

bool KTStatusItemView::isMenuBarDark()
{
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < kMiddleLightness;
}

double KTStatusItemView::textWidth(const QString& text)
{
    // The unlimited width keeps the text on one line. Rounding up, 23.2 to 24 for example, keeps
    // the last digit from being cut.
    return std::ceil(KTHelpers::_rectForText(text, platform::StatusItem::textFont(),
                                             std::numeric_limits<double>::infinity(), std::nullopt)
                         .width());
}

void KTStatusItemView::_updateImage()
{
    const QString name = isMenuBarDark() || _highlighted ? kWhiteIconName : kIconName;
    // An unchanged name means the item already has this picture, so nothing is rendered again.
    if (name == _imageName) {
        return;
    }
    _imageName = name;
    _image = platform::ui::Image::named(name);
    if (_statusItem) {
        _statusItem->setImage(_image.rendered(_image.size(), kImageScale));
    }
}
