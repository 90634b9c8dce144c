/*
 * Extends the push button with a choice of two titles, a hand-drawn check box and delegate
 * callbacks. Title setters and the toggled signal all lead to _applyTitle(), which copies the
 * title now due into the button's real text, font and palette; sizing and painting then read only
 * those. Momentary and toggle buttons are painted by the base class, while a switch is measured
 * and drawn here from one set of constants. A left press is stored until its release, when the
 * delegate is told.
 */
#include "toolkit/KTButton.h"

#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTColor.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The check box of a switch: a rounded square left of the title.
constexpr double kSwitchBoxSide = 14;
constexpr double kSwitchBoxRadius = 3;
constexpr double kSwitchTitleSpacing = 6;
constexpr double kSwitchFocusRingWidth = 2;
constexpr double kSwitchDisabledOpacity = 0.4;
const QString kSwitchBorderColor = QStringLiteral("#b3b3b3");
const QString kSwitchOnColor = QStringLiteral("#8269A8");
const QString kSwitchTitleColor = QStringLiteral("#333333");
constexpr double kFocusRingAlpha = 0.5;

} // namespace

KTButton::KTButton(QWidget* parent)
    : QPushButton(parent)
    , View(this)
{
    // The title due depends on the checked state, so it is applied again on each toggle. Without
    // the guard, a button titled through setText() would have its text replaced by the empty
    // _title.
    connect(this, &QPushButton::toggled, this, [this] {
        if (_hasTitles) {
            _applyTitle();
        }
    });
}

KTButton::~KTButton() = default;

KTButtonDelegate* KTButton::ktDelegate() const
{
    // The QPointer turns null when the delegate's object is destroyed, so the raw pointer beside
    // it is handed out only while that object lives.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTButton::setKtDelegate(KTButtonDelegate* delegate)
{
    _ktDelegate = delegate;
    // The cast finds the QObject side of the delegate. It gives null for a delegate that is not a
    // QObject, and ktDelegate() then answers null as if none were set.
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTButton::setButtonType(KTButtonType type)
{
    _buttonType = type;
    setCheckable(type != KTButtonType::MomentaryPushIn);
    if (type == KTButtonType::Switch) {
        setFlat(true);
        KTColor::setTextColor(*this, KTColor::colorFromHexString(kSwitchTitleColor), QPalette::ButtonText);
    }
    updateGeometry();
    invalidateIntrinsicContentSize();
    update();
}

void KTButton::setTitle(const QString& title)
{
    setAttributedTitle(platform::ui::AttributedString(title));
}

void KTButton::setAlternateTitle(const QString& title)
{
    setAttributedAlternateTitle(platform::ui::AttributedString(title));
}

void KTButton::setAttributedTitle(const platform::ui::AttributedString& title)
{
    _title = title;
    _hasTitles = true;
    _applyTitle();
}

void KTButton::setAttributedAlternateTitle(const platform::ui::AttributedString& title)
{
    _alternateTitle = title;
    _hasTitles = true;
    _applyTitle();
}

const platform::ui::AttributedString& KTButton::shownTitle() const
{
    // An alternate title counts as soon as it has been set, even to an empty string; until then a
    // checked button keeps showing the main title.
    return isChecked() && _alternateTitle ? *_alternateTitle : _title;
}

void KTButton::_applyTitle()
{
    const platform::ui::AttributedString& title = shownTitle();
    // The title's font and colour stand in for the button's own while it is shown.
    if (title.font() || title.kerning() != 0) {
        // Saved only when nothing is saved yet: when one styled title follows another, font() is
        // already the first title's font and must not be taken for the button's own.
        if (!_plainFont) {
            _plainFont = font();
        }
        QFont shownFont = title.font().value_or(*_plainFont);
        // Set even for a kerning of 0, so the title's kerning replaces any letter spacing the font
        // brings along.
        shownFont.setLetterSpacing(QFont::AbsoluteSpacing, title.kerning());
        setFont(shownFont);
    } else if (_plainFont) {
        // The exchange empties the saved font as it is restored, so the next styled title saves
        // the button's font afresh.
        setFont(*std::exchange(_plainFont, std::nullopt));
    }
    if (title.foregroundColor()) {
        if (!_plainPalette) {
            _plainPalette = palette();
        }
        // Starting from the current palette changes just these two text roles and keeps the other
        // colours.
        QPalette shownPalette = palette();
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
            shownPalette.setColor(role, *title.foregroundColor());
        }
        setPalette(shownPalette);
    } else if (_plainPalette) {
        setPalette(*std::exchange(_plainPalette, std::nullopt));
    }
    setText(title.string());
    updateGeometry();
    invalidateIntrinsicContentSize();
}

QRectF KTButton::_switchBoxRect() const
{
    // Rounded down to a whole pixel to keep the box edges crisp: at height 19, (19 - 14) / 2 = 2.5
    // becomes 2. The left offset leaves room for the focus ring.
    const double top = std::floor((height() - kSwitchBoxSide) / 2);
    return {kSwitchFocusRingWidth, top, kSwitchBoxSide, kSwitchBoxSide};
}

QSize KTButton::sizeHint() const
{
    if (_buttonType != KTButtonType::Switch) {
        return QPushButton::sizeHint();
    }
    const QFontMetricsF metrics(font(), this);
    // The ring's room is counted on both sides whether or not it is drawn, so gaining focus does
    // not change the size. The box takes 14 + 2 * 2 = 18; a title 40.2 wide makes it 18 + 6 + 40.2
    // = 64.2, rounded up to 65.
    const double box = kSwitchBoxSide + 2 * kSwitchFocusRingWidth;
    const double titleWidth = text().isEmpty() ? 0 : kSwitchTitleSpacing + metrics.horizontalAdvance(text());
    const double height = std::max(box, std::ceil(metrics.height()));
    return {static_cast<int>(std::ceil(box + titleWidth)), static_cast<int>(height)};
}

void KTButton::paintEvent(QPaintEvent* event)
{
    if (_buttonType != KTButtonType::Switch) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(kSwitchDisabledOpacity);
    }
    const QRectF box = _switchBoxRect();
    const QColor onColor = KTColor::colorFromHexString(kSwitchOnColor);
    if (hasFocus()) {
        QColor ring = onColor;
        ring.setAlphaF(kFocusRingAlpha);
        painter.setPen(QPen(ring, kSwitchFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // Half the ring's width, 1, puts the stroke's inner edge on the box and its outer edge 2
        // outside, filling the margin exactly. The radius grows by the same 1 to keep the corners
        // concentric.
        const double outset = kSwitchFocusRingWidth / 2;
        painter.drawRoundedRect(box.adjusted(-outset, -outset, outset, outset), kSwitchBoxRadius + outset,
                                kSwitchBoxRadius + outset);
    }
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(onColor);
        painter.drawRoundedRect(box, kSwitchBoxRadius, kSwitchBoxRadius);
        QPainterPath tick;
        tick.moveTo(box.left() + 3.5, box.center().y() + 0.2);
        tick.lineTo(box.left() + 6, box.bottom() - 3.8);
        tick.lineTo(box.right() - 3.2, box.top() + 4);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(KTColor::colorFromHexString(kSwitchBorderColor), 1));
        painter.setBrush(Qt::white);
        // The half-pixel inset keeps the 1-wide border within the box, so the off state has the
        // same outer size as the filled on state.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kSwitchBoxRadius, kSwitchBoxRadius);
    }
    if (text().isEmpty()) {
        return;
    }
    // Gives 16 + 2 + 6 = 24, the same 18 + 6 that sizeHint() reserves before the title.
    const double titleLeft = box.right() + kSwitchFocusRingWidth + kSwitchTitleSpacing;
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(QRectF(titleLeft, 0, width() - titleLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void KTButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Qt's event is valid only during this handler, so a copy is kept for the release.
        _pressEvent.reset(event->clone());
    }
    QPushButton::mousePressEvent(event);
}

void KTButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (KTButtonDelegate* delegate = ktDelegate()) {
            // Accepted beforehand so that a delegate which ignores the event can be told apart
            // from one that handled it.
            event->accept();
            delegate->didRightClick(*this, *event);
            if (event->isAccepted()) {
                return;
            }
        }
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // The click ends with the release: the action goes out first, then the delegate hears of the press.
    QPushButton::mouseReleaseEvent(event);
    // A release outside the button also passes this test, so the delegate hears of the press even
    // when no click was sent.
    if (event->button() != Qt::LeftButton || !_pressEvent) {
        return;
    }
    // Taken out of the member before the call, so a press handled while the delegate runs can
    // store its own event without destroying this one.
    const std::unique_ptr<QMouseEvent> press = std::move(_pressEvent);
    if (KTButtonDelegate* delegate = ktDelegate()) {
        delegate->didMouseClick(*this, *press);
    }
}
