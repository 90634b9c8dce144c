/*
 * Tests observation by key with a small Observable subclass whose setter announces a change before
 * and after storing it.
 */
#include "platform/core/Observable.h"

#include <gtest/gtest.h>

#include <QStringList>

using platform::Observable;

namespace {

class Thing : public Observable {
public:
    void setName(const QString& name)
    {
        willChangeValueForKey(QStringLiteral("name"));
        _name = name;
        didChangeValueForKey(QStringLiteral("name"));
    }
    QString name() const { return _name; }

private:
    QString _name;
};

} // namespace

TEST(Observable, ObserversOfAKeyHearWillAndDidOnEverySet)
{
    Thing thing;
    QStringList heard;
    auto registration = thing.addObserverForKey(QStringLiteral("name"), [&](const QString& key, Observable::Change c) {
        // Reads the name during the callback: the first will still finds it empty, and the did
        // after it finds a.
        heard << key + (c == Observable::Change::Will ? ":will:" : ":did:") + thing.name();
    });
    auto other = thing.addObserverForKey(QStringLiteral("other"), [&](const QString&, Observable::Change) {
        heard << QStringLiteral("wrong key");
    });

    thing.setName(QStringLiteral("a"));
    // Setting an equal value is announced too, so this adds a second pair to the list.
    thing.setName(QStringLiteral("a"));
    registration.reset();
    // Comes after the reset, so b must not turn up in the list.
    thing.setName(QStringLiteral("b"));

    EXPECT_EQ(heard, (QStringList{"name:will:", "name:did:a", "name:will:a", "name:did:a"}));
}

TEST(Observable, RegistrationMayOutliveTheObservedObject)
{
    platform::Registration registration;
    {
        Thing thing;
        registration = thing.addObserverForKey(QStringLiteral("name"), [](const QString&, Observable::Change) {});
    }
    registration.reset();
    SUCCEED();
}
