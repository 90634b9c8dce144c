// The program entry of Tarn.app/Contents/MacOS/Tarn: one running instance
// per user (a later launch hands its arguments, a "tarn:" URL among them,
// to the running one and exits), the desktop entry that makes this program
// the handler of the "tarn" scheme, the user-notification centre, the
// application delegate and the event loop.
//
// Built a second time as TarnFirstCardProbe (TARN_FIRST_CARD_PROBE defined),
// for the start-up benchmark and the program's own tests, never into the
// bundle: there, with TARN_TEST_QUIT_AFTER_FIRST_CARD set, the program prints
// one line "first-card x y width height cards" (the main window's frame and
// the number of cards on the stack) to standard output as soon as the card
// stack has first been drawn (a card, or the empty-stack view when there is
// none), then quits. A value of four numbers "x,y,width,height" first moves
// the main window to that frame, so that the frame saved for the next launch
// is a chosen one. The probe uses the bundle of the build tree. The
// application users run has none of this.
#include "app/AppDelegate.h"
#include "app/KTTabViewWindowController.h"

#include "cards/KTCardViewController.h"
#include "cards/KTStackViewCard.h"
#include "cards/KTZeroStateView.h"
#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "sync/KTCloudKitManager.h"
#include "toolkit/KTWindow.h"

#include "platform/application/ApplicationInstance.h"
#include "platform/application/TerminationSignals.h"
#include "platform/core/AppGroupContainer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/notifications/DBusBackend.h"
#include "platform/notifications/ImmediateNotice.h"
#include "platform/notifications/NotificationAgent.h"
#include "platform/notifications/UserNotificationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

const QString kApplicationName = QStringLiteral("Tarn");
const QString kInstanceName = QStringLiteral("com.velmora.Quenlow");
const QString kDesktopEntryName = QStringLiteral("com.velmora.Quenlow");
const QString kDesktopFileName = kDesktopEntryName + QStringLiteral(".desktop");
const QString kIconResource = QStringLiteral("AppIcon");
const QString kIconExtension = QStringLiteral("svg");
#ifdef TARN_FIRST_CARD_PROBE
const char* const kFirstCardHookVariable = "TARN_TEST_QUIT_AFTER_FIRST_CARD";
#endif
const QString kStoreFailureSummary = QStringLiteral("Tarn cannot use its reminder store");

#ifdef TARN_FIRST_CARD_PROBE
// The probe: reports the main window's frame once the stack is first drawn.
class FirstCardReporter : public QObject {
public:
    FirstCardReporter(AppDelegate& delegate, const QString& frame)
        : _delegate(delegate)
        , _frame(frame)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !_reported &&
            (dynamic_cast<KTStackViewCard*>(watched) != nullptr ||
             qobject_cast<KTZeroStateView*>(watched) != nullptr)) {
            _reported = true;
            // After the paint has finished.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        KTWindow* window = _delegate.tabWindow() ? _delegate.tabWindow()->window() : nullptr;
        const QStringList numbers = _frame.split(u',');
        if (window && numbers.size() == 4) {
            window->setGeometry(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        }
        const QRect frame = window ? window->geometry() : QRect();
        const KTCardViewController* cards = _delegate.activeCardController();
        std::printf("first-card %d %d %d %d %zu\n", frame.x(), frame.y(), frame.width(), frame.height(),
                    cards ? cards->reminders().size() : 0);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    AppDelegate& _delegate;
    QString _frame;
    bool _reported = false;
};
#endif

QString iconPath()
{
    return platform::Bundle::main().pathForResource(kIconResource, kIconExtension).value_or(QString());
}

void installNotificationCenter(const QString& icon)
{
    auto backend = platform::notifications::DBusBackend::forSessionBus({kApplicationName, icon, kDesktopEntryName});
    platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(
        std::make_shared<platform::notifications::UserNotificationCenter>(
            std::move(backend), platform::AppGroupContainer::directoryForGroup(KTDatabase::appGroupIdentifier())));
}

// A store that cannot be used ends the program; the user hears why from the
// desktop, since the program's log is rarely in sight.
void installStoreFailureReporter(const QString& icon)
{
    KTDatabase::setFailureReporter([icon](const QString&, const QString& message) {
        platform::notifications::ImmediateNotice::showOnSessionBus(
            {kApplicationName, icon, kStoreFailureSummary, message});
    });
}

void ensureDesktopEntry(const QString& icon)
{
    platform::DesktopEntry entry;
    entry.fileName = kDesktopFileName;
    entry.name = kApplicationName;
#ifdef TARN_FIRST_CARD_PROBE
    entry.executable = QStringLiteral(TARN_BUNDLE_EXECUTABLE);
#else
    entry.executable = QCoreApplication::applicationFilePath();
#endif
    entry.icon = icon;
    entry.urlScheme = KTURLScheme;
    QString error;
    if (!platform::ApplicationInstance::ensureDesktopEntry(entry, &error)) {
        platform::Log::write(QStringLiteral("The desktop entry could not be written: %@"), error);
    }
}

// With a cloud account in this profile's settings the sync works on it;
// without one the no-account stand-in stays and nothing reaches a server.
void installCloudKitManager()
{
    if (!KTCloudKitManager::isAccountConfigured()) {
        return;
    }
    if (auto manager = KTCloudKitManager::makeFromSettings()) {
        if (KTCloudKitManaging::installSharedInstance(manager)) {
            manager->attachStore(&KTReminderManager::sharedInstance(), &KTDatabase::sharedDatabase());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
#ifdef TARN_FIRST_CARD_PROBE
    platform::Bundle::overrideMainBundlePath(QStringLiteral(TARN_BUNDLE_PATH));
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationName);
    QGuiApplication::setDesktopFileName(kDesktopEntryName);
    // Closing the main window only hides it; the application ends through
    // the quit command and its notice.
    QApplication::setQuitOnLastWindowClosed(false);
    // From the start: a signal that comes during start-up ends the event
    // loop as soon as it runs.
    const platform::TerminationSignals terminationSignals;

    const QStringList arguments = QCoreApplication::arguments();
    platform::ApplicationInstance instance(kInstanceName);
    if (!instance.claim(arguments)) {
        return 0;
    }
    const QString icon = iconPath();
    installStoreFailureReporter(icon);
    ensureDesktopEntry(icon);
    installNotificationCenter(icon);
    installCloudKitManager();
    const std::shared_ptr<platform::notifications::UserNotificationCenter> center =
        platform::notifications::UserNotificationCenter::defaultUserNotificationCenter();

    int result = 0;
    {
        AppDelegate delegate(kDesktopFileName);
        // The answer to an alert that the notification agent showed goes to
        // the centre, which hands it to the delegate as for its own alerts.
        QObject::connect(&instance, &platform::ApplicationInstance::activated, &delegate,
                         [&delegate, center](const QStringList& handed) {
                             if (!center->respondToArguments(handed)) {
                                 delegate.handOverArguments(handed);
                             }
                         });

#ifdef TARN_FIRST_CARD_PROBE
        std::unique_ptr<FirstCardReporter> reporter;
        if (qEnvironmentVariableIsSet(kFirstCardHookVariable)) {
            reporter = std::make_unique<FirstCardReporter>(delegate, qEnvironmentVariable(kFirstCardHookVariable));
            application.installEventFilter(reporter.get());
        }
#endif

        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        // Launched to open a share or a URL, or by an answer to an alert: handled like
        // one handed over later.
        if (const std::optional<QString> shareURL = AppDelegate::shareURLArgument(arguments)) {
            delegate.openShareURL(*shareURL);
        } else if (const std::optional<QString> url = AppDelegate::schemeURLArgument(arguments)) {
            delegate.getUrl(*url);
        } else {
            center->respondToArguments(arguments);
        }
        result = QApplication::exec();
    }
    // The agent delivers what is still scheduled once this program has gone.
    platform::notifications::NotificationAgent::handOver(*center);
    platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    return result;
}
