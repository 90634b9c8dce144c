// Saves a schedule over and over, for the test that kills a writer in the
// middle of a save: "ScheduledNotificationWriter DIRECTORY COUNT". Each round
// saves all COUNT notifications titled with the round's number, by turns
// replacing the whole file and changing every row, and prints the number of
// each round that reached the file.
#include "platform/notifications/ScheduledNotificationFile.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    platform::notifications::ScheduledNotificationFile file(arguments[1]);
    const int count = arguments[2].toInt();
    for (long round = 1;; ++round) {
        std::vector<platform::notifications::UserNotification> notifications(count);
        for (int index = 0; index < count; ++index) {
            notifications[index].setIdentifier(QString::number(index));
            notifications[index].setTitle(QString::number(round));
            notifications[index].setDeliveryDate(index);
        }
        const bool saved = round % 2 == 0 ? file.write(notifications) : file.apply(notifications, {});
        if (!saved) {
            return 1;
        }
        std::printf("%ld\n", round);
        std::fflush(stdout);
    }
}
