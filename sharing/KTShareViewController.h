#pragma once

#include "cards/KTCardView.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/Share.h"
#include "platform/cloud/ShareParticipant.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "platform/ui/text/AttributedString.h"
#include "sharing/KTContactsManager.h"
#include "sharing/KTContactsPermissionView.h"
#include "sharing/KTSharingServicePicker.h"
#include "sharing/KTStartSharingRequestView.h"
#include "sharing/KTiCloudAccessRequiredPrompt.h"
#include "sharing/KTiCloudErrorRestartRequestView.h"
#include "toolkit/KTBasePermissionsViewDelegate.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTProgressIndicator.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class KTCloudKitManaging;
class KTReminderManager;
class KTReminderObject;
class KTSettingsObject;
class KTUserDefaults;

// What the sharing screen's card shows; each state makes a fixed set of its views visible.
enum KTShareViewState : unsigned {
    KTShareViewStateLoading = 0,
    KTShareViewStateContactsPrompt = 1,
    KTShareViewStateParticipants = 2,
    KTShareViewStateOwnerParticipants = 3,
    KTShareViewStateStartSharing = 4,
    KTShareViewStateError = 5,
    KTShareViewStateiCloudRequired = 6,
};

// The full-window screen that shares one reminder with other iCloud users,
// through a share whose root is the reminder's own record, and manages that
// share: start sharing, the participants (Add people and Stop sharing for
// the owner, Leave for a participant), a contacts prompt for their
// pictures, an error notice that starts over and a notice that iCloud is
// needed. It follows the sync manager's iCloud access and starts over when
// it changes.
//
// The reminder it is given may be a copy: what the screen stores goes into
// the stored reminder of the same reminderID, only its share link and edit
// permission, so that nothing else of a copy ever overwrites the store.
// Every wait ends in a state: a fetch, a save or a deletion that answers
// with anything but what was asked shows the error notice. iCloud answers
// reach the screen on the main thread and are dropped once it is gone.
// Main thread only.
class KTShareViewController : public KTBaseViewController,
                              public KTBasePermissionsViewDelegate,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
    Q_OBJECT

public:
    static const QString kParticipantColumnIdentifier;
    static const QString kParticipantCellIdentifier;
    static constexpr double kRowHeight = 70;
    static constexpr double kThumbnailSide = 38;

    // On the shared sync manager, service, settings, defaults and contacts.
    explicit KTShareViewController(std::shared_ptr<KTReminderObject> reminder);
    // On given ones, which outlive the screen.
    KTShareViewController(std::shared_ptr<KTReminderObject> reminder,
                          std::shared_ptr<KTCloudKitManaging> cloudKitManager, KTReminderManager& reminderManager,
                          KTSettingsObject& userSettings, KTUserDefaults& defaults, KTContactsManager& contactsManager);
    ~KTShareViewController() override;

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    const platform::cloud::RecordPtr& reminderRecord() const { return _reminderRecord; }
    const platform::cloud::SharePtr& share() const { return _share; }
    const std::vector<platform::cloud::ShareParticipant>& collaborators() const { return _collaborators; }
    // The contacts last delivered for the participants' pictures; none before a delivery.
    const std::optional<KTContactsManager::KTContacts>& contactResults() const { return _contactResults; }
    // The state last applied; none before the first.
    std::optional<KTShareViewState> shownState() const { return _shownState; }

    // The views; null before the view is loaded.
    KTCardView* cardView() const { return _cardView; }
    KTTextView* shareTitle() const { return _shareTitle; }
    QLabel* shareSubtitle() const { return _shareSubtitle; }
    KTView* rule() const { return _rule; }
    platform::ui::ScrollView* scrollView() const { return _scrollView; }
    platform::ui::TableView* participantsTableView() const { return _participantsTableView; }
    KTProgressIndicator* activityIndicator() const { return _activityIndicator; }
    KTProgressIndicator* shareLoader() const { return _shareLoader; }
    KTProgressIndicator* stopLoader() const { return _stopLoader; }
    KTProgressIndicator* leaveLoader() const { return _leaveLoader; }
    KTLargeButton* startSharingButton() const { return _startSharingButton; }
    KTLargeButton* addButton() const { return _addButton; }
    KTLargeButton* stopSharingButton() const { return _stopSharingButton; }
    KTLargeButton* leaveShareButton() const { return _leaveShareButton; }
    KTContactsPermissionView* contactsRequestView() const { return _contactsRequestView; }
    KTStartSharingRequestView* startSharingRequestView() const { return _startSharingRequestView; }
    KTiCloudErrorRestartRequestView* errorState() const { return _errorState; }
    KTiCloudAccessRequiredPrompt* icloudPrompt() const { return _icloudPrompt; }
    // The Add people choices last offered; null before.
    KTSharingServicePicker* sharingServicePicker() const { return _picker.get(); }

    platform::ui::View* card() override;
    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    void customizeViews() override;
    void updateViewsForWindowResize() override;
    void configureAccessibilityValues() override;
    // The close button and Escape: the delegate is told to close the screen.
    void onLeftButtonPress() override;

    // The buttons.
    void _onStartSharing();
    void _onAddPeople();
    void _onStopSharing();
    void _onLeaveShare();

    // The prompt cards' buttons.
    void requestAccessWithView(KTBasePermissionsView& view) override;
    void requestAccessDismissedWithView(KTBasePermissionsView& view) override;
    // A service chosen among the Add people choices closes the screen.
    void sharingServicePickerDidChooseSharingService(KTSharingServicePicker::Service service);

    // The participants list.
    int numberOfRowsInTableView(platform::ui::TableView& tableView) override;
    double heightOfRow(platform::ui::TableView& tableView, int row) override;
    bool selectionShouldChangeInTableView(platform::ui::TableView& tableView) override;
    platform::ui::TableCellView* viewForTableColumn(platform::ui::TableView& tableView,
                                                    platform::ui::TableColumn* column, int row) override;

    // The count line for the participants, the owner left out.
    static QString formattedSubtitleStringWithCount(std::size_t count);
    // A participant's status: owner, or how far the invitation has come.
    static std::optional<QString> _subtitleForParticipant(const platform::cloud::ShareParticipant& participant);
    // The participant's name, else e-mail address, else phone number, else empty.
    static QString _titleForParticipant(const platform::cloud::ShareParticipant& participant);
    static platform::ui::AttributedString _allCapsStringForText(const QString& text);
    // The title cut after the lines the title view shows, its tail an ellipsis.
    static QString _truncatedTitle(const QString& title, const QFont& font, double width);
    static QFont _titleFont();
    static QFont _allCapsFont();

private:
    void _prepareViews();
    void _addObservers();
    void _fetchCKRecordForReminderWithSharedDB();
    void _fetchCKShareForReminder();
    void _didFetchShare();
    bool _isCurrentUserOwner() const;
    void _resetState();
    void _fetchContacts();
    void _saveCKShare(const platform::cloud::SharePtr& share, const platform::cloud::RecordPtr& rootRecord);
    void _updateRecordsWithPermissions(const std::vector<platform::cloud::RecordPtr>& savedRecords);
    // Writes the share fields into the stored reminder of the same reminderID, and into the screen's own.
    void _storeShareFields(const std::optional<QString>& shareURL, bool participantsCanEdit);
    void _applySettings();
    double _titleWidth() const;
    void _setFontSizes();
    void _updateButtonWidths();
    void _handOverToLoader(KTLargeButton& button, KTProgressIndicator& loader);

    void _stopLoadingWithAnimation(bool animated, KTShareViewState state);
    void _showLoading();
    void _showContactsRequest();
    void _showPartipantsWithCurrentUserAsOwner();
    void _showStartShareState();
    void _showError();
    void _showiCloudPrompt();
    void _dismiss();

    std::shared_ptr<KTReminderObject> _reminder;
    std::shared_ptr<KTCloudKitManaging> _cloudKitManager;
    KTReminderManager& _reminderManager;
    KTSettingsObject& _userSettings;
    KTUserDefaults& _defaults;
    KTContactsManager& _contactsManager;

    platform::cloud::RecordPtr _reminderRecord;
    platform::cloud::SharePtr _share;
    std::vector<platform::cloud::ShareParticipant> _collaborators;
    std::optional<KTContactsManager::KTContacts> _contactResults;
    std::optional<KTShareViewState> _shownState;
    bool _dismissed = false;

    QPointer<KTCardView> _cardView;
    QPointer<KTTextView> _shareTitle;
    QPointer<QLabel> _shareSubtitle;
    QPointer<KTView> _rule;
    QPointer<platform::ui::ScrollView> _scrollView;
    QPointer<platform::ui::TableView> _participantsTableView;
    QPointer<KTProgressIndicator> _activityIndicator;
    QPointer<KTProgressIndicator> _shareLoader;
    QPointer<KTProgressIndicator> _stopLoader;
    QPointer<KTProgressIndicator> _leaveLoader;
    QPointer<KTLargeButton> _startSharingButton;
    QPointer<KTLargeButton> _addButton;
    QPointer<KTLargeButton> _stopSharingButton;
    QPointer<KTLargeButton> _leaveShareButton;
    QPointer<KTContactsPermissionView> _contactsRequestView;
    QPointer<KTStartSharingRequestView> _startSharingRequestView;
    QPointer<KTiCloudErrorRestartRequestView> _errorState;
    QPointer<KTiCloudAccessRequiredPrompt> _icloudPrompt;
    std::unique_ptr<KTSharingServicePicker> _picker;
    platform::Registration _accessObservation;
};
