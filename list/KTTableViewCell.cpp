/*
 * Draws one reminder as a white rounded card and works out how tall its table row must be.
 * onSetReminder() fills in the texts, the image and the marks, and setProposedFrame() fits fonts,
 * text widths and the card's frame to the window. The height is computed apart from the
 * constraints but from the same fonts, widths and gaps, so a change to one side needs the same
 * change on the other. Hovering shows the options button, whose clicks go on to the delegate.
 */
#include "list/KTTableViewCell.h"

#include "list/KTListGeometry.h"
#include "list/KTTableViewCellDelegate.h"
#include "model/KTDispatch.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/strings/Localized.h"
#include "platform/ui/image/Image.h"
#include "service/KTReminderHelper.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTCardImageView.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

using platform::ui::Attribute;

constexpr double kCornerRadius = 5;
constexpr double kAccentWellWidth = 44;
constexpr double kMarkOffset = 3;
constexpr QSizeF kSharedIndicatorSize(10, 11);
constexpr QSizeF kDragIconSize(36, 36);
constexpr double kOptionButtonSide = 42;
constexpr double kOptionButtonInset = 10;
constexpr double kPictureSide = 60;
constexpr double kPictureCornerRadius = 5;
constexpr double kSnoozeLabelTop = 19;
constexpr double kSnoozeLabelLeading = -2;
constexpr double kTitleTop = 22;
constexpr double kTextGap = 3;
constexpr double kBottomSpace = 22;
// Between two rows: the row is this much lower than its table row, 4 of it above.
constexpr double kRowSpacing = 12;
constexpr double kRowTop = 4;
constexpr double kSnoozeLabelKerning = 2;
// The starting sizes last only until the constructor calls
// _updateFontsAndSizingForNewWindowSize(), which puts in the fonts for the window.
constexpr double kStartingLabelSize = 11;
constexpr double kStartingTitleSize = 16;
constexpr double kStartingSubtitleSize = 13;
constexpr KTFontSizeStyle kTitleSizeStyle = 2;
constexpr KTFontSizeStyle kSubtitleSizeStyle = 3;
constexpr KTFontSizeStyle kSnoozeLabelSizeStyle = 4;

const QString kTitleColor = QStringLiteral("#333333");
const QString kSubtitleColor = QStringLiteral("#919191");
const QString kSnoozeLabelColor = QStringLiteral("#8269A8");

KTPreferredFontSize preferredSize()
{
    return KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize());
}

QString snoozeLabelText()
{
    return platform::Localized(QStringLiteral("Reminder_Snoozed_Label")).toUpper();
}

// Returns the height of the text when wrapped to the width. The height of a single line is
// remembered for the last font used, and a different font key replaces it; being thread_local, the
// pair needs no lock.
double measured(const QString& text, const QFont& font, double width)
{
    // Most rows hold one line: those measure as one line of the font, without a layout of their own.
    static thread_local QString lineFont;
    static thread_local double lineHeight = 0;
    const QString fontKey = font.key();
    if (fontKey != lineFont) {
        lineFont = fontKey;
        lineHeight =
            KTHelpers::_rectForText(QStringLiteral("Xg"), font, std::numeric_limits<double>::max(), std::nullopt)
                .height();
    }
    if (!text.isEmpty() && !text.contains(QLatin1Char('\n')) &&
        QFontMetricsF(font).horizontalAdvance(text) < width - 1) {
        return lineHeight;
    }
    return KTHelpers::_rectForText(text, font, width, std::nullopt).height();
}

// The title's top: under the snoozed label when one shows.
double titleTop(bool showsSnoozeLabel, double textWidth)
{
    // Without the label the title starts at 22. With a label measured at 13.2 it starts at 14 + 19
    // + 3 = 36.
    if (!showsSnoozeLabel) {
        return kTitleTop;
    }
    return std::ceil(measured(snoozeLabelText(), KTTableViewCell::snoozeLabelFont(), textWidth)) + kSnoozeLabelTop +
           kTextGap;
}

bool showsSnoozeLabel(const KTReminderObject& reminder)
{
    // A completed reminder shows no label even while it still counts as snoozed.
    return reminder.onGetIsSnoozed() && !reminder.completed_date();
}

// The text view is made without a parent, so the caller has to add it to the cell. With editing
// and text interaction off it serves as a plain wrapping label.
KTTextView* makeText(const QColor& color, double size)
{
    auto* text = new KTTextView;
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    text->setDisableMouseEvents(true);
    text->setFont(KTFont::appFontOfSize(size));
    text->setTextColor(color);
    text->setBackgroundColor(Qt::white);
    return text;
}

} // namespace

const QString KTTableViewCell::kIdentifier = QStringLiteral("tableViewCellId");

KTTableViewCell::KTTableViewCell(QWidget* parent)
    : TableCellView(parent)
{
    setIdentifier(kIdentifier);
    setAccessibilityElement(true);
    setAccessibilityEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    // The views come first because the font update dereferences them.
    _buildViews();
    _updateFontsAndSizingForNewWindowSize();
    _localeObservation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::SystemEnvironment::currentLocaleDidChangeNotification,
        [self = QPointer<KTTableViewCell>(this)](const platform::Notification&) {
            // The change may be noticed on any thread; the row is the main thread's.
            KTRunOnMainThread([self] {
                // The check is made inside the main thread's task because the cell may be
                // destroyed between the notification and the moment the task runs.
                if (self) {
                    self->localeDidChange();
                }
            });
        });
}

KTTableViewCell::~KTTableViewCell() = default;

void KTTableViewCell::_buildViews()
{
    _accentWell = new KTView;
    addSubview(*_accentWell);
    KTView& well = *_accentWell;
    well.pin(Attribute::Leading, *this);
    well.pin(Attribute::Height, *this);
    well.pin(Attribute::CenterY, *this);
    well.setWidthConstraint(well.pinWidth(kAccentWellWidth));

    _sharedIndicator = new KTImageView;
    _sharedIndicator->setImage(platform::ui::Image::named(QStringLiteral("card_share_icon")));
    well.addSubview(*_sharedIndicator);
    _sharedIndicator->pin(Attribute::CenterY, well);
    // The drag icon is centred on this same point, so _setHoverItemsShown() shows at most one of
    // the two.
    _sharedIndicator->pin(Attribute::CenterX, well, kMarkOffset);
    _sharedIndicator->pinSize(kSharedIndicatorSize);

    _snoozeLabel = new KTTextField;
    _snoozeLabel->setText(snoozeLabelText());
    _snoozeLabel->setAutoFillBackground(true);
    _snoozeLabel->setBackgroundColor(Qt::white);
    KTColor::setTextColor(*_snoozeLabel, KTColor::colorFromHexString(kSnoozeLabelColor));
    QFont labelFont = KTFont::appFontOfSize(kStartingLabelSize);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, kSnoozeLabelKerning);
    _snoozeLabel->setFont(labelFont);
    addSubview(*_snoozeLabel);
    _snoozeLabel->pin(Attribute::Top, *this, kSnoozeLabelTop);
    (_snoozeLabel->leadingAnchor() == well.trailingAnchor() + kSnoozeLabelLeading)->setActive(true);
    // This width, like those of the two texts below, is a starting value that setProposedFrame()
    // replaces with the list's text width.
    _snoozeLabel->setWidthConstraint(_snoozeLabel->pinWidth(1));

    _cellTitle = makeText(KTColor::colorFromHexString(kTitleColor), kStartingTitleSize);
    addSubview(*_cellTitle);
    // The top constraint is kept because _setReminderFields() moves the title down when the
    // snoozed label shows.
    _cellTitle->setTopConstraint(_cellTitle->pin(Attribute::Top, *this, kTitleTop));
    (_cellTitle->leadingAnchor() == well.trailingAnchor())->setActive(true);
    _cellTitle->setWidthConstraint(_cellTitle->pinWidth(1));

    _cellSubtitle = makeText(KTColor::colorFromHexString(kSubtitleColor), kStartingSubtitleSize);
    // The subtitle hangs from the title's bottom, so it follows when the title wraps to more lines
    // or moves down for the label. The gap of kTextGap is counted again in sizeWithTexts().
    addSubview(*_cellSubtitle);
    (_cellSubtitle->topAnchor() == _cellTitle->bottomAnchor() + kTextGap)->setActive(true);
    (_cellSubtitle->leadingAnchor() == well.trailingAnchor())->setActive(true);
    _cellSubtitle->setWidthConstraint(_cellSubtitle->pinWidth(1));

    _cardImageView = new KTCardImageView;
    _cardImageView->setCornerRadius(kPictureCornerRadius);
    addSubview(*_cardImageView);
    _cardImageView->pin(Attribute::Trailing, *this);
    _cardImageView->pin(Attribute::Bottom, *this);
    _cardImageView->pinSize({kPictureSide, kPictureSide});

    _optionButton = new KTButton;
    _optionButton->setFlat(true);
    QIcon options;
    const QSize side(static_cast<int>(kOptionButtonSide), static_cast<int>(kOptionButtonSide));
    options.addPixmap(QPixmap::fromImage(platform::ui::Image::named(QStringLiteral("optionsIcon")).rendered(side, 1)),
                      QIcon::Normal);
    options.addPixmap(
        QPixmap::fromImage(platform::ui::Image::named(QStringLiteral("optionsIconPressed")).rendered(side, 1)),
        QIcon::Active);
    _optionButton->setIcon(options);
    _optionButton->setIconSize(side);
    _optionButton->setToolTip(platform::Localized(QStringLiteral("Options_Button_Tooltip")));
    // Makes the cell the receiver of the button's clicks, which arrive in didMouseClick().
    _optionButton->setKtDelegate(this);
    _optionButton->setHidden(true);
    addSubview(*_optionButton);
    _optionButton->pin(Attribute::Trailing, *this, -kOptionButtonInset);
    _optionButton->pin(Attribute::CenterY, *this);
    _optionButton->pinSize({kOptionButtonSide, kOptionButtonSide});

    _dragButton = new KTImageView;
    _dragButton->setImage(platform::ui::Image::named(QStringLiteral("dragIcon")));
    _dragButton->setHidden(true);
    addSubview(*_dragButton);
    _dragButton->pin(Attribute::CenterX, well, kMarkOffset);
    _dragButton->pin(Attribute::CenterY, well);
    _dragButton->pinSize(kDragIconSize);
}

KTTableViewCellDelegate* KTTableViewCell::delegate() const
{
    // The QPointer tells whether the delegate still lives; the plain pointer alone would dangle
    // after its destruction.
    return _delegateObject ? _delegate : nullptr;
}

void KTTableViewCell::setDelegate(KTTableViewCellDelegate* delegate)
{
    _delegate = delegate;
    // The cast gives null for a delegate that is not a QObject, and delegate() then returns null
    // even while that object lives.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTTableViewCell::onSetReminder(const std::shared_ptr<KTReminderObject>& reminder)
{
    _reminder = reminder;
    _setReminderFields();
}

void KTTableViewCell::localeDidChange()
{
    // Goes through the same refill as a new reminder, so texts that come out the same are left
    // alone.
    _setReminderFields();
}

void KTTableViewCell::_setReminderFields()
{
    // With no reminder there is nothing to fill in, and the views keep their present contents.
    if (!_reminder) {
        return;
    }
    // A reused row often shows the same reminder again: its texts are laid out anew only when they changed.
    for (auto [text, string] :
         {std::pair{_cellTitle.data(), _reminder->title().value_or(QString())},
          std::pair{_cellSubtitle.data(), KTReminderHelper::subtitleStringForReminder(_reminder)}}) {
        if (text->string() != string) {
            text->setString(string);
        }
    }
    const bool snoozed = showsSnoozeLabel(*_reminder);
    _snoozeLabel->setHidden(!snoozed);
    // Uses the same titleTop() as the height calculation, so the title stands where
    // sizeWithTexts() assumed it.
    _cellTitle->topConstraint()->setConstant(
        titleTop(snoozed, KTListGeometry::textWidth(KTHelpers::widthForListContainer())));
    _sharedIndicator->setHidden(!_reminder->shareURL());
    _cardImageView->onSetReminder(_reminder);
    // A completed reminder shows no card image.
    _cardImageView->setHidden(_reminder->completed_date().has_value());
    // A refilled row starts without its hover items, which matters when a reused row last had the
    // pointer over it.
    _setHoverItemsShown(false);
}

QFont KTTableViewCell::titleFont()
{
    // Serves both the title view and sizeWithTexts(), so the height is measured in the font that
    // is displayed. subtitleFont() does the same for the subtitle.
    return KTFont::appFontWithSizeStyle(kTitleSizeStyle, preferredSize());
}

QFont KTTableViewCell::subtitleFont()
{
    return KTFont::appFontWithSizeStyle(kSubtitleSizeStyle, preferredSize());
}

QFont KTTableViewCell::snoozeLabelFont()
{
    QFont font = KTFont::appFontWithSizeStyle(kSnoozeLabelSizeStyle, preferredSize());
    // The letter spacing belongs to the font here because it widens the text, and so can change
    // how the label wraps when titleTop() measures it.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kSnoozeLabelKerning);
    return font;
}

double KTTableViewCell::sizeWithModel(const std::shared_ptr<KTReminderObject>& reminder)
{
    if (!reminder) {
        return 0;
    }
    return sizeWithTexts(reminder->title().value_or(QString()), KTReminderHelper::subtitleStringForReminder(reminder),
                         showsSnoozeLabel(*reminder));
}

double KTTableViewCell::sizeWithTexts(const QString& title, const QString& subtitle, bool snoozed)
{
    const double width = KTListGeometry::textWidth(KTHelpers::widthForListContainer());
    return std::ceil(titleTop(snoozed, width) + measured(title, titleFont(), width) + kTextGap +
                     measured(subtitle, subtitleFont(), width) + kBottomSpace + kRowSpacing);
}

void KTTableViewCell::_updateFontsAndSizingForNewWindowSize()
{
    // Each font is set only when it differs from the present one, so a call at an unchanged window
    // size touches no view.
    const QFont title = titleFont();
    if (_cellTitle->font() != title) {
        _cellTitle->setFont(title);
    }
    const QFont line = subtitleFont();
    if (_cellSubtitle->font() != line) {
        _cellSubtitle->setFont(line);
    }
    const QFont label = snoozeLabelFont();
    if (_snoozeLabel->font() != label) {
        _snoozeLabel->setFont(label);
    }
}

void KTTableViewCell::setProposedFrame(const QRectF& frame)
{
    // Fonts and text widths are brought up to date before the frame is set, so that the layout at
    // the end works with the new values.
    _updateFontsAndSizingForNewWindowSize();
    const double containerWidth = KTHelpers::widthForListContainer();
    // Without a container width there is nothing to fit the card to, so the last frame stays; the
    // fonts have been updated by then.
    if (containerWidth <= 0) {
        return;
    }
    const double textWidth = KTListGeometry::textWidth(containerWidth);
    for (platform::ui::View* text :
         {static_cast<platform::ui::View*>(_snoozeLabel.data()), static_cast<platform::ui::View*>(_cellTitle.data()),
          static_cast<platform::ui::View*>(_cellSubtitle.data())}) {
        if (text->widthConstraint()->constant() != textWidth) {
            text->widthConstraint()->setConstant(textWidth);
        }
    }
    // The proposed height counts only when there is no reminder; otherwise the height is measured
    // again. A row of 97 gives a card of 97 - 12 = 85, which runs from 4 to 89 and leaves 8 below
    // it.
    const double height = _reminder ? sizeWithModel(_reminder) - kRowSpacing : frame.height() - kRowSpacing;
    TableCellView::setProposedFrame(
        QRectF(KTListGeometry::rowX(containerWidth), kRowTop, KTListGeometry::rowWidth(containerWidth), height));
    // Applies the new widths and frame before returning, not at a later layout pass.
    layoutSubtreeIfNeeded();
}

void KTTableViewCell::didMouseClick(KTButton& button, QMouseEvent& event)
{
    // The cell adds itself to the call, so the delegate knows which row the options are for;
    // without a live delegate the click is dropped.
    if (KTTableViewCellDelegate* target = delegate()) {
        target->didRequestOptionsForCell(*this, button, event);
    }
}

void KTTableViewCell::_setHoverItemsShown(bool shown)
{
    _optionButton->setHidden(!shown);
    // The drag icon needs both the pointer over the row and _canDrag. In a row that cannot be
    // dragged it stays hidden.
    _dragButton->setHidden(!(shown && _canDrag));
    const bool shared = _reminder && _reminder->shareURL();
    // The shared mark gives way only when the drag icon takes its place. A shared row that cannot
    // be dragged keeps its mark under the pointer.
    _sharedIndicator->setHidden(!shared || (shown && _canDrag));
}

void KTTableViewCell::enterEvent(QEnterEvent* event)
{
    TableCellView::enterEvent(event);
    _setHoverItemsShown(true);
}

void KTTableViewCell::leaveEvent(QEvent* event)
{
    TableCellView::leaveEvent(event);
    _setHoverItemsShown(false);
}

void KTTableViewCell::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), kCornerRadius, kCornerRadius);
    painter.fillPath(path, Qt::white);
    // Qt allows one active painter on a widget at a time, so this one ends before the base class
    // gets to paint. The white card is filled first and thus lies beneath whatever the base draws.
    painter.end();
    TableCellView::paintEvent(event);
}
