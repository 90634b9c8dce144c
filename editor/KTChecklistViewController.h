#pragma once

#include "cards/KTCardView.h"
#include "editor/KTChecklistTextView.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/scroll/ScrollView.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTButtonDelegate.h"
#include "toolkit/KTLargeButton.h"
#include "toolkit/KTTextView.h"
#include "toolkit/KTView.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class KTReminderManager;
class KTReminderObject;
class KTSettingsObject;

namespace platform {
class Notification;
}

// The full-window screen on which the user works through one reminder's
// checklist: the title, a status line with the number of open items, the
// checklist control in a scrolling card, Done, an options menu (cards from
// the open items, open items to the top, ticked items removed) and Complete,
// shown once no item is open.
//
// Changes are saved into the reminder itself through the service 10 seconds
// after the last one, at once on Done (whenever the checklist differs from
// the one last loaded from the store) and after the menu's rewrites;
// Complete and the cards question write waiting ticks into the reminder
// before it is completed. The screen counts its own saves: the store's echo
// of each is recognised and reloads nothing; any other update of the
// reminder reloads the checklist and writes nothing back, unless a change of
// the user's is waiting, which then stays and is saved in its time. Escape
// does nothing here. Main thread only.
class KTChecklistViewController : public KTBaseViewController, public KTButtonDelegate {
    Q_OBJECT

public:
    static constexpr std::int64_t kSaveDelay = 10000;

    // The reminder itself (not a copy), or a new empty one for null; saved
    // through the shared service.
    explicit KTChecklistViewController(std::shared_ptr<KTReminderObject> reminder);
    KTChecklistViewController(std::shared_ptr<KTReminderObject> reminder, KTReminderManager& manager,
                              KTSettingsObject& settings);
    ~KTChecklistViewController() override;

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }

    // The views; null before the view is loaded.
    KTCardView* cardView() const { return _cardView; }
    KTTextView* reminderTitle() const { return _reminderTitle; }
    QLabel* subtitleField() const { return _subtitleField; }
    KTView* rule() const { return _rule; }
    platform::ui::ScrollView* scrollView() const { return _scrollView; }
    KTChecklistTextView* checklist() const { return _checklist; }
    KTLargeButton* completeButton() const { return _completeButton; }
    // The options menu last popped up, until the next one.
    QMenu* optionsMenu() const { return _optionsMenu.get(); }

    // A change of the user's waits for the save timer.
    bool didModifyLocally() const { return _didModifyLocally; }
    bool isSaveTimerValid() const;

    platform::ui::View* card() override;
    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    void customizeViews() override;
    void updateViewsForWindowResize() override;
    void configureAccessibilityValues() override;
    // Done: saves when anything differs, then closes.
    void onRightButtonPress() override;
    // The options button: pops up the options menu at the click.
    void didMouseClick(KTButton& button, QMouseEvent& event) override;

    // The options menu's items.
    void _createCardsForChecklist();
    void _moveIncompleteToTopForChecklist();
    void _removeCompletedFromChecklist();
    // The cards question's answers.
    void _createChecklistAndComplete();
    void _createChecklistAndDelete();
    // The Complete button.
    void onComplete();

private:
    void _setReminderFields();
    void _setChecklistText(const std::optional<QString>& checklist);
    void _updateSubText();
    void _handleCompleteButtonVisibilityWithAnimation(bool animated);
    void _addObservers();
    void _checklistCheckUpdated();
    void _beginTimerToSave();
    void _armSaveTimer();
    void _saveTimerCheck();
    void _stopSaveTimer();
    void _saveChecklist();
    // Puts the control's checklist into the reminder; false when it holds it already.
    bool _writeChecklistIntoReminder();
    bool _differsFromLoaded() const;
    void _reminderUpdated(const platform::Notification& notification);
    void _updateFontsAndSizingForNewWindowSize();
    void _createChecklistItems();
    void _dismiss();
    QMenu& _buildOptionsMenu();

    std::shared_ptr<KTReminderObject> _reminder;
    KTReminderManager& _manager;
    KTSettingsObject& _userSettings;

    QPointer<KTCardView> _cardView;
    QPointer<KTTextView> _reminderTitle;
    QPointer<QLabel> _subtitleField;
    QPointer<KTView> _rule;
    QPointer<platform::ui::ScrollView> _scrollView;
    QPointer<KTChecklistTextView> _checklist;
    QPointer<KTLargeButton> _completeButton;
    std::unique_ptr<QMenu> _optionsMenu;

    std::unique_ptr<QTimer> _timer;
    // When the pending save is due, on platform::Clock.
    std::int64_t _saveDue = 0;
    bool _didModifyLocally = false;
    // Set while the control is loaded from the reminder: no change of the user's.
    bool _loading = false;
    // Saves sent whose echo from the store has not come back, with what each wrote.
    std::vector<std::optional<QString>> _pendingSaves;
    // The checklist as the control read it at the last load from the reminder or save.
    std::optional<QString> _loadedChecklist;
    bool _closed = false;
    std::vector<platform::Registration> _observers;
};
