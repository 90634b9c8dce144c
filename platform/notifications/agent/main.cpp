// The notification agent, Tarn.app/Contents/Library/LoginItems/
// TarnNotificationAgent.app: delivers the application's scheduled
// notifications over the desktop's notification server while the
// application does not run, and hands the user's answers to the application.
// One agent runs per user (it owns its name on the session bus); the only
// files it reads and writes are the application group container's.
#include "platform/core/AppGroupContainer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/notifications/DBusBackend.h"
#include "platform/notifications/NotificationAgent.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/notifications/agent/AgentDelegate.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>

#include <memory>

namespace {

using platform::notifications::AgentDelegate;
using platform::notifications::UserNotificationCenter;

// The agent's bundle lies in the application bundle's
// Contents/Library/LoginItems folder.
constexpr int kBundleDepthBelowApplication = 4;
const QString kApplicationExecutable = QStringLiteral("Contents/MacOS/Tarn");
const QString kApplicationGroupKey = QStringLiteral("ApplicationGroup");
// How the application presents itself to the notification server.
const QString kApplicationName = QStringLiteral("Tarn");
const QString kDesktopEntryName = QStringLiteral("com.velmora.Quenlow");
const QString kIconResource = QStringLiteral("AppIcon");
const QString kIconExtension = QStringLiteral("svg");

constexpr auto kNoContainerMessage = "NotificationAgent: the application group's container is not available";
constexpr auto kNoBusMessage = "NotificationAgent: there is no session bus";

QString applicationBundlePath()
{
    QDir bundle(platform::Bundle::main().bundlePath());
    for (int level = 0; level < kBundleDepthBelowApplication; ++level) {
        bundle.cdUp();
    }
    return bundle.absolutePath();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const platform::Bundle agentBundle = platform::Bundle::main();
    const std::optional<QString> container =
        platform::AppGroupContainer::directoryForGroup(agentBundle.infoValue(kApplicationGroupKey));
    if (!container) {
        platform::Log::write(QString::fromLatin1(kNoContainerMessage));
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        platform::Log::write(QString::fromLatin1(kNoBusMessage));
        return 1;
    }
    // A second agent leaves the work to the first.
    if (bus.interface()->registerService(
            platform::notifications::NotificationAgent::bundleIdentifier(), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement) != QDBusConnectionInterface::ServiceRegistered) {
        return 0;
    }
    const bool standsByForTheSession =
        platform::LoginItem::isEnabled(platform::notifications::NotificationAgent::bundleIdentifier());
    const platform::Bundle applicationBundle(applicationBundlePath());
    const QString executable = QDir(applicationBundle.bundlePath()).filePath(kApplicationExecutable);
    const QString icon = applicationBundle.pathForResource(kIconResource, kIconExtension).value_or(QString());

    const auto delegate = std::make_shared<AgentDelegate>(executable, standsByForTheSession);
    UserNotificationCenter center(
        std::make_unique<platform::notifications::DBusBackend>(
            bus, platform::notifications::DBusBackend::Options{kApplicationName, icon, kDesktopEntryName}),
        *container, UserNotificationCenter::Delivery::StandBy);
    center.setDelegate(delegate);
    center.setStandByObserver([&center, &bus, delegate](bool delivering, std::size_t scheduled) {
        // Without its bus the agent can show nothing: the session has ended.
        if (!bus.isConnected()) {
            QCoreApplication::quit();
            return;
        }
        delegate->centerChecked(center, delivering, scheduled);
    });
    return QCoreApplication::exec();
}
