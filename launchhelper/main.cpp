// The login helper: started by the desktop session at login, it starts the
// main application and quits.
#include "launchhelper/AppDelegate.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    AppDelegate delegate;
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&delegate] { delegate.applicationWillTerminate(); });
    platform::dispatch::mainAsync([&delegate] { delegate.applicationDidFinishLaunching(); });
    application.exec();
    return 0;
}
