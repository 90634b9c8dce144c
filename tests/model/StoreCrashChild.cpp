// The child of the store's crash test: adds reminders to the store at the
// given path, one after the other, as fast as the store takes them, and
// writes "committed <title>" to standard output for every add whose
// completion reported success. It runs until it is killed.
//
// Usage: store_crash_child STORE_PATH MODEL_PATH TRIAL
#include "model/KTDatabase.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

constexpr int kInFlight = 8;

// Keeps kInFlight adds queued on the store at any time.
class Adder {
public:
    Adder(KTDatabase& database, QString trial)
        : _database(database)
        , _trial(std::move(trial))
    {
    }

    void addNext()
    {
        auto reminder = KTReminderObject::make();
        reminder->setTitle(QStringLiteral("trial %1 reminder %2").arg(_trial).arg(_next++));
        reminder->setNotes(QStringLiteral("Notes long enough to spread the rows over several pages of the file."));
        _database.addReminder(reminder, [this](const std::shared_ptr<KTReminderObject>& added, bool success) {
            if (success) {
                std::printf("committed %s\n", qPrintable(*added->title()));
                std::fflush(stdout);
            }
            addNext();
        });
    }

private:
    KTDatabase& _database;
    QString _trial;
    int _next = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: store_crash_child STORE_PATH MODEL_PATH TRIAL\n");
        return 2;
    }
    KTDatabase database(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    Adder adder(database, QString::fromLocal8Bit(argv[3]));
    for (int i = 0; i < kInFlight; ++i) {
        adder.addNext();
    }
    return QCoreApplication::exec();
}
