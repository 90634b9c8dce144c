/*
 * Runs the sharing screen of one reminder: it finds the reminder's cloud record and share, shows
 * the state that follows from them, and lets the user start, stop or leave sharing or invite
 * people. _prepareViews() is the hub: it picks the next step from iCloud access, _reminderRecord
 * and _share, and a successful fetch fills one of these and moves on. Answers from the cloud reach
 * the screen through onScreen(), on the main thread. The _show methods end in
 * _stopLoadingWithAnimation(), which records _shownState, and the button actions check that state
 * before they act. _dismiss() closes the screen once.
 */
#include "sharing/KTShareViewController.h"

#include "model/KTDispatch.h"
#include "model/KTReminderKeys.h"
#include "model/KTReminderObject.h"
#include "platform/cloud/CloudErrorCode.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/strings/Localized.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/image/Image.h"
#include "platform/ui/table/TableColumn.h"
#include "platform/ui/view/ViewAnimator.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "toolkit/KTBaseViewControllerDelegate.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTParticipantTableViewCell.h"
#include "toolkit/KTScroller.h"
#include "toolkit/KTTextField.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using platform::Localized;
using platform::cloud::ParticipantAcceptanceStatus;
using platform::cloud::ParticipantPermission;
using platform::cloud::ParticipantType;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::RecordZoneID;
using platform::cloud::Share;
using platform::cloud::ShareParticipant;
using platform::cloud::SharePtr;
using platform::ui::Attribute;

constexpr double kCardShadowAlpha = 0.35;
constexpr QPointF kCardShadowOffset(0, 4);
constexpr double kCardShadowBlur = 3;

// Keeps the start request clear of the button beneath it, which takes 18 of margin and 44 of
// height, together 62.
constexpr double kStartSharingRequestBottom = 62;
constexpr double kTitleTop = 26;
constexpr double kTitleInset = 36;
constexpr double kTitleInsetExtraLarge = 48;
constexpr double kTitleOffsetExtraLarge = 40;
constexpr unsigned kTitleMaximumLines = 3;
constexpr double kSubtitleTop = 6;
constexpr double kRuleTop = 26;
constexpr double kRuleHeight = 1;
// Ends the list 8 above the buttons, whose top lies 18 + 44 = 62 above the card's bottom.
constexpr double kScrollBottom = 70;
constexpr double kButtonHeight = 44;
constexpr double kButtonBottom = 18;
constexpr double kButtonInset = 18;
constexpr double kButtonGap = 10;
constexpr double kFadeDuration = 0.2;
constexpr QSize kCloseIconSize(22, 22);

constexpr KTFontSizeStyle kTitleSizeStyle = 0;
constexpr KTFontSizeStyle kAllCapsSizeStyle = 4;
constexpr KTLargeButtonType kPlainButton = 0;
constexpr KTLargeButtonType kOutlinedButton = 1;

const QString kTextColor = QStringLiteral("#333333");
const QString kSubtitleColor = QStringLiteral("#a8a8a8");
const QString kRuleColor = QStringLiteral("#f1f1f1");
const QString kCloseImage = QStringLiteral("closeIcon");
const QString kDefaultAvatar = QStringLiteral("defaultAvatar");
const QString kEllipsis = QStringLiteral("\u2026");
// The place of the count in the count formats.
const QString kCountPlaceholder = QStringLiteral("%ld");

// Gives the View belonging to a plain Qt widget, so that a QLabel can be laid out and faded like
// the toolkit's own views.
platform::ui::View& node(QWidget& widget)
{
    return platform::ui::View::of(widget);
}

// Ownership is given up before the view has a parent, so the caller must add the view to the card.
// The QPointer becomes null by itself when the widget is deleted.
template <typename T> QPointer<T> adopt(std::unique_ptr<T> owned)
{
    // The card's widget tree owns it from here on.
    return QPointer<T>(owned.release());
}

// Runs the block on the main thread with the screen, unless the screen has gone by then.
void onScreen(const QPointer<KTShareViewController>& weakSelf, std::function<void(KTShareViewController&)> block)
{
    // The pointer is tested inside the block and not before it, because the screen may be deleted
    // while the block waits for its turn.
    KTRunOnMainThread([weakSelf, block = std::move(block)] {
        if (weakSelf) {
            block(*weakSelf);
        }
    });
}

// A failure without an error value gives false, so callers treat it as an ordinary failure and not
// as a missing record.
bool isUnknownItem(const std::optional<KTCloudKitError>& error)
{
    return error && error->code == static_cast<std::int64_t>(platform::cloud::CloudErrorCode::UnknownItem);
}

} // namespace

const QString KTShareViewController::kParticipantColumnIdentifier = QStringLiteral("participantColumn1");
const QString KTShareViewController::kParticipantCellIdentifier = QStringLiteral("participantTableViewCellId");

// Fills in the process-wide services; the constructor below takes them as arguments, so the screen
// can also run on others.
KTShareViewController::KTShareViewController(std::shared_ptr<KTReminderObject> reminder)
    : KTShareViewController(std::move(reminder), KTCloudKitManaging::sharedInstance(),
                            KTReminderManager::sharedInstance(), KTSettingsObject::sharedSettings(),
                            KTUserDefaults::sharedInstance(), KTContactsManager::sharedInstance())
{
}

// A null reminder is replaced by a new one, which is why the methods below use _reminder without
// testing it.
KTShareViewController::KTShareViewController(std::shared_ptr<KTReminderObject> reminder,
                                             std::shared_ptr<KTCloudKitManaging> cloudKitManager,
                                             KTReminderManager& reminderManager, KTSettingsObject& userSettings,
                                             KTUserDefaults& defaults, KTContactsManager& contactsManager)
    : _reminder(reminder ? std::move(reminder) : KTReminderObject::make())
    , _cloudKitManager(std::move(cloudKitManager))
    , _reminderManager(reminderManager)
    , _userSettings(userSettings)
    , _defaults(defaults)
    , _contactsManager(contactsManager)
{
    // hasContactsAccess() is also true while access is undecided, so the second test narrows this
    // to access already granted. The address book is then read early, to have pictures at hand
    // when the list appears.
    if (KTContactsManager::hasContactsAccess() && !KTContactsManager::shouldAskForContactsAccess()) {
        _fetchContacts();
    }
}

KTShareViewController::~KTShareViewController()
{
    _accessObservation = {};
    // The table belongs to the widget tree and can outlast this destructor's body. Without these
    // two lines it would still point to a data source and a delegate that are gone.
    if (_participantsTableView) {
        _participantsTableView->setDataSource(nullptr);
        _participantsTableView->setDelegate(nullptr);
    }
}

platform::ui::View* KTShareViewController::card()
{
    return _cardView;
}

// Building.

void KTShareViewController::viewDidLoad()
{
    KTBaseViewController::viewDidLoad();
    // Starts the flow; prepareViews(), without the underscore, is the method that builds the
    // views.
    _prepareViews();
    _addObservers();
    updateViewsForWindowResize();
}

// Builds the views of all states at once on the same card. A change of state later shows and hides
// them and creates nothing, so the pointers kept here stay valid from one state to the next.
// Positions follow in setConstraints().
void KTShareViewController::prepareViews()
{
    KTBaseViewController::prepareViews();
    KTGradientView& container = *this->container();

    _cardView = new KTCardView;
    // QColor takes alpha from 0 to 255: 0.35 * 255 is 89.25, which rounds to 89.
    _cardView->setShadow(platform::ui::Shadow{QColor(0, 0, 0, int(std::round(kCardShadowAlpha * 255))),
                                              kCardShadowOffset, kCardShadowBlur});
    container.addSubview(*_cardView);

    _icloudPrompt = adopt(KTBasePermissionsView::make<KTiCloudAccessRequiredPrompt>());
    // The prompt needs no button, because the observer made in _addObservers() moves the flow on
    // when iCloud access changes.
    _icloudPrompt->onSetShowActionButton(false);
    _icloudPrompt->onSetShowDismissButton(false);
    _errorState = adopt(KTBasePermissionsView::make<KTiCloudErrorRestartRequestView>());
    // The error card and the contacts card report to the same delegate methods, which tell them
    // apart by address.
    _errorState->setDelegate(this);
    _contactsRequestView = adopt(KTBasePermissionsView::make<KTContactsPermissionView>());
    _contactsRequestView->onSetShowDismissButton(true);
    _contactsRequestView->setDelegate(this);
    _startSharingRequestView = adopt(KTBasePermissionsView::make<KTStartSharingRequestView>());
    // The card's own buttons stay off, since _startSharingButton below it does the work.
    _startSharingRequestView->onSetShowActionButton(false);
    _startSharingRequestView->onSetShowDismissButton(false);
    for (KTBasePermissionsView* prompt :
         {static_cast<KTBasePermissionsView*>(_icloudPrompt), static_cast<KTBasePermissionsView*>(_errorState),
          static_cast<KTBasePermissionsView*>(_contactsRequestView),
          static_cast<KTBasePermissionsView*>(_startSharingRequestView)}) {
        _cardView->addSubview(*prompt);
    }

    _shareTitle = new KTTextView;
    // Read-only and without focus, so that neither a click nor the Tab key turns the title into
    // something to edit.
    _shareTitle->setReadOnly(true);
    _shareTitle->setMaximumNumberOfLines(kTitleMaximumLines);
    _shareTitle->setFocusPolicy(Qt::NoFocus);
    KTColor::setTextColor(*_shareTitle, KTColor::colorFromHexString(kTextColor), QPalette::Text);
    _cardView->addSubview(*_shareTitle);

    _shareSubtitle = new QLabel;
    // A QLabel would otherwise guess the format, and a text that looks like markup would be shown
    // as rich text.
    _shareSubtitle->setTextFormat(Qt::PlainText);
    _shareSubtitle->setAutoFillBackground(false);
    KTColor::setTextColor(*_shareSubtitle, KTColor::colorFromHexString(kSubtitleColor));
    _cardView->addSubview(node(*_shareSubtitle));

    _rule = new KTView;
    _rule->setBackgroundColor(KTColor::colorFromHexString(kRuleColor));
    _cardView->addSubview(*_rule);

    _scrollView = new platform::ui::ScrollView;
    _scrollView->setBackgroundColor(Qt::white);
    _scrollView->setVerticalScroller(new KTScroller);
    _scrollView->setAutohidesScrollers(true);
    _cardView->addSubview(*_scrollView);

    _participantsTableView = new platform::ui::TableView;
    _participantsTableView->addTableColumn(std::make_unique<platform::ui::TableColumn>(kParticipantColumnIdentifier));
    _participantsTableView->setSelectionHighlightStyle(platform::ui::SelectionHighlightStyle::None);
    // release() passes the new cell to the table. The identifier has to be the one
    // viewForTableColumn() asks for in makeView().
    _participantsTableView->registerViewFactory(kParticipantCellIdentifier, [] {
        auto* cell = KTBaseThumbnailTableViewCell::make<KTParticipantTableViewCell>().release();
        cell->setIdentifier(kParticipantCellIdentifier);
        return cell;
    });
    _participantsTableView->setDataSource(this);
    _participantsTableView->setDelegate(this);
    _scrollView->setDocumentView(_participantsTableView);

    // The action is a pointer to a member function, called on this screen. Passing this as the
    // context of connect() ends the connection together with the screen.
    const auto makeButton = [this](KTLargeButtonType type, const QString& labelKey,
                                   void (KTShareViewController::*action)()) {
        auto* button = new KTLargeButton;
        button->onSetButtonType(type);
        button->onSetButtonLabel(Localized(labelKey));
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        _cardView->addSubview(*button);
        return button;
    };
    _startSharingButton = makeButton(kPlainButton, QStringLiteral("iCloud_Start_Sharing_Button_Label"),
                                     &KTShareViewController::_onStartSharing);
    _leaveShareButton = makeButton(kPlainButton, QStringLiteral("iCloud_Leave_Sharing_Button_Label"),
                                   &KTShareViewController::_onLeaveShare);
    _stopSharingButton = makeButton(kPlainButton, QStringLiteral("iCloud_Stop_Sharing_Button_Label"),
                                    &KTShareViewController::_onStopSharing);
    _addButton = new KTLargeButton;
    _addButton->onSetButtonType(kOutlinedButton);
    _addButton->onSetButtonLabel(Localized(QStringLiteral("iCloud_Invite_Button_Label")));
    // The choices pop up on the press, as a menu does.
    connect(_addButton, &QPushButton::pressed, this, [this] { _onAddPeople(); });
    _cardView->addSubview(*_addButton);

    _activityIndicator = new KTProgressIndicator;
    _shareLoader = new KTProgressIndicator;
    _stopLoader = new KTProgressIndicator;
    _leaveLoader = new KTProgressIndicator;
    // The first spinner stands for the whole card while it loads; the other three each take the
    // place of one button while its action runs.
    for (KTProgressIndicator* spinner : {_activityIndicator, _shareLoader, _stopLoader, _leaveLoader}) {
        spinner->setHidden(true);
        _cardView->addSubview(*spinner);
    }

    // Nothing shows before the first state is applied.
    for (platform::ui::View* view : std::initializer_list<platform::ui::View*>{
             _icloudPrompt, _errorState, _contactsRequestView, _startSharingRequestView, _shareTitle,
             &node(*_shareSubtitle), _rule, _scrollView, _startSharingButton, _addButton, _stopSharingButton,
             _leaveShareButton}) {
        // Both are needed: alpha is what the fades animate, while hiding keeps a transparent view
        // from taking clicks.
        view->setAlpha(0);
        view->hostWidget()->setHidden(true);
    }
}

void KTShareViewController::setConstraints()
{
    // Title, subtitle, rule and list hang from one another from top to bottom, so a taller title
    // moves the rest down and the list gives up the height. Constraints whose constants change
    // later are stored on their views, where updateViewsForWindowResize() and
    // _updateButtonWidths() find them again.
    KTBaseViewController::setConstraints();
    setStartingConstraintsForCard();
    KTCardView& card = *_cardView;

    for (KTBasePermissionsView* prompt :
         {static_cast<KTBasePermissionsView*>(_icloudPrompt), static_cast<KTBasePermissionsView*>(_errorState),
          static_cast<KTBasePermissionsView*>(_contactsRequestView)}) {
        prompt->pinEdges(*card.additionCard());
    }
    KTStartSharingRequestView& start = *_startSharingRequestView;
    // Unlike the three prompts above, which fill the whole area, this one ends higher up to leave
    // room for _startSharingButton.
    start.pin(Attribute::Top, *card.additionCard());
    start.pin(Attribute::Leading, *card.additionCard());
    start.pin(Attribute::Trailing, *card.additionCard());
    // Offsets at the bottom and trailing edges are negative, because positions grow downwards and
    // to the right and these edges have to move inwards.
    start.pin(Attribute::Bottom, *card.additionCard(), -kStartSharingRequestBottom);

    KTTextView& title = *_shareTitle;
    title.setTopConstraint(title.pin(Attribute::Top, card, kTitleTop));
    title.setLeadingConstraint(title.pin(Attribute::Leading, card, kTitleInset));
    title.setTrailingConstraint(title.pin(Attribute::Trailing, card, -kTitleInset));

    platform::ui::View& subtitle = node(*_shareSubtitle);
    subtitle.setTopConstraint(subtitle.topAnchor() == title.bottomAnchor() + kSubtitleTop);
    subtitle.topConstraint()->setActive(true);
    subtitle.pin(Attribute::Leading, title);
    subtitle.pin(Attribute::Trailing, title);
    // The 1 is a placeholder until updateViewsForWindowResize() has measured the text.
    subtitle.setHeightConstraint(subtitle.pinHeight(1));

    KTView& rule = *_rule;
    rule.setTopConstraint(rule.topAnchor() == subtitle.bottomAnchor() + kRuleTop);
    rule.topConstraint()->setActive(true);
    rule.pin(Attribute::Leading, title);
    rule.pin(Attribute::Trailing, card);
    rule.pinHeight(kRuleHeight);

    platform::ui::ScrollView& scroll = *_scrollView;
    (scroll.topAnchor() == rule.bottomAnchor())->setActive(true);
    scroll.pin(Attribute::Bottom, card, -kScrollBottom);
    scroll.pin(Attribute::Leading, title);
    scroll.pin(Attribute::Trailing, card);
    // A low resistance lets the list shrink with a small card instead of pushing the card's edges
    // outwards.
    scroll.setContentCompressionResistancePriority(250, Qt::Horizontal);
    scroll.setContentCompressionResistancePriority(250, Qt::Vertical);

    // These two buttons appear alone in their states and span the card. Invite and stop appear
    // together for the owner, so those two share the width.
    for (KTLargeButton* button : {_startSharingButton, _leaveShareButton}) {
        button->pin(Attribute::Leading, card, kButtonInset);
        button->pin(Attribute::Trailing, card, -kButtonInset);
    }
    _addButton->pin(Attribute::Leading, card, kButtonInset);
    _stopSharingButton->pin(Attribute::Trailing, card, -kButtonInset);
    for (KTLargeButton* button : {_addButton, _stopSharingButton}) {
        // The width stays 0 until _updateButtonWidths() works it out from the card's size.
        button->setWidthConstraint(button->pinWidth(0));
    }
    for (KTLargeButton* button : {_startSharingButton, _leaveShareButton, _addButton, _stopSharingButton}) {
        button->pinHeight(kButtonHeight);
        button->pin(Attribute::Bottom, card, -kButtonBottom);
        button->setContentCompressionResistancePriority(250, Qt::Horizontal);
    }

    _activityIndicator->pin(Attribute::CenterX, card);
    _activityIndicator->pin(Attribute::CenterY, card);
    const std::pair<KTProgressIndicator*, KTLargeButton*> loaders[] = {
        {_shareLoader, _startSharingButton}, {_stopLoader, _stopSharingButton}, {_leaveLoader, _leaveShareButton}};
    // Each loader sits in the middle of the button it replaces, so that _handOverToLoader() can
    // fade one into the other on the spot.
    for (const auto& [loader, button] : loaders) {
        loader->pin(Attribute::CenterX, *button);
        loader->pin(Attribute::CenterY, *button);
    }

    _setFontSizes();
}

void KTShareViewController::customizeViews()
{
    KTButton& close = *leftButton();
    // The icon is rendered for the display's pixel ratio and then marked with it, so that it still
    // measures 22 by 22 on a display with a ratio of 2. Without an application object the ratio is
    // taken as 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap picture =
        QPixmap::fromImage(platform::ui::Image::named(kCloseImage).rendered(QSizeF(kCloseIconSize), ratio));
    picture.setDevicePixelRatio(ratio);
    close.setIcon(QIcon(picture));
    close.setIconSize(kCloseIconSize);
    close.setToolTip(Localized(QStringLiteral("Close_Action")));
    rightButton()->setHidden(true);

    configureOverlayToolbar(Localized(QStringLiteral("Sharing_Card_Title")), _userSettings.showInMenubar());

    // The shell fades the screen in.
    container()->setAlpha(0);
}

void KTShareViewController::configureAccessibilityValues()
{
    // The descriptions copy the texts as they are at this moment, so this has to run after the
    // texts are set, as _applySettings() does.
    _shareTitle->setAccessibleDescription(_shareTitle->string());
    _shareSubtitle->setAccessibleDescription(_shareSubtitle->text());
    leftButton()->setAccessibleName(Localized(QStringLiteral("Close_Action")));
}

void KTShareViewController::updateViewsForWindowResize()
{
    KTBaseViewController::updateViewsForWindowResize();
    // A resize can arrive before prepareViews() has made the title, and then there is nothing to
    // adjust.
    if (!_shareTitle) {
        return;
    }
    // Comes before the block below, which measures the title and the subtitle with the fonts set
    // here.
    _setFontSizes();
    KTRunOnMainThread([weakSelf = QPointer<KTShareViewController>(this)] {
        if (!weakSelf || !weakSelf->_shareTitle) {
            return;
        }
        KTShareViewController& self = *weakSelf;
        const bool extraLarge = self._userSettings.windowLayoutMode() == KTWindowLayoutModeExtraLarge;
        // The extra large layout uses insets of 48 and a distance of 40, the others 36 and 26.
        // _titleWidth() makes the same choice of inset, and the two must stay in step or the title
        // is cut for the wrong width.
        const double inset = extraLarge ? kTitleInsetExtraLarge : kTitleInset;
        const double offset = extraLarge ? kTitleOffsetExtraLarge : kTitleTop;
        self._shareTitle->leadingConstraint()->setConstant(inset);
        self._shareTitle->trailingConstraint()->setConstant(-inset);
        self._shareTitle->topConstraint()->setConstant(offset);
        self._rule->topConstraint()->setConstant(offset);
        platform::ui::View& subtitle = node(*self._shareSubtitle);
        subtitle.topConstraint()->setConstant(kSubtitleTop);
        // An empty subtitle is measured as a single letter, so the line keeps its height before
        // the count is known.
        const QString text = self._shareSubtitle->text().isEmpty() ? QStringLiteral("A") : self._shareSubtitle->text();
        const double width = self._titleWidth();
        // Cuts the reminder's full title again, not the text on show, so that a wider window
        // brings back words an earlier size had cut.
        self._shareTitle->setString(
            _truncatedTitle(self._reminder->title().value_or(QString()), self._shareTitle->font(), width));
        // Rounded up, so that a fraction of a pixel does not clip the text.
        subtitle.heightConstraint()->setConstant(
            std::ceil(KTHelpers::_rectForText(text, self._shareSubtitle->font(), width, std::nullopt).height()));
        self.view()->layoutSubtreeIfNeeded();
        self._updateButtonWidths();
    });
}

void KTShareViewController::_updateButtonWidths()
{
    // Shares what the margins and the gap leave between the two buttons: a card 400 wide gives
    // (400 - 36 - 10) / 2 = 177 for each.
    const double width = std::ceil((cardSize().width() - 2 * kButtonInset - kButtonGap) / 2);
    // A card not yet laid out can be narrower than its margins, at 40 for instance the result is
    // -3; the buttons then keep the widths they have.
    if (width < 0) {
        return;
    }
    _addButton->widthConstraint()->setConstant(width);
    _stopSharingButton->widthConstraint()->setConstant(width);
    view()->layoutSubtreeIfNeeded();
}

// Worked out from the window size at the time of the call, so a font once set does not follow a
// resize; _setFontSizes() has to set it again.
QFont KTShareViewController::_titleFont()
{
    return KTFont::appFontWithSizeStyle(kTitleSizeStyle,
                                        KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
}

QFont KTShareViewController::_allCapsFont()
{
    QFont font = KTFont::appFontWithSizeStyle(kAllCapsSizeStyle,
                                              KTHelpers::preferredFontSizeForWindowSize(KTHelpers::windowSize()));
    // The labels receive the plain string() of _allCapsStringForText(), which carries no kerning,
    // so the spacing has to come from the font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, platform::ui::AttributedString::kAllCapsKerning);
    return font;
}

void KTShareViewController::_setFontSizes()
{
    KTRunOnMainThread([weakSelf = QPointer<KTShareViewController>(this)] {
        if (!weakSelf || !weakSelf->_shareTitle) {
            return;
        }
        weakSelf->_shareTitle->setFont(_titleFont());
        weakSelf->_shareSubtitle->setFont(_allCapsFont());
    });
}

void KTShareViewController::_addObservers()
{
    // The flag changes on the sync's queues: its old value is kept from the
    // will-change notice, so that only a real change starts over.
    struct Access {
        std::atomic<bool> before = false;
    };
    auto access = std::make_shared<Access>();
    // Held weakly, because a strong pointer inside the manager's own observer would keep the
    // manager alive.
    std::weak_ptr<KTCloudKitManaging> weakManager = _cloudKitManager;
    _accessObservation = _cloudKitManager->addObserverForKey(
        KTCloudKitHasiCloudAccessKey, [weakSelf = QPointer<KTShareViewController>(this), weakManager,
                                       access](const QString&, platform::Observable::Change change) {
            auto manager = weakManager.lock();
            if (!manager) {
                return;
            }
            const bool now = manager->hasiCloudAccess();
            if (change == platform::Observable::Change::Will) {
                access->before = now;
                return;
            }
            // exchange() stores the new value and returns the old one, so a notice that leaves
            // access as it was does nothing. On a real change the fetched record and share are
            // kept, and the flow continues from what it already has.
            if (access->before.exchange(now) != now) {
                onScreen(weakSelf, [](KTShareViewController& self) { self._prepareViews(); });
            }
        });
}

// The flow.

void KTShareViewController::_prepareViews()
{
    // Takes the first step still open: access, then the record, then the share, then the display.
    // With a record but no share, for example, just the share is fetched. This makes the method
    // fit to be called again after a reset or a change of access, and a dismissed screen starts
    // nothing more.
    if (_dismissed) {
        return;
    }
    if (!_cloudKitManager->hasiCloudAccess()) {
        _showiCloudPrompt();
    } else if (!_reminderRecord) {
        _fetchCKRecordForReminderWithSharedDB();
    } else if (!_share) {
        _fetchCKShareForReminder();
    } else {
        _didFetchShare();
    }
}

// Looks in the shared zone when the reminder carries one, and otherwise in the private zone. The
// two ways use the same pair of handlers: a record leads on to its share, a record unknown to the
// server to the start state, and any other failure to the error.
void KTShareViewController::_fetchCKRecordForReminderWithSharedDB()
{
    _showLoading();
    const QPointer<KTShareViewController> weakSelf(this);
    const auto fetched = [weakSelf](const RecordPtr& record) {
        onScreen(weakSelf, [record](KTShareViewController& self) {
            // Success without a record counts as an error and not as a missing record, so sharing
            // is not offered on an unclear answer.
            if (!record) {
                self._showError();
                return;
            }
            self._reminderRecord = record;
            self._fetchCKShareForReminder();
        });
    };
    const auto failed = [weakSelf](const std::optional<KTCloudKitError>& error) {
        // The record is missing only when the server says so; anything else is a failure.
        const bool missing = isUnknownItem(error);
        // The start state also works without a record, because _onStartSharing() uploads the
        // reminder first when _reminderRecord is null.
        onScreen(weakSelf,
                 [missing](KTShareViewController& self) { missing ? self._showStartShareState() : self._showError(); });
    };
    const QString name = _reminder->reminderID().value_or(QString());
    if (const auto sharedZone = _reminder->sharedZoneID()) {
        const auto zone = RecordZoneID::unarchive(*sharedZone);
        // An archive that cannot be read leaves no zone to search. Falling back to the private
        // zone would look for the record in the wrong place and could offer to share it anew.
        if (!zone) {
            _showError();
            return;
        }
        _cloudKitManager->fetchRecordOnCloudkitWithRecordID(RecordID(name, *zone), true, false, fetched, failed);
        return;
    }
    // The private zone is learned first: an identifier made before it names the default zone.
    std::weak_ptr<KTCloudKitManaging> weakManager = _cloudKitManager;
    _cloudKitManager->fetchPrivateRecordZoneWithCompletion(
        [weakManager, name, fetched, failed] {
            if (auto manager = weakManager.lock()) {
                manager->fetchRecordOnCloudkitWithRecordID(manager->ckRecordIDWithRecordName(name), false, false,
                                                           fetched, failed);
            }
        },
        [weakSelf](const std::optional<KTCloudKitError>&) {
            onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
        });
}

void KTShareViewController::_fetchCKShareForReminder()
{
    // In CloudKit a record refers to its share once that has been saved, so without a reference
    // the reminder is not shared and a fetch is not needed.
    if (!_reminderRecord->share()) {
        _showStartShareState();
        return;
    }
    _showLoading();
    _cloudKitManager->fetchRecordOnCloudkitWithRecordID(
        *_reminderRecord->share(), _reminder->sharedZoneID().has_value(), false,
        [weakSelf = QPointer<KTShareViewController>(this)](const RecordPtr& record) {
            // The share arrives as a general record. If it is absent or of another kind the cast
            // gives null, which is shown as an error.
            auto share = std::dynamic_pointer_cast<Share>(record);
            onScreen(weakSelf, [share](KTShareViewController& self) {
                if (!share) {
                    self._showError();
                    return;
                }
                self._share = share;
                self._didFetchShare();
            });
        },
        [weakSelf = QPointer<KTShareViewController>(this)](const std::optional<KTCloudKitError>&) {
            onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
        });
}

void KTShareViewController::_didFetchShare()
{
    // The contacts card comes in between just while access is undecided and the card has not been
    // answered. Either answer stores the flag, and the flow then goes straight to the
    // participants.
    if (KTContactsManager::shouldAskForContactsAccess() && !_defaults.onGetPromptForContacts()) {
        _showContactsRequest();
    } else {
        _showPartipantsWithCurrentUserAsOwner();
    }
}

// Looks in the participants list for an entry that is both the owner and equal to the current
// participant. Without a share or a current participant the answer is no, and the screen then
// offers to leave the share rather than to stop it.
bool KTShareViewController::_isCurrentUserOwner() const
{
    if (!_share || !_share->currentUserParticipant()) {
        return false;
    }
    const ShareParticipant& current = *_share->currentUserParticipant();
    return std::any_of(_share->participants().begin(), _share->participants().end(),
                       [&current](const ShareParticipant& participant) {
                           return participant.type == ParticipantType::Owner && participant == current;
                       });
}

void KTShareViewController::_resetState()
{
    // Both go together: a record kept from before could still name a share that has since changed,
    // and _prepareViews() would skip fetching it again.
    _reminderRecord = nullptr;
    _share = nullptr;
    _prepareViews();
}

void KTShareViewController::_fetchContacts()
{
    // The completion may run twice, first with the cached contacts and then with those just read;
    // the second list replaces the first.
    _contactsManager.fetchAllContactsWithEmailsOrPhoneNumbers(
        [weakSelf = QPointer<KTShareViewController>(this)](const KTContactsManager::KTContacts& contacts) {
            onScreen(weakSelf, [contacts](KTShareViewController& self) { self._contactResults = contacts; });
        });
}

// Actions.

void KTShareViewController::_handOverToLoader(KTLargeButton& button, KTProgressIndicator& loader)
{
    // The loader is made visible but transparent first, so that it can fade in while the button
    // fades out.
    loader.setAlpha(0);
    loader.setHidden(false);
    loader.startAnimation();
    // Disabled at once, since the button can still be seen and clicked during the 0.2 seconds of
    // the fade.
    button.setEnabled(false);
    // The first block uses the caller's references and so has to run within this call. The second
    // runs after the fade, when the button may be gone, and therefore holds it weakly.
    platform::ui::AnimationContext::runAnimationGroup(
        [&](platform::ui::AnimationContext& context) {
            context.setDuration(kFadeDuration);
            loader.animator().setAlpha(1);
            button.animator().setAlpha(0);
        },
        [weakButton = QPointer<KTLargeButton>(&button)] {
            if (weakButton) {
                weakButton->setHidden(true);
                // Enabled again once it is hidden, so that it works when a later state shows it.
                weakButton->setEnabled(true);
            }
        });
}

void KTShareViewController::_onStartSharing()
{
    // Acts just in the state that shows the button, and not while the loader of an earlier press
    // still turns, so that a second press does not create a second share.
    if (_shownState != KTShareViewStateStartSharing || _shareLoader->isAnimating()) {
        return;
    }
    _handOverToLoader(*_startSharingButton, *_shareLoader);
    const QPointer<KTShareViewController> weakSelf(this);
    const auto failed = [weakSelf](const std::optional<KTCloudKitError>&) {
        onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
    };
    // Builds the share from _reminderRecord, so it may run only once that is set: at once if the
    // record was fetched before, otherwise after the upload below.
    const auto share = [](KTShareViewController& self) {
        auto created = std::make_shared<Share>(*self._reminderRecord);
        if (auto title = self._reminderRecord->stringForKey(KTReminderKey::title)) {
            created->setObject(Share::titleKey(), *title);
        }
        // With public read and write permission whoever opens the link may edit the reminder.
        // _updateRecordsWithPermissions() later derives the can-edit flag from this same value.
        created->setPublicPermission(ParticipantPermission::ReadWrite);
        self._saveCKShare(created, self._reminderRecord);
    };
    if (_reminderRecord) {
        share(*this);
        return;
    }
    // The record goes up first; the share is saved on the server's copy of it.
    std::weak_ptr<KTCloudKitManaging> weakManager = _cloudKitManager;
    const QString name = _reminder->reminderID().value_or(QString());
    // Three steps follow one another here: save the reminder, fetch the record back by its name,
    // then create the share on it. A failure of either call ends in the error state through the
    // same handler.
    _cloudKitManager->saveReminderToCloudKit(
        _reminder, false,
        [weakManager, name, weakSelf, failed, share](const RecordPtr&) {
            auto manager = weakManager.lock();
            if (!manager) {
                return;
            }
            manager->fetchRecordOnCloudkitWithRecordID(
                manager->ckRecordIDWithRecordName(name), false, false,
                [weakSelf, share](const RecordPtr& record) {
                    onScreen(weakSelf, [record, share](KTShareViewController& self) {
                        if (!record) {
                            self._showError();
                            return;
                        }
                        // Kept for later as well: _onStopSharing() clears the link on a copy of
                        // this record.
                        self._reminderRecord = record;
                        share(self);
                    });
                },
                failed);
        },
        failed);
}

void KTShareViewController::_saveCKShare(const SharePtr& share, const RecordPtr& rootRecord)
{
    const QPointer<KTShareViewController> weakSelf(this);
    // CloudKit takes a new share only in the same save as its root record, so both go up in one
    // call.
    _cloudKitManager->saveRecordsToCloudkit(
        {rootRecord, share}, {}, true, false, false,
        [weakSelf](const std::vector<RecordPtr>& saved, const std::vector<RecordID>&) {
            onScreen(weakSelf, [saved](KTShareViewController& self) {
                // Two records were sent, so any other number means that the share or its record
                // did not get through.
                if (saved.size() != 2) {
                    self._showError();
                    return;
                }
                // Has to come first, because it sets _share, from which the next call works out
                // whether the user is the owner.
                self._updateRecordsWithPermissions(saved);
                self._showPartipantsWithCurrentUserAsOwner();
            });
        },
        [weakSelf](const std::optional<KTCloudKitError>&) {
            onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
        });
}

// Tells the share from the root record by kind, not by position, and takes the first of each. The
// link and the edit flag then go to the reminders on this device and to the cloud record, so the
// two sides agree.
void KTShareViewController::_updateRecordsWithPermissions(const std::vector<RecordPtr>& savedRecords)
{
    SharePtr share;
    RecordPtr record;
    for (const RecordPtr& saved : savedRecords) {
        if (saved && saved->isShare()) {
            share = share ? share : std::dynamic_pointer_cast<Share>(saved);
        } else if (saved) {
            record = record ? record : saved;
        }
    }
    if (!share) {
        return;
    }
    _share = share;
    const std::optional<QString> url = share->url();
    const bool canEdit = share->publicPermission() == ParticipantPermission::ReadWrite;
    _storeShareFields(url, canEdit);
    if (!record) {
        return;
    }
    // The fields are set on a copy, so the saved record stays as the server returned it.
    auto withFields = record->copy();
    // A share without a link clears the field, so that no old link stays behind.
    withFields->setObject(KTReminderKey::shareURL,
                          url ? std::optional<platform::cloud::RecordValue>(*url) : std::nullopt);
    // CloudKit has no boolean field type, so the flag is written as 1 or 0.
    withFields->setObject(KTReminderKey::shareParticipantsCanEdit, std::int64_t{canEdit ? 1 : 0});
    // The share works without these fields; the sync posts its own error when the save fails.
    _cloudKitManager->saveRecordsToCloudkit({withFields}, {}, true, false, false, nullptr, nullptr);
}

void KTShareViewController::_storeShareFields(const std::optional<QString>& shareURL, bool participantsCanEdit)
{
    _reminder->setShareURL(shareURL);
    _reminder->setShareParticipantsCanEdit(participantsCanEdit);
    // Only these two fields, on the stored reminder as it is now: the screen's
    // reminder may be an older copy, and its other fields must not win.
    auto stored = _reminderManager.fetchReminderWithReminderID(_reminder->reminderID());
    // If the reminder is no longer stored, just the screen's own copy changes; it is not put back
    // into the store.
    if (!stored) {
        return;
    }
    stored->setShareURL(shareURL);
    stored->setShareParticipantsCanEdit(participantsCanEdit);
    _reminderManager.updateReminder(stored, true, false);
}

void KTShareViewController::_onAddPeople()
{
    // A share receives its link when the server saves it, and without the link there is nothing to
    // send.
    if (_shownState != KTShareViewStateOwnerParticipants || !_share || !_share->url()) {
        return;
    }
    // Kept in a member because the choice arrives after this method has returned. Another press
    // replaces the picker.
    _picker = std::make_unique<KTSharingServicePicker>(*_share->url(), _reminder->title().value_or(QString()));
    _picker->setChoiceHandler([weakSelf =
                                   QPointer<KTShareViewController>(this)](KTSharingServicePicker::Service service) {
        onScreen(weakSelf,
                 [service](KTShareViewController& self) { self.sharingServicePickerDidChooseSharingService(service); });
    });
    _picker->showRelativeToView(*_addButton);
}

void KTShareViewController::sharingServicePickerDidChooseSharingService(KTSharingServicePicker::Service)
{
    // Whichever service is chosen, the screen's work is done and it closes.
    onLeftButtonPress();
}

void KTShareViewController::_onStopSharing()
{
    // Requires the owner's state, the share whose ID is deleted below, and no earlier stop still
    // running.
    if (_shownState != KTShareViewStateOwnerParticipants || !_share || _stopLoader->isAnimating()) {
        return;
    }
    _handOverToLoader(*_stopSharingButton, *_stopLoader);
    const QPointer<KTShareViewController> weakSelf(this);
    const auto failed = [weakSelf](const std::optional<KTCloudKitError>&) {
        onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
    };
    _cloudKitManager->saveRecordsToCloudkit(
        {}, {_share->recordID()}, false, false, false,
        [weakSelf, failed](const std::vector<RecordPtr>&, const std::vector<RecordID>& deleted) {
            onScreen(weakSelf, [deleted, failed](KTShareViewController& self) {
                // One ID was sent, so any other count means that the share may still exist. The
                // link is therefore kept and the error shown.
                if (deleted.size() != 1) {
                    self._showError();
                    return;
                }
                self._share = nullptr;
                // Clears the link and writes the edit flag back as it was.
                self._storeShareFields(std::nullopt, self._reminder->shareParticipantsCanEdit());
                const QPointer<KTShareViewController> weakSelf(&self);
                // Closing waits for the cloud call below to succeed, and goes through onScreen()
                // because that answer may come on another thread.
                const auto close = [weakSelf] {
                    onScreen(weakSelf, [](KTShareViewController& self) { self.onLeftButtonPress(); });
                };
                if (!self._userSettings.onGetCloudKitStatus()) {
                    // Without sync the record served only the share.
                    self._cloudKitManager->deleteReminderOnCloudKit(self._reminder, false, close, failed);
                    return;
                }
                // With sync on, the record has to stay and just loses its link. It is there to be
                // copied, because _share is set only after _reminderRecord.
                auto cleared = self._reminderRecord->copy();
                cleared->setObject(KTReminderKey::shareURL, std::nullopt);
                self._cloudKitManager->saveRecordsToCloudkit(
                    {cleared}, {}, true, false, false,
                    [weakSelf, close](const std::vector<RecordPtr>& saved, const std::vector<RecordID>&) {
                        // One record was sent. If it does not come back, the old link may still be
                        // in the cloud, so the screen shows the error instead of closing.
                        if (saved.size() == 1) {
                            close();
                        } else {
                            onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
                        }
                    },
                    failed);
            });
        },
        failed);
}

void KTShareViewController::_onLeaveShare()
{
    if (_shownState != KTShareViewStateParticipants || !_share || _leaveLoader->isAnimating()) {
        return;
    }
    _handOverToLoader(*_leaveShareButton, *_leaveLoader);
    const QPointer<KTShareViewController> weakSelf(this);
    // The server is asked first: the reminder is deleted on this device after leaving has
    // succeeded, and after a failure it stays where it is.
    _cloudKitManager->leaveCKShareForReminder(
        _reminder, _share->recordID(),
        [weakSelf] {
            onScreen(weakSelf, [](KTShareViewController& self) {
                // The store is asked for its own object by identifier, since the screen's may be
                // an older copy; if it is already gone, there is nothing to delete.
                if (auto stored = self._reminderManager.fetchReminderWithReminderID(self._reminder->reminderID())) {
                    self._reminderManager.deleteReminder(stored, false);
                }
                self.onLeftButtonPress();
            });
        },
        [weakSelf](const std::optional<KTCloudKitError>&) {
            onScreen(weakSelf, [](KTShareViewController& self) { self._showError(); });
        });
}

void KTShareViewController::requestAccessWithView(KTBasePermissionsView& view)
{
    // On a card other than the contacts request the button means try again, so the record and the
    // share are fetched anew.
    if (&view != _contactsRequestView) {
        _resetState();
        return;
    }
    // Stored before the system asks, so that the card does not come back even if the application
    // ends before the answer.
    _defaults.onSetPromptForContacts(true);
    if (!KTContactsManager::shouldAskForContactsAccess()) {
        return;
    }
    _contactsManager.requestAccess([weakSelf = QPointer<KTShareViewController>(this)](
                                       bool granted, std::optional<platform::contacts::ContactsError>) {
        onScreen(weakSelf, [granted](KTShareViewController& self) {
            if (granted) {
                self._fetchContacts();
            }
            // Runs after a refusal too, because the participants list works without pictures.
            self._resetState();
        });
    });
}

void KTShareViewController::requestAccessDismissedWithView(KTBasePermissionsView& view)
{
    // Declining counts as an answer, so the restarted flow passes the card by.
    if (&view == _contactsRequestView) {
        _defaults.onSetPromptForContacts(true);
    }
    _resetState();
}

void KTShareViewController::onLeftButtonPress()
{
    // Stopping, leaving and choosing a service end here as well, so those exits take the same path
    // as the close button.
    _dismiss();
}

void KTShareViewController::_dismiss()
{
    if (_dismissed) {
        return;
    }
    // Set before the delegate is told, so that a second close, from a late answer or from within
    // the delegate, returns above. It also keeps _prepareViews() from starting anything on a
    // closed screen.
    _dismissed = true;
    _accessObservation = {};
    // Comes last because the delegate may let go of the screen; no member is touched afterwards.
    if (KTBaseViewControllerDelegate* delegate = this->delegate()) {
        delegate->didDismissController(*this);
    }
}

// States.

void KTShareViewController::_showLoading()
{
    onScreen(QPointer<KTShareViewController>(this),
             [](KTShareViewController& self) { self._stopLoadingWithAnimation(false, KTShareViewStateLoading); });
}

void KTShareViewController::_showContactsRequest()
{
    onScreen(QPointer<KTShareViewController>(this),
             [](KTShareViewController& self) { self._stopLoadingWithAnimation(true, KTShareViewStateContactsPrompt); });
}

void KTShareViewController::_showPartipantsWithCurrentUserAsOwner()
{
    onScreen(QPointer<KTShareViewController>(this), [](KTShareViewController& self) {
        // Ownership is worked out when the block runs, from the share held at that time. The owner
        // gets invite and stop, others get leave.
        self._stopLoadingWithAnimation(true, self._isCurrentUserOwner() ? KTShareViewStateOwnerParticipants
                                                                        : KTShareViewStateParticipants);
        self._applySettings();
    });
}

void KTShareViewController::_showStartShareState()
{
    onScreen(QPointer<KTShareViewController>(this), [](KTShareViewController& self) {
        self._stopLoadingWithAnimation(true, KTShareViewStateStartSharing);
        // Needed here although no list is shown, because it also puts the reminder's title into
        // the start request.
        self._applySettings();
    });
}

void KTShareViewController::_showError()
{
    onScreen(QPointer<KTShareViewController>(this),
             [](KTShareViewController& self) { self._stopLoadingWithAnimation(true, KTShareViewStateError); });
}

void KTShareViewController::_showiCloudPrompt()
{
    onScreen(QPointer<KTShareViewController>(this),
             [](KTShareViewController& self) { self._stopLoadingWithAnimation(true, KTShareViewStateiCloudRequired); });
}

// Brings the card into a state from whatever it showed before: it records the state, stops the
// button loaders, shows or hides the views listed in one table and fades in those that belong.
// Since it sets the listed views afresh, callers need not know the previous state.
void KTShareViewController::_stopLoadingWithAnimation(bool, KTShareViewState state)
{
    if (!_cardView) {
        return;
    }
    // Recorded ahead of the animation, so that button presses and the completion of an earlier
    // fade already see the new state.
    _shownState = state;
    // Stopping the loaders also lifts the isAnimating() checks in the actions, so a button can be
    // used again after an error and a retry.
    for (KTProgressIndicator* loader : {_shareLoader, _stopLoader, _leaveLoader}) {
        loader->stopAnimation();
        loader->setHidden(true);
    }

    const bool participants = state == KTShareViewStateParticipants || state == KTShareViewStateOwnerParticipants;
    // Pairs a view with the condition under which it shows. A new view needs an entry here, and
    // one in the list that prepareViews() hides at the start, or it would stay visible in states
    // where it does not belong.
    const std::pair<platform::ui::View*, bool> shown[] = {
        {_contactsRequestView, state == KTShareViewStateContactsPrompt},
        {_startSharingRequestView, state == KTShareViewStateStartSharing},
        {_errorState, state == KTShareViewStateError},
        {_icloudPrompt, state == KTShareViewStateiCloudRequired},
        {_startSharingButton, state == KTShareViewStateStartSharing},
        {_addButton, state == KTShareViewStateOwnerParticipants},
        {_stopSharingButton, state == KTShareViewStateOwnerParticipants},
        {_leaveShareButton, state == KTShareViewStateParticipants},
        {_scrollView, participants},
        {_shareTitle, participants},
        {&node(*_shareSubtitle), participants},
        {_rule, participants},
    };
    for (const auto& [view, visible] : shown) {
        // Hiding takes effect at once, so views that leave vanish without a fade. Those that stay
        // start again from transparent and fade in.
        view->hostWidget()->setHidden(!visible);
        view->setAlpha(0);
    }
    if (state == KTShareViewStateLoading) {
        _activityIndicator->setHidden(false);
        _activityIndicator->startAnimation();
    } else {
        // Just stops the turning; the spinner is hidden in the completion below, after it has
        // faded out.
        _activityIndicator->stopAnimation();
    }

    platform::ui::AnimationContext::runAnimationGroup(
        [&](platform::ui::AnimationContext& context) {
            context.setDuration(kFadeDuration);
            for (const auto& [view, visible] : shown) {
                view->animator().setAlpha(visible ? 1 : 0);
            }
            _activityIndicator->animator().setAlpha(state == KTShareViewStateLoading ? 1 : 0);
        },
        [weakSelf = QPointer<KTShareViewController>(this), state] {
            // A later state may have come meanwhile; only the last one hides the spinner.
            if (weakSelf && weakSelf->_activityIndicator && weakSelf->_shownState != KTShareViewStateLoading &&
                state != KTShareViewStateLoading) {
                weakSelf->_activityIndicator->setHidden(true);
            }
        });
}

// Texts and the participants list.

double KTShareViewController::_titleWidth() const
{
    // Must match the insets set on the title's constraints, because the text is cut for this
    // width. A card 500 wide gives 500 - 72 = 428, or 500 - 96 = 404 in the extra large layout.
    const bool extraLarge = _userSettings.windowLayoutMode() == KTWindowLayoutModeExtraLarge;
    return cardSize().width() - 2 * (extraLarge ? kTitleInsetExtraLarge : kTitleInset);
}

// Breaks the title into lines at the given width and notes where the third line ends. If text is
// left over, it cuts there and shortens the third line until the ellipsis fits too.
QString KTShareViewController::_truncatedTitle(const QString& title, const QFont& font, double width)
{
    // The lines beyond the last are cut and the last ends in an ellipsis, so
    // that the title's beginning shows, not the end the view would scroll to.
    QTextLayout layout(title, font);
    layout.beginLayout();
    int shown = 0;
    int end = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A fourth line is created merely to learn that there is one; leaving the loop here keeps
        // end at the end of the third.
        if (++shown > static_cast<int>(kTitleMaximumLines)) {
            break;
        }
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The whole title fits, so it is returned as it is. An empty title ends here too, with 0 >= 0.
    if (end >= title.size()) {
        return title;
    }
    const QFontMetricsF metrics(font);
    QString truncated = title.left(end).trimmed();
    // Text is left over only when a fourth line was begun, so the third line, at index 2, exists
    // here.
    const int lastLine = layout.lineAt(static_cast<int>(kTitleMaximumLines) - 1).textStart();
    // Measures the third line together with the ellipsis and drops one character at a time. The
    // comparison with lastLine keeps the first two lines whole.
    while (truncated.size() > lastLine && metrics.horizontalAdvance(truncated.mid(lastLine) + kEllipsis) > width) {
        truncated.chop(1);
    }
    // The cut may fall just after a word, and trimming again avoids a gap before the ellipsis.
    return truncated.trimmed() + kEllipsis;
}

void KTShareViewController::_applySettings()
{
    if (!_shareTitle) {
        return;
    }
    // The table's rows read this copy, so a later change of _share does not alter the list between
    // two reloads. It has to be filled before reloadData(). Without a share the list is empty.
    _collaborators = _share ? _share->participants() : std::vector<ShareParticipant>();
    const QString title = _reminder->title().value_or(QString());
    _shareTitle->setString(_truncatedTitle(title, _shareTitle->font(), _titleWidth()));
    _shareSubtitle->setText(_allCapsStringForText(formattedSubtitleStringWithCount(_collaborators.size())).string());
    _participantsTableView->reloadData();
    _startSharingRequestView->onSetTitleString(title);
    configureAccessibilityValues();
    // Comes last because the new texts need their truncation and height worked out again.
    updateViewsForWindowResize();
}

QString KTShareViewController::formattedSubtitleStringWithCount(std::size_t count)
{
    // The list includes the owner, so one is taken off: 3 participants give 2 others and 1 gives
    // 0. The test for 0 keeps the unsigned subtraction from wrapping round to a huge number.
    const std::size_t others = count == 0 ? 0 : count - 1;
    // The singular format is for exactly one other; 0 uses the general one.
    const QString format = Localized(others == 1 ? QStringLiteral("iCloud_Collaborator_Count_Format_Single")
                                                 : QStringLiteral("iCloud_Collaborator_Count_Format"));
    return QString(format).replace(kCountPlaceholder, QString::number(others));
}

// The owner is named as such whatever the acceptance status says; for others the status decides. A
// value outside the four gives nothing, which the row shows as an empty text.
std::optional<QString> KTShareViewController::_subtitleForParticipant(const ShareParticipant& participant)
{
    if (participant.type == ParticipantType::Owner) {
        return Localized(QStringLiteral("iCloud_Sharing_Status_Owner"));
    }
    switch (participant.acceptanceStatus) {
    case ParticipantAcceptanceStatus::Unknown:
        return Localized(QStringLiteral("iCloud_Sharing_Status_Unknown"));
    case ParticipantAcceptanceStatus::Pending:
        return Localized(QStringLiteral("iCloud_Sharing_Status_Pending"));
    case ParticipantAcceptanceStatus::Accepted:
        return Localized(QStringLiteral("iCloud_Sharing_Status_Accepted"));
    case ParticipantAcceptanceStatus::Removed:
        return Localized(QStringLiteral("iCloud_Sharing_Status_Removed"));
    }
    return std::nullopt;
}

// Uses the given and family names, trimmed and joined by a space, and takes a name of blanks as
// missing: "Ann" with a blank family name gives "Ann". Without either name it falls back to the
// e-mail address, then to the phone number, and at last to an empty text.
QString KTShareViewController::_titleForParticipant(const ShareParticipant& participant)
{
    const auto& identity = participant.userIdentity;
    QStringList parts;
    for (const auto& part : {identity.givenName, identity.familyName}) {
        if (part && !part->trimmed().isEmpty()) {
            parts << part->trimmed();
        }
    }
    if (!parts.isEmpty()) {
        return parts.join(QLatin1Char(' '));
    }
    if (identity.emailAddress && !identity.emailAddress->isEmpty()) {
        return *identity.emailAddress;
    }
    return identity.phoneNumber.value_or(QString());
}

platform::ui::AttributedString KTShareViewController::_allCapsStringForText(const QString& text)
{
    return platform::ui::AttributedString::withKerning(text.toUpper(), platform::ui::AttributedString::kAllCapsKerning);
}

int KTShareViewController::numberOfRowsInTableView(platform::ui::TableView&)
{
    return static_cast<int>(_collaborators.size());
}

double KTShareViewController::heightOfRow(platform::ui::TableView&, int)
{
    return kRowHeight;
}

bool KTShareViewController::selectionShouldChangeInTableView(platform::ui::TableView&)
{
    // The rows are there to be read, so a click selects nothing.
    return false;
}

platform::ui::TableCellView* KTShareViewController::viewForTableColumn(platform::ui::TableView& tableView,
                                                                       platform::ui::TableColumn*, int row)
{
    if (row < 0 || row >= static_cast<int>(_collaborators.size())) {
        return nullptr;
    }
    auto* cell = dynamic_cast<KTParticipantTableViewCell*>(tableView.makeView(kParticipantCellIdentifier));
    // A view of another kind, or none, cannot be filled in as a participant row, so the table gets
    // no view.
    if (!cell) {
        return nullptr;
    }
    const ShareParticipant& participant = _collaborators[static_cast<std::size_t>(row)];
    cell->cellTitle()->setText(_titleForParticipant(participant));
    cell->cellSubtitle()->setText(
        _allCapsStringForText(_subtitleForParticipant(participant).value_or(QString())).string());
    cell->cellSubtitle()->setFont(_allCapsFont());
    // The status is filled in on each row but shown on the owner's row alone.
    cell->onSetShowSubtitle(participant.type == ParticipantType::Owner);

    // Goes in first, so that a reused row does not keep the last participant's picture while the
    // new one is prepared or when there is none.
    cell->thumbnailView()->setImage(platform::ui::Image::named(kDefaultAvatar));
    // A reused row may still be waiting for the picture of its last participant:
    // the picture is set only while the row shows the participant it was made for.
    const QString key = participant.userIdentity.userRecordName;
    cell->setProperty("participant", key);
    const auto& identity = participant.userIdentity;
    // filterContacts() needs both names and finds nothing for an empty one, so such a row keeps
    // the default picture.
    if (!identity.givenName || !identity.familyName || identity.givenName->isEmpty() ||
        identity.familyName->isEmpty()) {
        return cell;
    }
    const auto matches = _contactsManager.filterContacts(_contactResults.value_or(KTContactsManager::KTContacts()),
                                                         *identity.givenName, *identity.familyName);
    // When several contacts match, the first in the order of the cache decides.
    if (matches.empty() || matches.front().imageData.isEmpty()) {
        return cell;
    }
    const QByteArray data = matches.front().imageData;
    // Decoding and scaling a picture takes time, so it is done off the main thread. The table may
    // delete the cell meanwhile, hence the weak pointer, and the result goes back to the main
    // thread because widgets may be touched only there.
    KTRunOnNewSerialQueue([weakCell = QPointer<KTParticipantTableViewCell>(cell), data, key] {
        const platform::ui::Image scaled =
            KTHelpers::scaleImage(platform::ui::Image(QImage::fromData(data)), QSizeF(kThumbnailSide, kThumbnailSide));
        // Data that cannot be decoded gives an empty image, and the row then keeps the default
        // picture.
        if (scaled.isNull()) {
            return;
        }
        KTRunOnMainThread([weakCell, scaled, key] {
            if (weakCell && weakCell->property("participant").toString() == key) {
                weakCell->thumbnailView()->setImage(scaled);
            }
        });
    });
    return cell;
}
