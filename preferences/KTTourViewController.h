#pragma once

#include "preferences/KTGTDView.h"
#include "preferences/KTTackleStressView.h"
#include "preferences/KTWelcomeView.h"
#include "preferences/KTiCloudTourView.h"
#include "toolkit/KTBasePermissionsViewDelegate.h"
#include "toolkit/KTBaseViewController.h"
#include "toolkit/KTTextField.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class KTCloudKitManaging;
class KTSettingsObject;
class KTUserDefaults;

// Posted once by the tour, with no object, after it stored the tour flag.
inline const QString KTTourCompleteNotification = QStringLiteral("com.velmora.KTTourCompleteNotification");

// The first-run tour: four cards in the middle of the window, one after the
// other (welcome, how it works, snooze, iCloud), then a closing title that
// fades in and out. The iCloud card offers sync only when an iCloud account
// answered as available: its action then switches sync on and its dismiss
// button ("No thanks") off; without one it explains and its action only
// goes on, with sync left off. At the end the tour stores the tour flag and
// announces it once; the tab container then closes it.
//
// A press during a card's transition repeats that transition; once the last
// one has begun, further presses do nothing. The steps after the last
// transition are timed on the process clock (platform::Clock). Main thread only.
class KTTourViewController : public KTBaseViewController, public KTBasePermissionsViewDelegate {
    Q_OBJECT

public:
    // None is owned; all must outlive the controller.
    KTTourViewController(std::shared_ptr<KTCloudKitManaging> cloudManager, KTSettingsObject& settings,
                         KTUserDefaults& defaults);
    ~KTTourViewController() override;

    // The cards and the closing title; null before the view is loaded.
    KTWelcomeView* welcomeView() const { return _welcomeView; }
    KTGTDView* gtdView() const { return _gtdView; }
    KTTackleStressView* tackleStressView() const { return _tackleStressView; }
    KTiCloudTourView* icloudView() const { return _icloudView; }
    KTTextField* welcomeField() const { return _welcomeField; }
    // Whether the account check found an iCloud account; NO until it answers.
    bool hasiCloudAccess() const { return _hasiCloudAccess; }

    // The build, then the account check.
    void viewDidLoad() override;
    void prepareViews() override;
    void setConstraints() override;
    // Hides the chrome's buttons, title and rule: the tour has no toolbar.
    void customizeViews() override;
    // Each card is as tall as 0.8 of the container, at least 380.
    void updateViewsForWindowResize() override;
    // Shown in its overlay: the welcome card is laid out and the cards sized.
    void animateContentInWithAnimation(bool animated) override;

    void requestAccessWithView(KTBasePermissionsView& view) override;
    void requestAccessDismissedWithView(KTBasePermissionsView& view) override;

private:
    struct TimedStep {
        std::int64_t due;
        std::function<void()> step;
    };

    void _configureiCloudView();
    void _animateInView(QWidget& inView, platform::ui::View& outView, bool isLastFrame);
    void _finishWithCloudKit(bool useCloudKit);
    void _onDismissTour();
    void _runAfter(double seconds, std::function<void()> step);
    void _advanceTimeline();

    std::shared_ptr<KTCloudKitManaging> _cloudManager;
    KTSettingsObject& _settings;
    KTUserDefaults& _defaults;
    QPointer<KTWelcomeView> _welcomeView;
    QPointer<KTGTDView> _gtdView;
    QPointer<KTTackleStressView> _tackleStressView;
    QPointer<KTiCloudTourView> _icloudView;
    QPointer<KTTextField> _welcomeField;
    bool _hasiCloudAccess = false;
    // What the iCloud card offered when it was prepared: sync, or only going on.
    bool _offersCloudKit = false;
    bool _lastTransitionStarted = false;
    bool _dismissed = false;
    std::vector<TimedStep> _timeline;
    QTimer _timelineTimer;
};
