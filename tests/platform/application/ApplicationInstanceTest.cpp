/*
 * Runs the hand-over between launches over a real local socket: one instance claims a server name,
 * and a later one claiming the same name passes its arguments on and is told it is not the first.
 * The fixture holds the running instance and collects what its activated signal delivers, while
 * later launches run on a thread of their own so that the main thread can keep turning the event
 * loop. Other helpers build raw message bytes and a dead socket file, so the tests can also check
 * recovery after a crash and the handling of malformed input.
 */
#include "platform/application/ApplicationInstance.h"

#include "tests/support/EventLoop.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

namespace {

using platform::ApplicationInstance;

QString uniqueServerName()
{
    return QStringLiteral("instance-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// A later launch of the application: another instance claiming from its
// own thread, since the running instance needs the main loop to answer.
bool launch(const QString& serverName, const QStringList& arguments)
{
    // The name and arguments are captured by value, so the thread works on its own copies.
    std::future<bool> result = std::async(std::launch::async, [serverName, arguments] {
        ApplicationInstance later(serverName);
        return later.claim(arguments);
    });
    // Polls with a zero wait inside runUntil. Calling get() straight away would block this thread,
    // and the running instance could not answer the claim it is waiting for.
    EXPECT_TRUE(tests::runUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

// Four bytes, most significant first: lengthField(8) is 00 00 00 08.
QByteArray lengthField(quint32 length)
{
    QByteArray field(4, '\0');
    qToBigEndian(length, field.data());
    return field;
}

// Each argument gets its own length in front, and the whole payload gets one more. A single "ok"
// becomes 00 00 00 06, 00 00 00 02, then the two letters: 4 + 2 = 6 payload bytes.
QByteArray frame(const QList<QByteArray>& arguments)
{
    QByteArray payload;
    for (const QByteArray& argument : arguments) {
        payload += lengthField(static_cast<quint32>(argument.size())) + argument;
    }
    return lengthField(static_cast<quint32>(payload.size())) + payload;
}

// What a crash leaves behind: the socket file with nobody listening.
void leaveStaleSocket(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // Strictly less, so that at least one zero byte of the cleared address remains behind the
    // copied path and ends it.
    ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen()
    // is not called, a connection to it finds nobody.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(descriptor);
    ASSERT_TRUE(QFileInfo::exists(path));
}

class ApplicationInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&running, &ApplicationInstance::activated,
                         [this](const QStringList& arguments) { handOvers.append(arguments); });
    }

    // Must stay above running, which is built from it: members are initialised in the order of
    // their declaration.
    const QString serverName = uniqueServerName();
    ApplicationInstance running{serverName};
    QList<QStringList> handOvers;
};

TEST_F(ApplicationInstanceTest, LaterLaunchesHandTheirArgumentsToTheFirst)
{
    ASSERT_TRUE(running.claim({QStringLiteral("/usr/bin/app")}));
    EXPECT_TRUE(running.isListening());

    // Covers what a careless encoding would lose: an escaped URL, text outside ASCII with a comma
    // and a space, and an argument of no length at all. The null string compares equal to an empty
    // one on arrival.
    const QStringList withUrl{QStringLiteral("/usr/bin/app"), QStringLiteral("tarn:add?title=Caf%C3%A9"),
                              QStringLiteral("Grüße, 日本"), QString()};
    const QStringList plain{QStringLiteral("/usr/bin/app")};
    EXPECT_FALSE(launch(serverName, withUrl));
    EXPECT_FALSE(launch(serverName, plain));

    // A launch returning false does not by itself prove that the signal has been delivered here,
    // so the test waits for both before it checks their order.
    ASSERT_TRUE(tests::runUntil([&] { return handOvers.size() == 2; }));
    EXPECT_EQ(handOvers.at(0), withUrl);
    EXPECT_EQ(handOvers.at(1), plain);
}

TEST_F(ApplicationInstanceTest, SocketIsTheUsersAlone)
{
    ASSERT_TRUE(running.claim({}));

    EXPECT_TRUE(QFileInfo(running.socketName()).fileName().contains(QString::number(::getuid())));
    const QFileInfo socket(running.socketName());
    EXPECT_EQ(socket.ownerId(), ::getuid());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(socket.permissions() & others, QFile::Permissions());
}

TEST_F(ApplicationInstanceTest, SocketLeftByACrashIsClaimedAgain)
{
    leaveStaleSocket(running.socketName());

    ASSERT_TRUE(running.claim({}));
    EXPECT_TRUE(running.isListening());

    EXPECT_FALSE(launch(serverName, {QStringLiteral("again")}));
    ASSERT_TRUE(tests::runUntil([&] { return handOvers.size() == 1; }));
    EXPECT_EQ(handOvers.at(0), QStringList{QStringLiteral("again")});
}

TEST_F(ApplicationInstanceTest, MalformedHandOversAreDroppedAndTheInstanceStaysUp)
{
    ASSERT_TRUE(running.claim({}));

    // The second case announces 8 payload bytes and sends exactly 8, but the argument inside
    // claims 100 where only 4 follow. The third payload has 2 bytes, too few for a length field.
    // The first sends nothing beyond its length, so that alone must end the connection.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a length beyond the limit", lengthField(1024 * 1024 + 1)},
        {"an argument longer than the message", lengthField(8) + lengthField(100) + QByteArray("abcd")},
        {"a cut-off length field", lengthField(2) + QByteArray("ab")},
        {"bytes that are not UTF-8", frame({QByteArray("ok"), QByteArray("\xff\xfe\xfd")})},
    };
    for (const auto& malformed : cases) {
        SCOPED_TRACE(malformed.what);
        QLocalSocket socket;
        socket.connectToServer(running.socketName());
        ASSERT_TRUE(tests::runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(malformed.bytes);
        // The client does not disconnect itself, so reaching this state means the other end has
        // closed the connection. No reply may come before that.
        EXPECT_TRUE(tests::runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(socket.readAll(), QByteArray());
    }
    EXPECT_TRUE(handOvers.isEmpty());

    EXPECT_FALSE(launch(serverName, {QStringLiteral("still there")}));
    ASSERT_TRUE(tests::runUntil([&] { return handOvers.size() == 1; }));
    EXPECT_EQ(handOvers.at(0), QStringList{QStringLiteral("still there")});
}

TEST_F(ApplicationInstanceTest, ServerNamesKeepApplicationsApart)
{
    ASSERT_TRUE(running.claim({}));
    ApplicationInstance other(uniqueServerName());

    EXPECT_TRUE(other.claim({QStringLiteral("mine")}));
    EXPECT_TRUE(other.isListening());
    // An absence cannot be waited for, so a stray hand-over gets 50 ms to show up.
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(handOvers.isEmpty());
}

} // namespace
