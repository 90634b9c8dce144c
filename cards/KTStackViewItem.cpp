/*
 * Draws one reminder as a card with a date, title, notes, a picture and a footer of three buttons
 * with glows. Construction builds the views, then the constraints that refer to them, and after
 * that starts to watch the window layout mode. A reminder handed in, or a later change to one of
 * its watched fields, leads to a field update that refills the texts and then works out sizes,
 * fonts, title height and fade; each layout pass repeats those last four steps. Clicks on the
 * footer buttons and finished swipes meet in the same send methods, which do nothing when the
 * delegate accessor yields null.
 */
#include "cards/KTStackViewItem.h"

#include "cards/KTCardButtonFooter.h"
#include "toolkit/KTCardImageView.h"
#include "cards/KTCardView.h"
#include "cards/KTStackViewItemDelegate.h"
#include "model/KTDispatch.h"
#include "model/KTReminderKeys.h"
#include "model/KTReminderObject.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TextFormat.h"
#include "platform/strings/Localized.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "service/KTDateStrings.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using platform::ui::Attribute;
using platform::ui::View;

// The card body's inset from the card's edges.
constexpr double kCardSideInset = 10;
constexpr double kCardVerticalInset = 18;
constexpr double kCardShadowAlpha = 0.35;
constexpr double kCardShadowOffset = 6;
constexpr double kCardShadowBlur = 6;

// The footer sticks out this far past the body on both sides, so it is 2 wider than the body.
constexpr double kFooterOverhang = 1;
constexpr double kDividerWidth = 1;
// A share of the footer's height: a footer of 50 gets dividers of 35, standing on its bottom edge.
constexpr double kDividerHeightFraction = 0.7;
constexpr double kDividerAlpha = 0.08;
// Sets the middle button's width from the footer's. The outer two copy that width and sit against
// its sides, so the three together cover 99 percent of the footer.
constexpr double kFooterButtonWidthFraction = 0.33;
constexpr QSizeF kFooterImageSize(18, 18);
constexpr double kGlowWidthFraction = 0.8;
constexpr double kGlowHeight = 14;
constexpr double kGradientHeight = 30;
constexpr double kFooterDropShadowHeight = 10;

constexpr double kTitleTop = 4;
constexpr double kNotesTop = 12;
constexpr double kNotesHeight = 1000;
constexpr double kNotesPadding = 2;
constexpr double kTextCompressionResistance = 250;
// An empty title measures 0; the title view still keeps this height.
constexpr double kMinimumTitleHeight = 1;

constexpr double kRoundButtonSide = 36;
// Half the button's side, which makes the square button a circle.
constexpr double kRoundButtonRadius = 18;
constexpr double kShareButtonRaise = 5;
constexpr double kShareButtonInsetReduction = 5;
// Distance between the two round buttons' centres when both show; with sides of 36 it leaves a gap
// of 8.
constexpr double kChecklistBelowShare = 44;
// Taken off the right of the date, title and notes while a corner button shows. At a side margin
// of 36 the button covers 31 to 67 from the body's right edge and the text ends at 78, which
// leaves 11 between them.
constexpr double kCornerInset = 42;
constexpr double kPressedImageAlpha = 0.6;

// Lines of the title: fewer when notes share the room, more on a tall card.
constexpr double kTallCardBodyHeight = 460;
constexpr int kShortCardTitleLinesWithNotes = 3;
// Serves two cases, a short card without notes and a tall card with notes, so a change here moves
// both.
constexpr int kShortCardTitleLines = 4;
constexpr int kTallCardTitleLines = 5;

// The fade and the picture's dimming: the room the date, title and notes
// gaps take, and the part of the picture text may cover before it dims.
constexpr double kContentChrome = 56;
constexpr double kPictureClearFraction = 0.7;
constexpr double kDimmedPictureAlpha = 0.1;

// Text width while the card body has no width yet.
constexpr double kWindowSideRoom = 80;
// The product with this factor is taken in single precision before it is rounded up; a double
// could give a different whole number where the product lies next to an integer.
constexpr float kCardWidthFraction = 0.94f;
constexpr double kMaxCardWidth = 400;
constexpr double kLargeMaxCardWidth = 576;
constexpr double kCardBodyInsets = 2 * kCardSideInset;

constexpr KTFontSizeStyle kTitleSizeStyle = 0;
constexpr KTFontSizeStyle kNotesSizeStyle = 3;
constexpr KTFontSizeStyle kDateSizeStyle = 4;

// The sizes of each window layout mode; the extra large mode by the window's width.
struct LayoutSizes {
    // Inset of the texts from both body edges. It also places the share button and goes twice into
    // the text width.
    double sideMargin;
    double pictureSide;
    double dateTop;
    double footerHeight;
};
constexpr LayoutSizes kSmallLayout{26, 120, 25, 50};
constexpr LayoutSizes kMediumLayout{36, 130, 30, 50};
constexpr LayoutSizes kLargeLayout{42, 160, 35, 60};
constexpr LayoutSizes kExtraLargeNarrowLayout{42, 180, 40, 64};
constexpr LayoutSizes kExtraLargeMidLayout{46, 200, 40, 70};
constexpr LayoutSizes kExtraLargeWideLayout{51, 240, 45, 76};
// Taken for a mode that is none of the four handled ones: the medium sizes with the small picture.
constexpr LayoutSizes kUnknownLayout{36, 120, 30, 50};
constexpr double kMidWindowWidth = 1200;
constexpr double kWideWindowWidth = 1400;

const QString kDateColor = QStringLiteral("#a8a8a8");
const QString kTitleColor = QStringLiteral("#333333");
const QString kNotesColor = QStringLiteral("#919191");
const QString kRoundButtonColor = QStringLiteral("#f1f1f1");
const QString kFooterColor = QStringLiteral("#7A739A");

const QString kChecklistImage = QStringLiteral("checklistIcon");
const QString kShareImage = QStringLiteral("card_share_icon");
const QString kCompleteImage = QStringLiteral("acceptIcon");
const QString kSnoozeImage = QStringLiteral("snoozeIcon");
const QString kSkipImage = QStringLiteral("skipIcon");
const QString kCompleteGlowImage = QStringLiteral("complete_glow");
const QString kSnoozeGlowImage = QStringLiteral("snooze_glow");
const QString kSkipGlowImage = QStringLiteral("skip_glow");
const QString kGradientImage = QStringLiteral("white_gradient");

const QString kDueFormatKey = QStringLiteral("Reminder_Due_Format");
const QString kOpenEndedFormatKey = QStringLiteral("Reminder_Open_Ended");
const QString kAccessibilityFormat = QStringLiteral("%@, %@, %@");
// One such letter is measured for the height of a line, and several joined by line breaks for the
// height of a title limit.
const QString kMeasuringLine = QStringLiteral("A");
const QString kEllipsis = QStringLiteral("\u2026");

const QString kShareRequestedNotification = QStringLiteral("com.velmora.KTShareControllerRequested");

// Links in notes: web addresses and mail addresses; anything else stays text.
const QRegularExpression kLinkPattern(
    QStringLiteral(R"((?:\bhttps?://|\bwww\.)[^\s<>"]+|\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}\b)"),
    QRegularExpression::CaseInsensitiveOption);
// Cut from the end of a match, because the web part of the pattern runs on to the next blank,
// angle bracket or double quote. A sentence's full stop or a closing bracket thus stays plain
// text.
const QString kLinkTrailingPunctuation = QStringLiteral(".,;:!?)]}'");

// A footer or corner button that is only its picture, dimmed while pressed.
class ImageButton : public KTButton {
public:
    // The tool tip argument is a localisation key, not display text; it and the picture are
    // resolved once, at construction.
    ImageButton(const QString& imageName, const QString& toolTip)
        : _image(platform::ui::Image::named(imageName))
    {
        setFlat(true);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(platform::Localized(toolTip));
    }

    // Empty: the picture's own size, shrunk to fit.
    void setImageSize(const QSizeF& size)
    {
        if (size != _imageSize) {
            _imageSize = size;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_image.isNull()) {
            return;
        }
        // The wanted size is only ever shrunk. A 60 by 30 picture in a 36 by 36 button is bounded
        // to 36 by 30 and then, at its own ratio, drawn 36 by 18. With an explicit size the ratio
        // kept is that size's, not the picture's.
        QSizeF size = _imageSize.isEmpty() ? _image.size() : _imageSize;
        size.scale(size.boundedTo(QSizeF(rect().size())), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(isDown() ? kPressedImageAlpha : 1);
        _image.draw(painter, target);
    }

private:
    platform::ui::Image _image;
    // Default constructed it is invalid, which counts as empty, so a button without a set size
    // uses the picture's.
    QSizeF _imageSize;
};

// The button over the title: it takes the clicks and draws nothing.
class InvisibleButton : public KTButton {
protected:
    // Calling the base class here would paint a button face over the title beneath.
    void paintEvent(QPaintEvent*) override {}
};

// A picture stretched over its bounds on both axes.
class FillImageView : public KTImageView {
public:
    explicit FillImageView(const QString& imageName) { setImage(platform::ui::Image::named(imageName)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image().isNull() || bounds().isEmpty()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        image().draw(painter, bounds());
    }
};

// The same colour in every state: a card behind the top one is disabled, yet looks like it.
// A text view the user can read but never change.
void makeReadOnlyText(QTextEdit& text, const QColor& color, const QColor& background)
{
    text.setReadOnly(true);
    text.setUndoRedoEnabled(false);
    text.setAcceptRichText(false);
    text.setFrameShape(QFrame::NoFrame);
    // Neither bar may show: a vertical one would narrow the viewport, and the text would wrap
    // earlier than it was measured.
    text.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text.setLineWrapMode(QTextEdit::WidgetWidth);
    // Wrap mode and design metrics match those in truncatedText, so that both break lines at the
    // same places; change them together.
    text.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Comes after setReadOnly, which sets interaction flags of its own and would undo this.
    // _applyAccessibilityFlags opens the text for selection later.
    text.setTextInteractionFlags(Qt::NoTextInteraction);
    text.setFocusPolicy(Qt::NoFocus);
    text.setContextMenuPolicy(Qt::NoContextMenu);
    // Qt's default document margin would shift and narrow the text against the measurement.
    text.document()->setDocumentMargin(0);
    text.document()->setUseDesignMetrics(true);
    KTColor::setTextColor(text, color, QPalette::Text);
    QPalette palette = text.palette();
    palette.setColor(QPalette::Base, background);
    text.setPalette(palette);
    // With a transparent background the fill is off, so the notes let the picture under them show
    // through; the title is opaque and fills.
    text.viewport()->setAutoFillBackground(background.alpha() > 0);
}

// Asks for the window size at each call and keeps nothing, so that the next layout pass picks up a
// resized window.
QFont currentFont(KTFontSizeStyle style)
{
    return KTFont::appFontWithSizeStyle(style, KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

// The date line's kerning is part of its text; the font carries it here.
QFont dateFont()
{
    QFont font = currentFont(kDateSizeStyle);
    font.setLetterSpacing(QFont::AbsoluteSpacing, platform::ui::AttributedString::kAllCapsKerning);
    return font;
}

// Missing and empty text both give 0, not the height of one line. Where a line's height is wanted,
// callers measure kMeasuringLine instead.
double textHeight(const std::optional<QString>& text, const QFont& font, double width)
{
    if (!text || text->isEmpty()) {
        return 0;
    }
    return KTHelpers::_rectForText(*text, font, width, std::nullopt).height();
}

// Every line as high as the measurement makes it, so that the view shows what was measured.
void applyLineHeight(QTextDocument& document, const QFont& font)
{
    // Measured at unlimited width so that the letter cannot wrap. Merging changes the line height
    // alone and leaves the other block properties and the links' character formats as they are.
    QTextBlockFormat format;
    format.setLineHeight(textHeight(kMeasuringLine, font, std::numeric_limits<double>::infinity()),
                         QTextBlockFormat::FixedHeight);
    QTextCursor cursor(&document);
    // Reaches the paragraphs that exist now, which is why callers run this again after they
    // replace the text.
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

// The text cut after the line limit at the width, its last line ending in an ellipsis.
QString truncatedText(const QString& text, const QFont& font, double width, int lines)
{
    QString laidOut = text;
    // A text layout handles one paragraph and does not break at a newline, but it does at a line
    // separator. The swap is one character for one, so positions in the layout also hold for the
    // original text.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    int lastStart = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The loop runs on past the limit so that count ends as the full number of lines, while
        // lastStart marks where the last permitted line begins. The limit must be at least 1.
        if (++count == lines) {
            lastStart = line.textStart();
        }
    }
    layout.endLayout();
    if (count <= lines) {
        return text;
    }
    // Everything from the last permitted line on is squeezed into that line: of seven lines cut to
    // three, the first two stay as they are and lines three to seven become the text to elide. Its
    // line breaks turn into blanks because the elided text is a single line.
    QString rest = text.mid(lastStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetricsF metrics(font);
    QString last = metrics.elidedText(rest, Qt::ElideRight, width);
    // elidedText adds the ellipsis only when the rest is too wide. Five lines of one letter each,
    // cut to three, leave a rest such as "C D E", which fits, so the mark that text was cut is
    // added here.
    if (!last.endsWith(kEllipsis)) {
        last += kEllipsis;
    }
    return text.left(lastStart) + last;
}

LayoutSizes layoutSizes(std::uint64_t windowLayoutMode)
{
    switch (windowLayoutMode) {
    case KTWindowLayoutModeSmall:
        return kSmallLayout;
    case KTWindowLayoutModeMedium:
        return kMediumLayout;
    case KTWindowLayoutModeLarge:
        return kLargeLayout;
    case KTWindowLayoutModeExtraLarge: {
        // The one mode that also depends on the window: 1199 is still narrow, 1200 is mid and 1400
        // is wide.
        const double windowWidth = KTHelpers::windowSize().width();
        if (windowWidth < kMidWindowWidth) {
            return kExtraLargeNarrowLayout;
        }
        return windowWidth < kWideWindowWidth ? kExtraLargeMidLayout : kExtraLargeWideLayout;
    }
    default:
        return kUnknownLayout;
    }
}

// No date gives an empty string, so the format around it is still filled in.
QString relativeText(const std::optional<KTDate>& date)
{
    return date ? KTDateStrings::dateAsRelativeString(*date) : QString();
}

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

KTStackViewItem::KTStackViewItem(QWidget* parent)
    : KTView(parent)
    , _userSettings(&KTSettingsObject::sharedSettings())
{
    _addViews();
    applyConstraints();
    configureAccessibilityLabels();
    _layoutModeObservation = _userSettings->addObserverForKey(
        KTSettingsKey::windowLayoutMode,
        [card = QPointer<KTStackViewItem>(this)](const QString&, platform::Observable::Change change) {
            // Acts only on the notice that follows the change, when the setting already reads as
            // the new mode.
            if (change != platform::Observable::Change::Did) {
                return;
            }
            // Widgets may be touched only on the main thread. The weak pointer is tested there and
            // not earlier, since the card may be gone by the time the call runs.
            KTRunOnMainThread([card] {
                if (!card) {
                    return;
                }
                // Sizes, fonts, the title's height and the fade follow in the next layout pass.
                card->setNeedsLayout();
            });
        });
    // Out of the stack's front until the stack says otherwise.
    setAccessibilityEnabled(false);
    setAccessibilityElement(false);
    // Comes after the two accessibility flags, because the change event it sends already copies
    // them to the parts.
    setEnabled(false);
    // Called as well as through the change event, which Qt does not send if the card is already
    // disabled, for instance under a disabled parent.
    _applyAccessibilityFlags();
}

KTStackViewItem::~KTStackViewItem()
{
    _layoutModeObservation.reset();
    removeObservers();
}

// May give null at any call, so callers test the result each time and do not keep it.
KTStackViewItemDelegate* KTStackViewItem::delegate() const
{
    return _delegateObject ? _delegate : nullptr;
}

void KTStackViewItem::setDelegate(KTStackViewItemDelegate* delegate)
{
    _delegate = delegate;
    // A delegate that is not a QObject leaves this null, and delegate() then never returns it. An
    // implementation must therefore derive from QObject too.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTStackViewItem::_addViews()
{
    // The order in which views are added is their stacking order, later above earlier: the edit
    // button covers the title, the notes lie over the picture, the round buttons over the notes
    // and the fade over all of these.
    _cardView = new KTCardView;
    _cardView->setShadow(platform::ui::Shadow{QColor(0, 0, 0, int(std::round(kCardShadowAlpha * 255))),
                                              QPointF(0, kCardShadowOffset), kCardShadowBlur});
    addSubview(*_cardView);

    _contentView = new KTView;
    _contentView->setBackgroundColor(Qt::white);
    _cardView->addSubview(*_contentView);

    _buttonFooter = new KTCardButtonFooter;
    _cardView->addSubview(*_buttonFooter);

    QColor dividerColor(Qt::white);
    dividerColor.setAlphaF(kDividerAlpha);
    // Children of the body rather than of the footer, and added after it, so they are drawn on top
    // of the footer.
    _buttonDivider1 = new KTView;
    _buttonDivider2 = new KTView;
    for (KTView* divider : {_buttonDivider1, _buttonDivider2}) {
        divider->setBackgroundColor(dividerColor);
        _cardView->addSubview(*divider);
    }

    _dateLabel = new KTTextField;
    _dateLabel->setBackgroundColor(Qt::white);
    KTColor::setTextColor(*_dateLabel, KTColor::colorFromHexString(kDateColor), QPalette::WindowText);
    _cardView->addSubview(*_dateLabel);

    _reminderTitle = new QTextEdit;
    makeReadOnlyText(*_reminderTitle, KTColor::colorFromHexString(kTitleColor), Qt::white);
    _cardView->addSubview(View::of(*_reminderTitle));

    _editButton = new InvisibleButton;
    _editButton->setFocusPolicy(Qt::NoFocus);
    connect(_editButton, &QPushButton::clicked, this, [this] {
        // Asked at the click, so a delegate set after this connection was made still counts.
        if (KTStackViewItemDelegate* target = delegate()) {
            target->shouldEditTopCard();
        }
    });
    _cardView->addSubview(*_editButton);

    _banner = new KTCardImageView;
    _cardView->addSubview(*_banner);

    // The window through which the notes are seen. The text view inside has a fixed height of
    // 1000, and as a child widget it is clipped to whatever height this container gets.
    _notesContainer = new KTView;
    _notesContainer->setFocusPolicy(Qt::NoFocus);
    _cardView->addSubview(*_notesContainer);
    _reminderNotes = new QTextBrowser;
    makeReadOnlyText(*_reminderNotes, KTColor::colorFromHexString(kNotesColor), Qt::transparent);
    // A clicked link opens outside the card; without this the text browser would try to load it as
    // its own document and replace the notes.
    _reminderNotes->setOpenExternalLinks(true);
    _notesContainer->addSubview(View::of(*_reminderNotes));

    auto* checklist = new ImageButton(kChecklistImage, QStringLiteral("Checklist_Card_Tooltip"));
    auto* sharing = new ImageButton(kShareImage, QStringLiteral("Sharing_Card_Title"));
    for (ImageButton* button : {checklist, sharing}) {
        button->setCornerRadius(kRoundButtonRadius);
        button->setBackgroundColor(KTColor::colorFromHexString(kRoundButtonColor));
        // Shown once a reminder asks for them.
        button->setHidden(true);
        _cardView->addSubview(*button);
    }
    _checklistButton = checklist;
    _sharingButton = sharing;
    connect(_checklistButton, &QPushButton::clicked, this,
            [this] { _postWithReminder(KTChecklistRequestedNotification); });
    connect(_sharingButton, &QPushButton::clicked, this, [this] { _postWithReminder(kShareRequestedNotification); });

    _gradientView = new FillImageView(kGradientImage);
    _gradientView->setHidden(true);
    _cardView->addSubview(*_gradientView);

    _footerDropShadow = new KTView;
    // A solid strip and no blur: it lies over the footer's top 10 at the body's width. The
    // dividers stay clear of it, as at a footer height of 50 they begin 15 below the top.
    _footerDropShadow->setBackgroundColor(KTColor::colorFromHexString(kFooterColor));
    _cardView->addSubview(*_footerDropShadow);

    // The glows lie beneath the buttons' pictures.
    _completeGlow = new FillImageView(kCompleteGlowImage);
    _snoozeGlow = new FillImageView(kSnoozeGlowImage);
    _skipGlow = new FillImageView(kSkipGlowImage);
    for (KTImageView* glow : {_completeGlow, _snoozeGlow, _skipGlow}) {
        // The same state that _setGlow leaves for a percentage of 0.
        glow->setAlpha(0);
        glow->setHidden(true);
        _buttonFooter->addSubview(*glow);
    }

    auto* complete = new ImageButton(kCompleteImage, QStringLiteral("Complete_Action"));
    auto* snooze = new ImageButton(kSnoozeImage, QStringLiteral("Snooze_Action"));
    auto* skip = new ImageButton(kSkipImage, QStringLiteral("Skip_Action"));
    for (ImageButton* button : {complete, snooze, skip}) {
        button->setImageSize(kFooterImageSize);
        _buttonFooter->addSubview(*button);
    }
    _completeButton = complete;
    _snoozeButton = snooze;
    _skipButton = skip;
    // Makes right clicks on this button arrive in didRightClick, which is separate from the
    // clicked signal connected below.
    _snoozeButton->setKtDelegate(this);
    connect(_completeButton, &QPushButton::clicked, this, [this] { sendCompleteToDelegate(); });
    connect(_snoozeButton, &QPushButton::clicked, this, [this] { sendSnoozeToDelegate(); });
    connect(_skipButton, &QPushButton::clicked, this, [this] { sendSkipToDelegate(); });
}

// Fixes how the parts hang together once. Distances that depend on the layout mode or the reminder
// are kept through the constraint setters, some with a constant of 0 for now, and
// _updateFontsAndSizingForNewWindowSize and others later dereference them. Such a constraint must
// therefore be stored here before the calls at the end.
void KTStackViewItem::applyConstraints()
{
    KTCardView& body = *_cardView;
    body.pinEdges(*this, QMarginsF(kCardSideInset, kCardVerticalInset, kCardSideInset, kCardVerticalInset));

    KTCardButtonFooter& footer = *_buttonFooter;
    footer.pin(Attribute::Left, body, -kFooterOverhang);
    footer.pin(Attribute::Right, body, kFooterOverhang);
    footer.pin(Attribute::Bottom, body);
    footer.setHeightConstraint(footer.pinHeight(0));

    // Its two side constants carry the margin for the date, title and notes, which are pinned to
    // it and move along.
    KTView& content = *_contentView;
    content.setLeadingConstraint(content.pin(Attribute::Left, body));
    content.setTrailingConstraint(content.pin(Attribute::Right, body));
    content.pin(Attribute::Top, body);
    (content.bottomAnchor() == footer.topAnchor())->setActive(true);

    KTButton& snooze = *_snoozeButton;
    snooze.pin(Attribute::CenterX, footer);
    snooze.pin(Attribute::CenterY, footer);
    snooze.pin(Attribute::Width, footer, 0, kFooterButtonWidthFraction);
    snooze.pin(Attribute::Height, footer);
    (_completeButton->rightAnchor() == snooze.leftAnchor())->setActive(true);
    (_skipButton->leftAnchor() == snooze.rightAnchor())->setActive(true);
    for (KTButton* button : {_completeButton, _skipButton}) {
        button->pin(Attribute::Width, snooze);
        button->pin(Attribute::Height, snooze);
        button->pin(Attribute::CenterY, snooze);
    }
    const std::pair<KTImageView*, KTButton*> glows[] = {
        {_completeGlow, _completeButton}, {_snoozeGlow, _snoozeButton}, {_skipGlow, _skipButton}};
    for (const auto& [glow, button] : glows) {
        glow->pin(Attribute::Bottom, footer);
        glow->pin(Attribute::CenterX, *button);
        glow->pin(Attribute::Width, *button, 0, kGlowWidthFraction);
        glow->pinHeight(kGlowHeight);
    }

    for (KTView* divider : {_buttonDivider1, _buttonDivider2}) {
        divider->pinWidth(kDividerWidth);
        divider->pin(Attribute::Height, footer, 0, kDividerHeightFraction);
        divider->pin(Attribute::Bottom, footer);
    }
    // The dividers mark the middle button's two edges, so they follow the button widths by
    // themselves.
    _buttonDivider1->pin(Attribute::Left, snooze);
    _buttonDivider2->pin(Attribute::Right, snooze);

    KTTextField& date = *_dateLabel;
    date.pin(Attribute::Left, content);
    date.setTopConstraint(date.pin(Attribute::Top, content));
    date.setTrailingConstraint(date.pin(Attribute::Right, content));

    View& title = View::of(*_reminderTitle);
    // An anchor equation has to be switched on, unlike the pin calls, so it is stored first and
    // activated in the next step.
    title.setTopConstraint((title.topAnchor() == date.bottomAnchor() + kTitleTop));
    title.topConstraint()->setActive(true);
    title.pin(Attribute::Left, date);
    title.setTrailingConstraint(title.pin(Attribute::Right, content));
    title.setHeightConstraint(title.pinHeight(kMinimumTitleHeight));
    title.setContentCompressionResistancePriority(kTextCompressionResistance, Qt::Vertical);
    // Tied to the title's edges, so the area that reacts to a click grows and shrinks with the
    // title.
    _editButton->pinEdges(title);

    // Sits in the bottom right corner, flush with the body's edge and not with the side margin.
    KTCardImageView& banner = *_banner;
    banner.setWidthConstraint(banner.pinWidth(0));
    banner.setHeightConstraint(banner.pinHeight(0));
    (banner.bottomAnchor() == footer.topAnchor())->setActive(true);
    banner.pin(Attribute::Right, body);

    // The top hangs on the title and the bottom on the footer, so the notes get what the title
    // leaves: each line more in the title is taken from them.
    KTView& notes = *_notesContainer;
    notes.setTopConstraint(notes.topAnchor() == title.bottomAnchor() + kNotesTop);
    notes.topConstraint()->setActive(true);
    notes.pin(Attribute::Left, date);
    notes.setTrailingConstraint(notes.pin(Attribute::Right, content));
    (notes.bottomAnchor() == footer.topAnchor())->setActive(true);
    View& notesText = View::of(*_reminderNotes);
    notesText.pin(Attribute::Top, notes);
    notesText.pin(Attribute::Leading, notes);
    notesText.pin(Attribute::Width, notes);
    notesText.pinHeight(kNotesHeight);
    notesText.setContentCompressionResistancePriority(kTextCompressionResistance, Qt::Vertical);

    KTButton& sharing = *_sharingButton;
    sharing.pinSize(QSizeF(kRoundButtonSide, kRoundButtonSide));
    (sharing.topAnchor() == date.topAnchor() - kShareButtonRaise)->setActive(true);
    sharing.setTrailingConstraint(sharing.pin(Attribute::Right, body));
    KTButton& checklist = *_checklistButton;
    checklist.pinSize(QSizeF(kRoundButtonSide, kRoundButtonSide));
    checklist.pin(Attribute::CenterX, sharing);
    checklist.setCenterYConstraint(checklist.pin(Attribute::CenterY, sharing));

    // Covers the lowest 30 above the footer over the full body width, where notes that are too
    // long would otherwise end in a hard cut.
    KTImageView& gradient = *_gradientView;
    gradient.pinHeight(kGradientHeight);
    gradient.pin(Attribute::Width, body);
    gradient.pin(Attribute::CenterX, body);
    (gradient.bottomAnchor() == footer.topAnchor())->setActive(true);

    KTView& dropShadow = *_footerDropShadow;
    dropShadow.pinHeight(kFooterDropShadowHeight);
    dropShadow.pin(Attribute::Width, body);
    dropShadow.pin(Attribute::CenterX, body);
    (dropShadow.topAnchor() == footer.topAnchor())->setActive(true);

    // Gives the constants left open above their first values, before any layout pass has run.
    _updateFontsAndSizingForNewWindowSize();
    _updateFontsSizes();
}

void KTStackViewItem::configureAccessibilityLabels()
{
    // These names tell what each part is. The card's own name, with the reminder's texts in it, is
    // set anew in each field update.
    const std::pair<QWidget*, const char*> labels[] = {
        {_snoozeButton, "Snooze_Button_Accessibility_Label"},     {_skipButton, "Skip_Button_Accessibility_Label"},
        {_completeButton, "Complete_Button_Accessibility_Label"}, {_reminderNotes, "Notes_Label_Accessibility_Label"},
        {_reminderTitle, "Title_Label_Accessibility_Label"},      {_dateLabel, "Date_Label_Accessibility_Label"},
    };
    for (const auto& [widget, key] : labels) {
        widget->setAccessibleName(platform::Localized(QString::fromLatin1(key)));
    }
}

void KTStackViewItem::changeEvent(QEvent* event)
{
    KTView::changeEvent(event);
    // The parts take over the accessibility flags as they stand when the enabled state flips, so
    // the flags should be set before setEnabled is called.
    if (event->type() == QEvent::EnabledChange) {
        _applyAccessibilityFlags();
    }
}

void KTStackViewItem::_applyAccessibilityFlags()
{
    // This flag, not isEnabled, decides below whether the texts can be selected and the checklist
    // and edit buttons clicked.
    const bool enabled = isAccessibilityEnabled();
    const bool element = isAccessibilityElement();
    const std::initializer_list<View*> parts = {_snoozeButton,
                                                _skipButton,
                                                _completeButton,
                                                _checklistButton,
                                                &View::of(*_reminderNotes),
                                                &View::of(*_reminderTitle),
                                                _dateLabel};
    for (View* part : parts) {
        part->setAccessibilityEnabled(enabled);
        part->setAccessibilityElement(element);
    }
    // It lies exactly over the title, which is announced itself; the button would only add a
    // second, unnamed element there.
    _editButton->setAccessibilityElement(false);
    // Selectable, never editable: what is typed could only be lost.
    _reminderTitle->setTextInteractionFlags(enabled ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // Notes need clickable links besides selection, hence more than the title gets.
    _reminderNotes->setTextInteractionFlags(enabled ? Qt::TextBrowserInteraction : Qt::NoTextInteraction);
    _checklistButton->setEnabled(enabled);
    _editButton->setEnabled(enabled);
}

void KTStackViewItem::onSetReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    // Dropped first, for a null reminder too: a card that keeps its last content no longer follows
    // that reminder's changes.
    removeObservers();
    _reminder = reminder;
    if (!reminder) {
        return;
    }
    // Watching starts before the fields are read, so that no change can slip in between unnoticed.
    addObservers();
    _updateFields();
}

void KTStackViewItem::addObservers()
{
    // A field has to be listed here for a change of it to refresh the card by itself. The update
    // then reads all shown fields, listed or not.
    const QString keys[] = {KTReminderKey::title,       KTReminderKey::notes,     KTReminderKey::fire_date,
                            KTReminderKey::repeat_type, KTReminderKey::isSnoozed, KTReminderKey::start_date,
                            KTReminderKey::checklist};
    // Weak, because a strong pointer inside the reminder's own observer could keep the reminder
    // alive through itself.
    const std::weak_ptr<KTReminderObject> observed = _reminder;
    for (const QString& key : keys) {
        _reminderObservations.push_back(
            _reminder->addObserverForKey(key, [card = QPointer<KTStackViewItem>(this),
                                               observed](const QString&, platform::Observable::Change change) {
                if (change != platform::Observable::Change::Did) {
                    return;
                }
                // A store update sets every field in turn: the card takes them
                // all in one field update on a later turn of the main queue.
                KTRunOnMainThread([card, observed] {
                    if (!card || card->_fieldsUpdatePending) {
                        return;
                    }
                    card->_fieldsUpdatePending = true;
                    platform::dispatch::mainAsync([card, observed] {
                        if (!card) {
                            return;
                        }
                        card->_fieldsUpdatePending = false;
                        // A change that arrives after the card moved on to another reminder is not its business.
                        const auto reminder = observed.lock();
                        if (reminder && card->_reminder == reminder) {
                            card->_updateFields();
                        }
                    });
                });
            }));
    }
}

void KTStackViewItem::removeObservers()
{
    _reminderObservations.clear();
}

QString KTStackViewItem::_dateText() const
{
    // The start date only chooses the wording: with one the due date is shown, without one the
    // date of creation. Needs a reminder, which _updateFields has checked before.
    if (_reminder->start_date()) {
        return platform::formatText(platform::Localized(kDueFormatKey), relativeText(_reminder->onGetDueDate()));
    }
    return platform::formatText(platform::Localized(kOpenEndedFormatKey), relativeText(_reminder->created_date()));
}

void KTStackViewItem::_updateFields()
{
    if (!_reminder) {
        return;
    }
    const KTReminderObject& reminder = *_reminder;
    // The full title is kept, since the view holds a shortened copy and each new width has to cut
    // from the whole again.
    _titleText = reminder.title().value_or(QString());
    _resetNotes(reminder.notes().value_or(QString()));
    _dateLabel->setText(_dateText().toUpper());
    _banner->onSetReminder(_reminder);
    _checklistButton->setHidden(!hasText(reminder.checklist()));
    const bool shared = hasText(reminder.shareURL());
    _sharingButton->setHidden(!shared);
    // 44 below the share button, or exactly in its place when that one is hidden.
    _checklistButton->centerYConstraint()->setConstant(shared ? kChecklistBelowShare : 0);
    setAccessibleName(accessibilityLabel());

    // Runs after the corner buttons are shown or hidden, because the inset and the text width
    // depend on them. The order of the four matters too: the title's height needs the new font,
    // and the fade needs the fonts and the title's height.
    _updateFontsAndSizingForNewWindowSize();
    _updateFontsSizes();
    _updateTitleHeight();
    _updateGradientView();
}

void KTStackViewItem::_resetNotes(const QString& notes)
{
    // Built anew as plain text with the detected links as anchors, so that
    // nothing of the previous reminder's links is left and no markup in the
    // notes is ever interpreted.
    QTextDocument& document = *_reminderNotes->document();
    document.clear();
    // Clearing the document also resets its root frame, so the margins are set again each time.
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setLeftMargin(kNotesPadding);
    frame.setRightMargin(kNotesPadding);
    document.rootFrame()->setFrameFormat(frame);

    QTextCursor cursor(&document);
    // Passed with each plain piece, because text inserted without a format would take over that of
    // the link before it.
    QTextCharFormat plain;
    QTextCharFormat link;
    link.setAnchor(true);
    link.setFontUnderline(true);
    link.setForeground(_reminderNotes->palette().color(QPalette::Link));
    // The first character of the notes not yet written. Each piece starts here, so link and plain
    // pieces together give back the notes without gaps or repeats.
    qsizetype position = 0;
    for (auto match = kLinkPattern.globalMatch(notes); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        QString text = found.captured();
        // A match that ends in a bracket and a full stop loses both. As position then stops before
        // them, they come out with the next plain piece.
        while (!text.isEmpty() && kLinkTrailingPunctuation.contains(text.back())) {
            text.chop(1);
        }
        if (text.isEmpty()) {
            continue;
        }
        cursor.insertText(notes.mid(position, found.capturedStart() - position), plain);
        QString href = text;
        // A web address can hold an at sign too, but with its scheme it also holds a slash, so a
        // match without one is taken for mail.
        if (text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('/'))) {
            href = QStringLiteral("mailto:") + text;
        } else if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
            // Without a scheme the target would count as a relative one. Only the target gets it;
            // the text shown stays as written.
            href = QStringLiteral("http://") + text;
        }
        link.setAnchorHref(href);
        cursor.insertText(text, link);
        position = found.capturedStart() + text.size();
    }
    cursor.insertText(notes.mid(position), plain);
    // Needed here although _updateFontsSizes does the same, since that acts only when the font has
    // changed and the paragraphs are new each time.
    applyLineHeight(document, _reminderNotes->font());
}

// Uses isHidden and not isVisible: on a card that is not on screen yet no button is visible, but
// room for them must already be counted.
bool KTStackViewItem::_showsCornerButtons() const
{
    // What the card shows, which it keeps when it is given no reminder.
    return !_sharingButton->isHidden() || !_checklistButton->isHidden();
}

// Sets constraint constants and, despite the name, no fonts. Distances from a right edge are
// negative, as they run leftward; the corner inset comes on top of the margin that the content
// view already applies.
void KTStackViewItem::_updateFontsAndSizingForNewWindowSize()
{
    const LayoutSizes sizes = layoutSizes(_userSettings->windowLayoutMode());
    const double inset = _showsCornerButtons() ? kCornerInset : 0;
    _contentView->leadingConstraint()->setConstant(sizes.sideMargin);
    _contentView->trailingConstraint()->setConstant(-sizes.sideMargin);
    _sharingButton->trailingConstraint()->setConstant(-(sizes.sideMargin - kShareButtonInsetReduction));
    _banner->widthConstraint()->setConstant(sizes.pictureSide);
    _banner->heightConstraint()->setConstant(sizes.pictureSide);
    _dateLabel->topConstraint()->setConstant(sizes.dateTop);
    View::of(*_reminderTitle).topConstraint()->setConstant(kTitleTop);
    _notesContainer->topConstraint()->setConstant(kNotesTop);
    _buttonFooter->heightConstraint()->setConstant(sizes.footerHeight);
    _dateLabel->trailingConstraint()->setConstant(-inset);
    View::of(*_reminderTitle).trailingConstraint()->setConstant(-inset);
    _notesContainer->trailingConstraint()->setConstant(-inset);
}

void KTStackViewItem::_updateFontsSizes()
{
    const QFont title = currentFont(kTitleSizeStyle);
    const QFont notes = currentFont(kNotesSizeStyle);
    const QFont date = dateFont();
    // Setting an equal font would only lay out and repaint again.
    if (_reminderTitle->font() != title) {
        _reminderTitle->setFont(title);
        _reminderTitle->document()->setDefaultFont(title);
        // The fixed line height was measured with the old font and would squeeze or stretch the
        // lines of the new one.
        applyLineHeight(*_reminderTitle->document(), title);
    }
    if (_reminderNotes->font() != notes) {
        _reminderNotes->setFont(notes);
        _reminderNotes->document()->setDefaultFont(notes);
        applyLineHeight(*_reminderNotes->document(), notes);
    }
    if (_dateLabel->font() != date) {
        _dateLabel->setFont(date);
        // The label's height follows from its font, and the title hangs on its bottom edge, so a
        // stale size would misplace everything below.
        _dateLabel->invalidateIntrinsicContentSize();
    }
}

double KTStackViewItem::_textWidth() const
{
    const LayoutSizes sizes = layoutSizes(_userSettings->windowLayoutMode());
    double bodyWidth = _cardView->frame().width();
    if (bodyWidth <= 0) {
        // An estimate for the time before the first layout. A window 1000 wide gives 920 times
        // 0.94, rounded up to 865, then capped at 400, or 576 in extra large mode; less the insets
        // of 20 the body is 380 or 556.
        const double windowWidth = KTHelpers::windowSize().width();
        const bool large = _userSettings->windowLayoutMode() == KTWindowLayoutModeExtraLarge;
        const double cardWidth = std::min(double(std::ceil(float(windowWidth - kWindowSideRoom) * kCardWidthFraction)),
                                          large ? kLargeMaxCardWidth : kMaxCardWidth);
        bodyWidth = std::ceil(cardWidth - kCardBodyInsets);
    }
    // The width the title and notes are laid out at: inside the side margins
    // and clear of the corner buttons, so that what is measured is what shows.
    const double inset = _showsCornerButtons() ? kCornerInset : 0;
    // A body of 380 in medium mode leaves 380 - 72 = 308, or 266 beside a corner button. A body
    // narrower than its margins gives 0 rather than a negative width.
    return std::max(0.0, bodyWidth - 2 * sizes.sideMargin - inset);
}

int KTStackViewItem::_titleLineLimit() const
{
    const bool tall = _cardView->frame().height() >= kTallCardBodyHeight;
    // Asks the shown document and not the reminder, so the answer still fits when the card keeps
    // its content without one. _updateFields must therefore refill the notes before it works out
    // the title's height.
    const bool notes = !_reminderNotes->document()->isEmpty();
    // A body 500 high allows four lines with notes and five without; one 400 high allows three and
    // four.
    return tall ? (notes ? kShortCardTitleLines : kTallCardTitleLines)
                : (notes ? kShortCardTitleLinesWithNotes : kShortCardTitleLines);
}

double KTStackViewItem::_titleHeight() const
{
    const double width = _textWidth();
    const QFont font = _reminderTitle->font();
    // The limit is measured as that many lines of one letter, not multiplied from one line, so it
    // holds the same line spacing as the measured title.
    QStringList probe;
    for (int line = 0; line < _titleLineLimit(); ++line) {
        probe << kMeasuringLine;
    }
    const double limit = textHeight(probe.join(QLatin1Char('\n')), font, width);
    // With a limit of four, a title of two lines gets the height of two, one of six lines the
    // height of four, and an empty one the minimum of 1.
    return std::max(kMinimumTitleHeight, std::min(textHeight(_titleText, font, width), limit));
}

void KTStackViewItem::_updateTitleHeight()
{
    const double height = _titleHeight();
    View& title = View::of(*_reminderTitle);
    if (title.heightConstraint()->constant() != height) {
        title.heightConstraint()->setConstant(height);
    }
    const QFont font = _reminderTitle->font();
    const QString shown = truncatedText(_titleText, font, _textWidth(), _titleLineLimit());
    // Setting the text rebuilds the document and would drop a selection the user has made, so a
    // layout pass that changes nothing leaves it alone. The line height is lost with the old
    // paragraphs and has to be applied again.
    if (_reminderTitle->toPlainText() != shown) {
        _reminderTitle->setPlainText(shown);
        applyLineHeight(*_reminderTitle->document(), font);
    }
}

void KTStackViewItem::_updateGradientView()
{
    // Without a reminder there is nothing to measure, and fade and picture stay as the last one
    // left them.
    if (!_reminder) {
        return;
    }
    const double width = _textWidth();
    // The date counts as one line, whatever its text.
    const double dateHeight = textHeight(kMeasuringLine, _dateLabel->font(), width);
    const std::optional<QString> notes = _reminder->notes();
    // 4 narrower than the title, because the notes' root frame keeps 2 free on each side.
    const double notesHeight = textHeight(notes, _reminderNotes->font(), width - 2 * kNotesPadding);
    const double titleHeight = _titleHeight();
    const double footerHeight = _buttonFooter->frame().height();
    const double bodyHeight = _cardView->frame().height();
    const double pictureSide = _banner->frame().height();

    // For a body of 500, footer 50, date 16 and title 60, the notes have 500 - 56 - 60 - 16 - 50 =
    // 318. Notes of 240 fit and show no fade, while their content height comes to 372.
    const double contentHeight = std::ceil(dateHeight + titleHeight + notesHeight + kContentChrome);
    const double notesRoom = std::ceil(bodyHeight - kContentChrome - titleHeight - dateHeight - footerHeight);
    const bool fits = !hasText(notes) || notesHeight <= notesRoom;
    // Before the notes have been laid out the frames read above say nothing useful, so neither the
    // fade nor the picture is touched.
    if (_notesContainer->frame().height() == 0) {
        return;
    }
    _gradientView->setHidden(fits);
    // The limit lies 0.7 of the picture's height above the footer, so text may run over its top
    // 0.3. With a picture of 130 in the example above that is 500 - 50 - 91 = 359: a content
    // height of 372 dims the picture although the notes fit.
    const bool reachesPicture = contentHeight > bodyHeight - footerHeight - kPictureClearFraction * pictureSide;
    _banner->setAlpha(reachesPicture ? kDimmedPictureAlpha : 1);
}

void KTStackViewItem::layoutSubviews()
{
    // Comes first, since the steps after it read the frames of the body, footer, picture and
    // notes.
    KTView::layoutSubviews();
    _updateFontsAndSizingForNewWindowSize();
    _updateFontsSizes();
    _updateTitleHeight();
    _updateGradientView();
}

void KTStackViewItem::_setGlow(KTImageView& glow, double percentage)
{
    // Both properties are set each time, so a glow hidden at 0 comes back with the next other
    // value.
    glow.setHidden(percentage == 0);
    glow.setAlpha(percentage);
}

void KTStackViewItem::setCompleteStatusWithPercentage(double percentage)
{
    _setGlow(*_completeGlow, percentage);
}

void KTStackViewItem::setSnoozeStatusWithPercentage(double percentage)
{
    _setGlow(*_snoozeGlow, percentage);
}

void KTStackViewItem::setSkipStatusWithPercentage(double percentage)
{
    _setGlow(*_skipGlow, percentage);
}

void KTStackViewItem::sendCompleteToDelegate()
{
    if (KTStackViewItemDelegate* target = delegate()) {
        target->shouldCompleteTopCard();
    }
}

void KTStackViewItem::sendSnoozeToDelegate()
{
    if (KTStackViewItemDelegate* target = delegate()) {
        target->shouldSnoozeTopCard();
    }
}

void KTStackViewItem::sendSkipToDelegate()
{
    if (KTStackViewItemDelegate* target = delegate()) {
        target->shouldSkipTopCard();
    }
}

void KTStackViewItem::didRightClick(KTButton& button, QMouseEvent& event)
{
    // Right clicks on any other button go on to the interface's own handling.
    if (&button != _snoozeButton) {
        KTButtonDelegate::didRightClick(button, event);
        return;
    }
    // Hands over the card, the button and the event, whereas a left click goes through
    // sendSnoozeToDelegate and passes nothing along.
    if (KTStackViewItemDelegate* target = delegate()) {
        target->shouldShowSnoozeForCell(*this, button, event);
    }
}

QString KTStackViewItem::accessibilityLabel() const
{
    if (!_reminder) {
        // Three empty strings still leave the format's two commas, so the result is not empty.
        return platform::formatText(kAccessibilityFormat, QString(), QString(), QString());
    }
    const QString date =
        _reminder->start_date()
            ? platform::formatText(platform::Localized(kDueFormatKey), relativeText(_reminder->fire_date()))
            : platform::formatText(platform::Localized(kOpenEndedFormatKey), relativeText(_reminder->created_date()));
    // Reads the reminder's own title, so the whole of it is spoken even where the card shows it
    // cut.
    return platform::formatText(kAccessibilityFormat, _reminder->title().value_or(QString()), date,
                                _reminder->notes().value_or(QString()));
}

void KTStackViewItem::_postWithReminder(const QString& name) const
{
    // A card that was given null may still show its corner buttons; a click on them then posts
    // nothing. Otherwise the reminder travels with the notification, which tells observers which
    // one is meant.
    if (_reminder) {
        platform::NotificationCenter::defaultCenter().post(name, _reminder);
    }
}
