// Two processes, each a device with its own profile, store and sync manager
// made from its cloud settings on the real queue: a reminder added in one
// appears in the other's store after that one's pass. Against the embedded
// server in a shared directory, and against a PostgreSQL server of the
// installed binaries (skipped where there are none).
#include "tests/support/TemporaryPostgresServer.h"

#include "platform/cloud/UserIdentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kChildTimeoutMilliseconds = 60'000;

// One device's profile: a home of its own, so that its settings, defaults
// and files are its own.
class ProcessDevice {
public:
    explicit ProcessDevice(QString name)
        : _name(std::move(name))
    {
        QDir(_home.path()).mkpath(QStringLiteral("store"));
        QDir(_home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(QDir(_home.path()).filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Runs the device's process to its end (a pass, then the add when given) and gives the titles it holds.
    QStringList run(const QString& server, const QString& addedTitle = QString())
    {
        QProcess child;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), _home.path());
        for (const auto* variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
            environment.remove(QString::fromLatin1(variable));
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(_home.path()).filePath(QStringLiteral("runtime")));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QDir(_home.path()).filePath(QStringLiteral("store")),
                              qEnvironmentVariable("TARN_TEST_RESOURCES") + QStringLiteral("/Quenlow.momd"), _name,
                              server};
        if (!addedTitle.isEmpty()) {
            arguments << QStringLiteral("add") << addedTitle;
        }
        child.start(QStringLiteral(TARN_SYNC_PROCESS_CHILD), arguments);
        EXPECT_TRUE(child.waitForFinished(kChildTimeoutMilliseconds)) << _name.toStdString() << " did not end";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << _name.toStdString();
        QStringList titles =
            QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        titles.sort();
        return titles;
    }

private:
    QString _name;
    QTemporaryDir _home;
};

void expectAReminderAddedInOneProcessReachesTheOther(const QString& server)
{
    ProcessDevice laptop(QStringLiteral("laptop"));
    ProcessDevice phone(QStringLiteral("phone"));
    EXPECT_TRUE(phone.run(server).isEmpty());
    EXPECT_EQ(laptop.run(server, QStringLiteral("Buy milk")), QStringList{QStringLiteral("Buy milk")});
    EXPECT_EQ(phone.run(server), QStringList{QStringLiteral("Buy milk")});
    // And back: the phone's addition reaches the laptop, nothing doubled.
    EXPECT_EQ(phone.run(server, QStringLiteral("Call Sam")),
              (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call Sam")}));
    EXPECT_EQ(laptop.run(server), (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call Sam")}));
}

TEST(TwoProcessesSyncTest, AReminderAddedInOneProcessReachesTheOtherOnTheEmbeddedServer)
{
    QTemporaryDir server;
    expectAReminderAddedInOneProcessReachesTheOther(QStringLiteral("embedded:") + server.path());
}

TEST(TwoProcessesSyncTest, AReminderAddedInOneProcessReachesTheOtherOnPostgreSQL)
{
    QString error;
    auto server = tests::TemporaryPostgresServer::start(&error);
    if (!server && error.contains(QStringLiteral("No PostgreSQL server binaries"))) {
        GTEST_SKIP() << error.toStdString();
    }
    ASSERT_TRUE(server) << error.toStdString();
    platform::cloud::UserIdentity profile;
    profile.userRecordName = QStringLiteral("alice");
    ASSERT_TRUE(server->ensureAccount(QStringLiteral("alice"), profile, &error)) << error.toStdString();
    const auto connection = server->connection(QStringLiteral("alice"));
    expectAReminderAddedInOneProcessReachesTheOther(QStringList{QStringLiteral("postgresql"), connection.host,
                                                                QString::number(connection.port), connection.database,
                                                                connection.passwordFile}
                                                        .join(QLatin1Char(':')));
}

} // namespace
