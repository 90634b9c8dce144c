/*
 * Lays out a card that asks for access: an icon, a label, a title, a rule and a subtitle in one
 * column, with up to two buttons along the bottom. _setUp builds the subviews, ties them together
 * with constraints and starts watching the window layout mode; it must run before the title
 * setters, which use the subviews directly. From then on, new text, fonts, button choices or
 * bounds lead to recomputed constraint constants rather than new constraints. Button taps go to
 * the delegate with the card as argument.
 */
#include "toolkit/KTBasePermissionsView.h"

#include "model/KTDispatch.h"
#include "platform/strings/Localized.h"
#include "platform/ui/text/AttributedString.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTBasePermissionsViewDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QPalette>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace {

using platform::ui::Attribute;

constexpr double kCornerRadius = 8;
constexpr double kIconSize = 80;
constexpr double kTextInset = 36;
constexpr double kRuleSpacing = 30;
constexpr double kRuleWidth = 40;
constexpr double kRuleHeight = 1;
constexpr double kButtonInset = 20;
constexpr double kButtonHeight = 44;
constexpr double kButtonStartingWidth = 44;
constexpr double kButtonSpacing = 12;
constexpr double kLowPriority = 250;
constexpr unsigned kTitleMaximumLines = 2;

// The text block's share of the card's height.
constexpr double kTextWidthInset = 2 * kTextInset;
// Counted only while the action button is shown: it is taken off the available height and also
// moves the icon up.
constexpr double kButtonAllowance = 32;
constexpr double kVerticalMargins = 40;
constexpr double kRuleSpacings = 2 * kRuleSpacing;
// The icon sits a little above the block's centre.
constexpr double kIconRaise = 3;

constexpr KTFontSizeStyle kTitleSizeStyle = 0;
constexpr KTFontSizeStyle kSubtitleSizeStyle = 3;
constexpr KTFontSizeStyle kAllCapsSizeStyle = 4;
constexpr KTLargeButtonType kActionButtonType = 0;
constexpr KTLargeButtonType kDismissButtonType = 1;

const QString kAccentColor = QStringLiteral("#8269A8");
const QString kTitleColor = QStringLiteral("#333333");
const QString kSubtitleColor = QStringLiteral("#919191");

// Rounded in single precision, as the card's numbers were measured.
double roundedUp(double value)
{
    // Going through float drops tiny excesses: 130.000001 becomes 130 and stays 130, where a
    // ceiling taken in double would give 131.
    return std::ceil(static_cast<float>(value));
}

double roundedDown(double value)
{
    return std::floor(static_cast<float>(value));
}

KTPreferredFontSize preferredFontSize()
{
    // Read afresh at each call, so fonts asked for after a change of window size follow the new
    // size.
    return KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize());
}

// A centred, read-only text view on white.
void styleTextView(KTTextView& view, const QString& color, const QString& text)
{
    view.setReadOnly(true);
    KTColor::setTextColor(view, KTColor::colorFromHexString(color), QPalette::Text);
    view.setBackgroundColor(Qt::white);
    // Changes a copy of the document's own option, so its other settings survive when it is put
    // back.
    QTextOption option = view.document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    view.document()->setDefaultTextOption(option);
    view.setString(text);
}

} // namespace

// Creates no subviews; those come with _setUp.
KTBasePermissionsView::KTBasePermissionsView()
    : _userSettings(&KTSettingsObject::sharedSettings())
{
}

KTBasePermissionsView::~KTBasePermissionsView()
{
    // Ends the observation while the rest of the card is still whole. Work already handed to the
    // main thread is covered by the QPointer it holds.
    _layoutModeObservation.reset();
}

KTBasePermissionsViewDelegate* KTBasePermissionsView::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTBasePermissionsView::setDelegate(KTBasePermissionsViewDelegate* delegate)
{
    _delegate = delegate;
    // A delegate has to be a QObject too. For one that is not, the cast gives null, delegate()
    // then returns null and taps go nowhere.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTBasePermissionsView::onSetTitleString(const QString& title)
{
    _titleString = title;
    _titleLabel->setString(title);
    // The text's height decides whether the icon still fits, so new text means measuring again.
    _updateViewHeights();
}

void KTBasePermissionsView::onSetSubtitleString(const QString& subtitle)
{
    _subtitleString = subtitle;
    _subtitleLabel->setString(subtitle);
    _updateViewHeights();
}

void KTBasePermissionsView::onSetEnableButtonTitle(const QString& title)
{
    _enableButtonTitle = title;
    // No new measuring is needed, since the button's width comes from the card and not from its
    // title.
    _enableButton->onSetButtonLabel(title);
}

void KTBasePermissionsView::onSetShowDismissButton(bool show)
{
    _showDismissButton = show;
    // Enough here, because the text block's height budget depends on the action button and not on
    // this one.
    _configureForButtons();
}

void KTBasePermissionsView::onSetShowActionButton(bool show)
{
    _showActionButton = show;
    // The text block's allowance for the buttons changes with it.
    _updateViewHeights();
}

QFont KTBasePermissionsView::_titleFont()
{
    return KTFont::appFontWithSizeStyle(kTitleSizeStyle, preferredFontSize());
}

QFont KTBasePermissionsView::_subtitleFont()
{
    return KTFont::appFontWithSizeStyle(kSubtitleSizeStyle, preferredFontSize());
}

QFont KTBasePermissionsView::_allCaps()
{
    return KTFont::appFontWithSizeStyle(kAllCapsSizeStyle, preferredFontSize());
}

// This and the access methods below supply the card's first contents, read once in _addViews. They
// are empty here, except for the dismiss title.
platform::ui::Image KTBasePermissionsView::accessIcon() const
{
    return {};
}

QString KTBasePermissionsView::accessTitle() const
{
    return {};
}

QString KTBasePermissionsView::accessLabel() const
{
    return {};
}

QString KTBasePermissionsView::accessSubtitle() const
{
    return {};
}

QString KTBasePermissionsView::accessButtonTitle() const
{
    return {};
}

QString KTBasePermissionsView::accessDismissButtonTitle() const
{
    return platform::Localized(QStringLiteral("Cancel_Action"));
}

// The heights are worked out after the base class's pass because they read the label's frame. The
// flag covers just that call, telling _configureForButtons not to ask for another layout.
void KTBasePermissionsView::layoutSubviews()
{
    KTRoundedCornerView::layoutSubviews();
    _laysOut = true;
    _updateViewHeights();
    _laysOut = false;
}

void KTBasePermissionsView::_setUp()
{
    // The views must exist before _setConstraints, which dereferences them.
    _addViews();
    _setConstraints();
    _layoutModeObservation = _userSettings->addObserverForKey(
        KTSettingsKey::windowLayoutMode,
        [card = QPointer<KTBasePermissionsView>(this)](const QString&, platform::Observable::Change change) {
            // Changes are reported in more than one phase, and only Did, when the new value is in
            // place, is of use.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            // The card may be deleted before this closure runs, so it is checked again inside
            // rather than where it is queued.
            KTRunOnMainThread([card] {
                if (card) {
                    card->_updateFontsAndSizingForNewWindowSize();
                }
            });
        });
}

void KTBasePermissionsView::_addViews()
{
    setBackgroundColor(Qt::white);
    setCornerRadius(kCornerRadius);

    _icon = new KTImageView;
    _icon->setImage(accessIcon());
    addSubview(*_icon);

    _viewLabel = new KTTextField;
    _viewLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    KTColor::setTextColor(*_viewLabel, KTColor::colorFromHexString(kAccentColor), QPalette::WindowText);
    _viewLabel->setAutoFillBackground(true);
    // Read back after the text colour has been set, so that storing the palette with its white
    // background keeps that colour.
    QPalette labelPalette = _viewLabel->palette();
    labelPalette.setColor(QPalette::Window, Qt::white);
    _viewLabel->setPalette(labelPalette);
    _setLabelText(accessLabel());
    addSubview(*_viewLabel);

    _titleLabel = new KTTextView;
    _titleLabel->setMaximumNumberOfLines(kTitleMaximumLines);
    styleTextView(*_titleLabel, kTitleColor, accessTitle());
    addSubview(*_titleLabel);

    _rule = new KTView;
    _rule->setBackgroundColor(KTColor::colorFromHexString(kAccentColor));
    addSubview(*_rule);

    _subtitleLabel = new KTTextView;
    styleTextView(*_subtitleLabel, kSubtitleColor, accessSubtitle());
    addSubview(*_subtitleLabel);

    _enableButton = new KTLargeButton;
    _enableButton->onSetButtonType(kActionButtonType);
    _enableButton->onSetButtonLabel(accessButtonTitle());
    connect(_enableButton, &QPushButton::clicked, this, &KTBasePermissionsView::onEnableButtonTapped);
    addSubview(*_enableButton);

    _dismissButton = new KTLargeButton;
    _dismissButton->onSetButtonType(kDismissButtonType);
    _dismissButton->onSetButtonLabel(accessDismissButtonTitle());
    connect(_dismissButton, &QPushButton::clicked, this, &KTBasePermissionsView::onDismissButtonTapped);
    addSubview(*_dismissButton);
}

void KTBasePermissionsView::_setConstraints()
{
    KTImageView& icon = *_icon;
    icon.pinWidth(kIconSize);
    // This constraint and the vertical centre one are kept because _updateViewHeights changes
    // their constants later; the other icon constraints stay as they are.
    icon.setHeightConstraint(icon.pinHeight(kIconSize));
    icon.pin(Attribute::CenterX, *this);
    // The label hangs from the icon's bottom and the rest of the column from the label, so moving
    // this one constraint moves the whole column.
    icon.setCenterYConstraint(icon.pin(Attribute::CenterY, *this));

    // Right and bottom offsets are negative because they are added to the card's own edge.
    const auto insetText = [this](View& text) {
        text.pin(Attribute::Left, *this, kTextInset);
        text.pin(Attribute::Right, *this, -kTextInset);
    };
    (_viewLabel->topAnchor() == icon.bottomAnchor())->setActive(true);
    insetText(*_viewLabel);
    (_titleLabel->topAnchor() == _viewLabel->bottomAnchor())->setActive(true);
    insetText(*_titleLabel);
    (_rule->topAnchor() == _titleLabel->bottomAnchor() + kRuleSpacing)->setActive(true);
    _rule->pin(Attribute::CenterX, *this);
    _rule->pinSize(QSizeF(kRuleWidth, kRuleHeight));
    (_subtitleLabel->topAnchor() == _rule->bottomAnchor() + kRuleSpacing)->setActive(true);
    insetText(*_subtitleLabel);

    _enableButton->pin(Attribute::Right, *this, -kButtonInset);
    _enableButton->pin(Attribute::Bottom, *this, -kButtonInset);
    _enableButton->pinHeight(kButtonHeight);
    // A starting value only; _configureForButtons replaces it once the card has a width.
    _enableButton->setWidthConstraint(_enableButton->pinWidth(kButtonStartingWidth));
    _dismissButton->pin(Attribute::Left, *this, kButtonInset);
    _dismissButton->pin(Attribute::Bottom, *this, -kButtonInset);
    _dismissButton->pinHeight(kButtonHeight);
    _dismissButton->setWidthConstraint(_dismissButton->pinWidth(kButtonStartingWidth));

    for (View* view : {static_cast<View*>(_titleLabel), static_cast<View*>(_subtitleLabel),
                       static_cast<View*>(_enableButton), static_cast<View*>(_dismissButton)}) {
        view->setContentCompressionResistancePriority(kLowPriority, Qt::Horizontal);
        view->setContentCompressionResistancePriority(kLowPriority, Qt::Vertical);
    }
    _subtitleLabel->setContentHuggingPriority(kLowPriority, Qt::Horizontal);
    _subtitleLabel->setContentHuggingPriority(kLowPriority, Qt::Vertical);

    // Does nothing while the card's width is zero, in which case the first layout with a real
    // width does the work.
    _updateViewHeights();
    _updateFontsAndSizingForNewWindowSize();
}

// Applies the fonts for the current window size and then measures again. The order matters: text
// heights taken before the fonts are set would belong to the old ones.
void KTBasePermissionsView::_updateFontsAndSizingForNewWindowSize()
{
    KTRunOnMainThread([card = QPointer<KTBasePermissionsView>(this)] {
        if (!card) {
            return;
        }
        QFont allCaps = _allCaps();
        // The spacing is added here, as _allCaps returns the font without it.
        allCaps.setLetterSpacing(QFont::AbsoluteSpacing, platform::ui::AttributedString::kAllCapsKerning);
        card->_viewLabel->setFont(allCaps);
        card->_titleLabel->setFont(_titleFont());
        card->_subtitleLabel->setFont(_subtitleFont());
        card->_titleLabel->setNeedsLayout();
        card->_subtitleLabel->setNeedsLayout();
        card->_updateViewHeights();
    });
}

// Decides from the text's height whether the icon fits, and places the column. Take a title of 50,
// a label of 20 and a subtitle of 60.4: the text rounds up to 131, the block with its rule
// spacings is 191 and its half 96. With the action button, a card 400 high has 328 available,
// enough for 191 + 80, so the icon stays at -(32 + 96 + 3) = -131. A card 300 high has only 228,
// so the icon goes and the offset is -128.
void KTBasePermissionsView::_updateViewHeights()
{
    const QSizeF size = bounds().size();
    // Without a width there is nothing to wrap the text against.
    if (size.width() == 0) {
        return;
    }
    // Must match the insets pinned in _setConstraints: a card 400 wide gives 328, or 36 less on
    // each side.
    const double textWidth = size.width() - kTextWidthInset;
    const double titleHeight = _titleLabel->sizeOfTextWithBounds(textWidth).height();
    const double subtitleHeight = _subtitleLabel->sizeOfTextWithBounds(textWidth).height();
    const double labelHeight = _viewLabel->frame().height();

    const double textHeight = roundedUp(titleHeight + labelHeight + subtitleHeight);
    const double buttons = _showActionButton ? kButtonAllowance : 0;
    const double available = size.height() - buttons - kVerticalMargins;
    const double block = textHeight + kRuleSpacings;
    const double half = roundedUp(0.5 * block);
    // An exact fit keeps the icon.
    if (block + kIconSize > available) {
        // Hiding alone would leave the gap, since the label is tied to the icon's bottom. At zero
        // height the icon still serves as the column's anchor.
        _icon->heightConstraint()->setConstant(0);
        _icon->setHidden(true);
        _icon->centerYConstraint()->setConstant(-half - buttons);
    } else {
        _icon->heightConstraint()->setConstant(kIconSize);
        _icon->setHidden(false);
        _icon->centerYConstraint()->setConstant(-(buttons + half + kIconRaise));
    }
    _configureForButtons();
}

// Sets the button widths from the card's width. At 400 two buttons get (400 - 40 - 12) / 2 = 174
// each, while the action button alone gets 360.
void KTBasePermissionsView::_configureForButtons()
{
    const double width = bounds().width();
    if (width == 0) {
        return;
    }
    if (_showDismissButton) {
        _dismissButton->setHidden(false);
        // Rounding down keeps the buttons from overlapping: at a width of 401 each is still 174
        // and the spare point widens the gap.
        const double buttonWidth = roundedDown((width - 2 * kButtonInset - kButtonSpacing) / 2);
        _dismissButton->widthConstraint()->setConstant(buttonWidth);
        _enableButton->widthConstraint()->setConstant(buttonWidth);
    } else {
        _dismissButton->setHidden(true);
        _dismissButton->widthConstraint()->setConstant(0);
        _enableButton->widthConstraint()->setConstant(roundedDown(width - 2 * kButtonInset));
    }
    // Only hidden, with its width still set, so the dismiss button keeps its half of the row.
    _enableButton->setHidden(!_showActionButton);
    // Within a pass the new constants are solved in it; asking for another would repeat it for ever.
    if (!_laysOut) {
        setNeedsLayout();
    }
}

void KTBasePermissionsView::_setLabelText(const QString& text)
{
    _viewLabel->setText(text.toUpper());
}

void KTBasePermissionsView::onEnableButtonTapped()
{
    // Without a delegate the tap has no effect; the card neither closes nor changes itself.
    if (KTBasePermissionsViewDelegate* delegate = this->delegate()) {
        delegate->requestAccessWithView(*this);
    }
}

void KTBasePermissionsView::onDismissButtonTapped()
{
    if (KTBasePermissionsViewDelegate* delegate = this->delegate()) {
        delegate->requestAccessDismissedWithView(*this);
    }
}
