/*
 * Checks the badge announcements a dock tile sends over D-Bus, using a private session bus so that
 * no real desktop is involved. A Dock object on one connection records launcher-entry updates, and
 * the tile under test sends through a second connection. Signals cross the bus asynchronously, so
 * tests set a label and then turn the event loop until the update arrives, or for a fixed time
 * when none is expected.
 */
#include "platform/application/DockTile.h"

#include "tests/platform/notifications/PrivateSessionBus.h"
#include "tests/support/EventLoop.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QObject>

#include <gtest/gtest.h>


namespace {

using platform::DockTile;

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// A dock: records every launcher-entry update on the bus.
class Dock : public QObject {
    Q_OBJECT

public:
    explicit Dock(QDBusConnection connection)
        : _connection(connection)
    {
        // The empty service and path match every sender and object path, so the test can check the
        // path itself instead of filtering on it.
        _subscribed = _connection.connect(QString(), QString(), kInterface, QStringLiteral("Update"), this,
                                          SLOT(update(QDBusMessage)));
    }

    bool isSubscribed() const { return _subscribed; }

    struct Update {
        QString path;
        QString signature;
        QString uri;
        QVariantMap properties;
    };
    QList<Update> updates;

public slots:
    void update(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        // An update with an unexpected number of arguments is still recorded, with its signature
        // but no contents, so that it fails a check instead of going unnoticed.
        Update received{message.path(), message.signature(), {}, {}};
        if (arguments.size() == 2) {
            received.uri = arguments.at(0).toString();
            // A map inside a message arrives still marshalled, so it has to be streamed out of the
            // QDBusArgument.
            arguments.at(1).value<QDBusArgument>() >> received.properties;
        }
        updates.append(received);
    }

private:
    QDBusConnection _connection;
    bool _subscribed = false;
};

class DockTileTest : public ::testing::Test {
protected:
    // The dock subscribes before the sender exists, so no update can be sent too early to be seen.
    // Without a daemon the test is skipped, not failed.
    void SetUp() override
    {
        bus = tests::PrivateSessionBus::start();
        if (!bus) {
            GTEST_SKIP() << "no D-Bus daemon could be started";
        }
        dock = std::make_unique<Dock>(bus->connect(QStringLiteral("dock")));
        ASSERT_TRUE(dock->isSubscribed());
        sender = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("application")));
        ASSERT_TRUE(sender->isConnected());
    }

    // Declared first so that it is destroyed last, after the dock and the sender that use its
    // connections.
    std::unique_ptr<tests::PrivateSessionBus> bus;
    std::unique_ptr<Dock> dock;
    std::unique_ptr<QDBusConnection> sender;
};

TEST_F(DockTileTest, BadgeIsAnnouncedAsTheLauncherEntryCount)
{
    DockTile tile(QStringLiteral("app.desktop"), *sender);
    // The count is a number while the label is text: "99+" is sent as 99, and a label without a
    // number is sent as 0 and hidden.
    const struct {
        QString label;
        qint64 count;
        bool visible;
    } cases[] = {
        {"7", 7, true}, {"120", 120, true}, {"99+", 99, true}, {"", 0, false}, {"none", 0, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label.toStdString());
        // Drops the updates of the previous case, so that first() below belongs to this one.
        dock->updates.clear();

        tile.setBadgeLabel(testCase.label);

        EXPECT_EQ(tile.badgeLabel(), testCase.label);
        ASSERT_TRUE(tests::runUntil([&] { return !dock->updates.isEmpty(); }));
        const Dock::Update& update = dock->updates.first();
        EXPECT_TRUE(update.path.startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")));
        EXPECT_EQ(update.signature, QStringLiteral("sa{sv}"));
        EXPECT_EQ(update.uri, QStringLiteral("application://app.desktop"));
        // The type is checked apart from the value, because toLongLong() would also convert a
        // narrower integer and hide a wrong type on the wire.
        EXPECT_EQ(update.properties.value(QStringLiteral("count")).metaType(), QMetaType::fromType<qlonglong>());
        EXPECT_EQ(update.properties.value(QStringLiteral("count")).toLongLong(), testCase.count);
        EXPECT_EQ(update.properties.value(QStringLiteral("count-visible")).metaType(), QMetaType::fromType<bool>());
        EXPECT_EQ(update.properties.value(QStringLiteral("count-visible")).toBool(), testCase.visible);
    }
}

TEST_F(DockTileTest, NothingIsSentWithoutADesktopFileName)
{
    DockTile tile(QString(), *sender);
    tile.setBadgeLabel(QStringLiteral("3"));
    // Time enough for an unwanted update to cross the bus before the list is found empty.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(dock->updates.isEmpty());
}

} // namespace

#include "DockTileTest.moc"
