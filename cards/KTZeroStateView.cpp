/*
 * Builds a picture with one text above it and one below, sizes them to the window and fades them
 * in. The constructor pins the parts with provisional sizes; a layout pass then picks the fonts
 * and the picture's size first and measures the texts with those fonts afterwards. A change of the
 * layout mode sets nothing itself, it only asks for such a pass on the main thread. The fades and
 * the alpha reset run as separate calls that hold a guarded pointer, so a call that outlives the
 * view does nothing.
 */
#include "cards/KTZeroStateView.h"

#include "model/KTDispatch.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/view/ViewAnimator.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"

#include <QPalette>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Attribute;

constexpr double kIllustrationRaise = 30;
constexpr double kTextSpacing = 30;
constexpr double kTextInset = 40;
// Both texts have this height until the first layout pass measures them.
constexpr double kInitialTextHeight = 40;
constexpr KTFontSizeStyle kTextSizeStyle = 3;

constexpr QSizeF kSmallIllustrationSize(140, 90);
constexpr QSizeF kMediumIllustrationSize(160, 103);
constexpr QSizeF kLargeIllustrationSize(183, 118);

constexpr double kIllustrationFadeDelay = 0.1;
constexpr double kIllustrationFadeDuration = 0.4;
constexpr double kTextFadeDelay = 0.2;
constexpr double kTextFadeDuration = 0.6;

const QString kTextColor = QStringLiteral("#CEC8E6");
const QString kIllustrationName = QStringLiteral("zeroState");
const QString kTitleKey = QStringLiteral("Zero_State_Label");
const QString kSubtitleKey = QStringLiteral("Zero_State_Mac_Subtitle");
const QString kAccessibilityTitleKey = QStringLiteral("Zero_State_Accessibility_Title_Label");
const QString kAccessibilitySubtitleKey = QStringLiteral("Zero_State_Accessibility_Subtitle_Mac_Label");
const QString kAccessibilityFormat = QStringLiteral("%1, %2");

// Worked out anew on each call; a changed window width reaches the labels when a layout pass calls
// this again.
QFont currentFont()
{
    return KTFont::appFontWithSizeStyle(kTextSizeStyle,
                                        KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

// The title's kerning is part of its text; the font carries it here, so it
// is kept whenever the font is replaced.
QFont titleFont()
{
    QFont font = currentFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, platform::ui::AttributedString::kAllCapsKerning);
    return font;
}

// A centred, transparent label the user can neither edit nor select.
void styleLabel(KTTextView& label, const QString& text)
{
    label.setReadOnly(true);
    label.setTextInteractionFlags(Qt::NoTextInteraction);
    label.setFocusPolicy(Qt::NoFocus);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Text, KTColor::colorFromHexString(kTextColor));
    label.setPalette(palette);
    // The alignment sits in the document's default option and not in a block's format, so it also
    // holds for text set later.
    QTextOption option = label.document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    label.document()->setDefaultTextOption(option);
    label.setString(text);
}

void applyFont(KTTextView& label, const QFont& font)
{
    // Re-applied on every layout pass: setting an equal font would only ask for another.
    if (label.font() != font) {
        label.setFont(font);
        // Another font changes the height the text needs, and that is measured in
        // layoutSubviews(). Asked for from within a pass, the next one finds the font equal and
        // the chain ends there.
        label.setNeedsLayout();
    }
}

void fadeIn(const std::vector<platform::ui::View*>& views, double duration)
{
    // The views are captured by reference and the callers pass temporary lists, so the group has
    // to run its function before this one returns.
    AnimationContext::runAnimationGroup([&views, duration](AnimationContext& context) {
        context.setDuration(duration);
        for (platform::ui::View* view : views) {
            view->animator().setAlpha(1);
        }
    });
}

} // namespace

KTZeroStateView::KTZeroStateView(QWidget* parent)
    : KTView(parent)
    , _userSettings(&KTSettingsObject::sharedSettings())
{
    _titleLabel = new KTTextView;
    styleLabel(*_titleLabel, platform::Localized(kTitleKey).toUpper());
    _subtitleLabel = new KTTextView;
    styleLabel(*_subtitleLabel, platform::Localized(kSubtitleKey));
    _illustration = new KTImageView;
    _illustration->setImage(platform::ui::Image::named(kIllustrationName));

    addSubview(*_titleLabel);
    addSubview(*_subtitleLabel);
    addSubview(*_illustration);

    KTImageView& illustration = *_illustration;
    illustration.pin(Attribute::CenterX, *this);
    // Kept so that layoutSubviews() can move the picture; the raise above the centre is first set
    // there.
    illustration.setCenterYConstraint(illustration.pin(Attribute::CenterY, *this));
    const platform::ui::SizeConstraints size = illustration.pinSize(kLargeIllustrationSize);
    illustration.setWidthConstraint(size.width);
    illustration.setHeightConstraint(size.height);
    // Needs the width and height constraints stored just above, as it writes to both; it replaces
    // the large size by the one of the current layout mode.
    _updateFontsAndSizing();

    (_titleLabel->bottomAnchor() == illustration.topAnchor() - kTextSpacing)->setActive(true);
    (_subtitleLabel->topAnchor() == illustration.bottomAnchor() + kTextSpacing)->setActive(true);
    for (KTTextView* label : {_titleLabel.data(), _subtitleLabel.data()}) {
        label->pin(Attribute::Left, *this, kTextInset);
        label->pin(Attribute::Right, *this, -kTextInset);
        label->setHeightConstraint(label->pinHeight(kInitialTextHeight));
    }

    _layoutModeObservation = _userSettings->addObserverForKey(
        KTSettingsKey::windowLayoutMode,
        [view = QPointer<KTZeroStateView>(this)](const QString&, platform::Observable::Change change) {
            // A change is reported in more than one phase, and the new mode can be read once it is
            // done. The report may come on any thread, hence the detour to the main thread before
            // the view is touched.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            KTRunOnMainThread([view] {
                if (view) {
                    view->setNeedsLayout();
                }
            });
        });
    // Hiding also makes the parts transparent, ready for the first fade.
    setHidden(true);
}

KTZeroStateView::~KTZeroStateView()
{
    // Ended before the members go, so that no new report starts. A call already queued finds its
    // guarded pointer null and returns.
    _layoutModeObservation.reset();
}

void KTZeroStateView::animateIn()
{
    // The parts are still transparent from the last hiding, so showing the view reveals nothing
    // until the fades start.
    setHidden(false);
    const QPointer<KTZeroStateView> view(this);
    KTRunOnMainThreadAfterDelay(
        [view] {
            if (view) {
                fadeIn({view->_illustration.data()}, kIllustrationFadeDuration);
            }
        },
        kIllustrationFadeDelay);
    KTRunOnMainThreadAfterDelay(
        [view] {
            if (view) {
                fadeIn({view->_titleLabel.data(), view->_subtitleLabel.data()}, kTextFadeDuration);
            }
        },
        kTextFadeDelay);
}

void KTZeroStateView::setVisible(bool visible)
{
    KTView::setVisible(visible);
    // Showing leaves the alphas alone: after a hiding, setVisible(true) by itself shows a view
    // with transparent parts, and animateIn() is what brings them back.
    if (!visible) {
        _resetAlpha();
    }
}

QString KTZeroStateView::accessibilityLabel() const
{
    return kAccessibilityFormat.arg(platform::Localized(kAccessibilityTitleKey),
                                    platform::Localized(kAccessibilitySubtitleKey));
}

QSizeF KTZeroStateView::illustrationSizeForLayoutMode(std::uint64_t windowLayoutMode)
{
    switch (windowLayoutMode) {
    case KTWindowLayoutModeSmall:
        return kSmallIllustrationSize;
    case KTWindowLayoutModeMedium:
        return kMediumIllustrationSize;
    default:
        return kLargeIllustrationSize;
    }
}

void KTZeroStateView::layoutSubviews()
{
    // Painting only draws: what the window's width and the layout mode pick is set here.
    _updateFontsAndSizing();
    KTView::layoutSubviews();
    _illustration->centerYConstraint()->setConstant(-kIllustrationRaise);
    // Comes after the fonts are set, because each label is measured with the font it has at that
    // moment.
    _updateTextHeights();
}

void KTZeroStateView::_updateFontsAndSizing()
{
    const QSizeF size = illustrationSizeForLayoutMode(_userSettings->windowLayoutMode());
    applyFont(*_titleLabel, titleFont());
    applyFont(*_subtitleLabel, currentFont());
    _illustration->widthConstraint()->setConstant(size.width());
    _illustration->heightConstraint()->setConstant(size.height());
}

void KTZeroStateView::_updateTextHeights()
{
    // Measured in single precision, as the view's width was.
    const double width = std::ceil(static_cast<float>(bounds().width() - 2 * kTextInset));
    for (KTTextView* label : {_titleLabel.data(), _subtitleLabel.data()}) {
        const QRectF rect = KTHelpers::_rectForText(label->string(), label->font(), width, std::nullopt);
        // Rounded outwards at both edges so that no row is clipped: a rectangle from -0.5 to 37.2
        // gives 38 - (-1) = 39. The width is rounded up likewise, a view 400.5 wide measuring at
        // 321.
        label->heightConstraint()->setConstant(std::ceil(rect.bottom()) - std::floor(rect.top()));
    }
}

void KTZeroStateView::_resetAlpha()
{
    KTRunOnMainThread([view = QPointer<KTZeroStateView>(this)] {
        if (!view) {
            return;
        }
        // A group of its own without duration, so that the parts are transparent
        // at once even when the hiding happens inside someone's animation.
        AnimationContext::runAnimationGroup([view](AnimationContext& context) {
            context.setDuration(0);
            // Pointers to two different classes cannot share one brace list, so each is cast to
            // the common base.
            for (platform::ui::View* part : {static_cast<platform::ui::View*>(view->_titleLabel.data()),
                                             static_cast<platform::ui::View*>(view->_subtitleLabel.data()),
                                             static_cast<platform::ui::View*>(view->_illustration.data())}) {
                part->animator().setAlpha(0);
            }
        });
    });
}
