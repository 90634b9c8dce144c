#pragma once

#include "location/KTLegacyLocationPopoverViewController.h"
#include "location/KTLocationPopoverViewController.h"
#include "model/KTReminderObject.h"
#include "platform/location/Gazetteer.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSettings.h"
#include "platform/defaults/UserDefaults.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"
#include "tests/support/NmeaSentences.h"
#include "tests/support/ReminderBuilder.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QNmeaPositionInfoSource>
#include <QPointer>

#include <memory>
#include <vector>

namespace tests {

// The editor's side of the picker: it records the heights asked for.
class RecordingPopoverHost : public QObject, public KTBasePopoverViewControllerDelegate {
public:
    void setPopoverHeight(double height) override { heights.push_back(height); }
    std::vector<double> heights;
};

// The picker on the fixture gazetteer, its fix from a simulated NMEA receiver
// (none until fixAt() is given one), a manual clock and animation driver, and the
// location status the test sets. Given / When / Then in the tests.
class PickerFixture : public ::testing::Test {
protected:
    static constexpr QSize kPopoverSize{340, 390};
    static constexpr std::int64_t kFrameMilliseconds = 16;
    // Half a second: longer than any of the picker's animations.
    static constexpr int kFramesToSettle = 32;

    PickerFixture()
    {
        platform::location::Gazetteer::setShared(
            platform::location::Gazetteer::load(QStringLiteral(TARN_LOCATION_TEST_FIXTURES "/gazetteer.tsv")));
        platform::location::LocationManager::setSourceFactory([this](QObject* parent) -> QGeoPositionInfoSource* {
            // A receiver that has a fix replays it; one without waits for what the test sends.
            auto* source = new QNmeaPositionInfoSource(_sentences.isEmpty() ? QNmeaPositionInfoSource::RealTimeMode
                                                                            : QNmeaPositionInfoSource::SimulationMode,
                                                       parent);
            auto* buffer = new QBuffer(source);
            buffer->setData(_sentences);
            buffer->open(QIODevice::ReadOnly);
            source->setDevice(buffer);
            _feeds.emplace_back(buffer);
            return source;
        });
        platform::UserDefaults::standard().remove(KTLegacyLocationPopoverViewController::kRecentsAutosaveName);
        setStatus(platform::location::AuthorizationStatus::Authorized);
    }

    ~PickerFixture() override
    {
        picker.reset();
        window.reset();
        drainMainQueue();
        platform::location::LocationManager::setSourceFactory({});
        platform::location::Gazetteer::setShared(nullptr);
        platform::location::LocationSettings::storeAuthorizationStatus(
            platform::location::AuthorizationStatus::NotDetermined);
    }

    static void setStatus(platform::location::AuthorizationStatus status)
    {
        platform::location::LocationSettings::storeAuthorizationStatus(status);
    }

    // Sources made from now on report this fix as soon as they start.
    void fixAt(double latitude, double longitude) { _sentences = nmeaFix(latitude, longitude); }
    // The sources already made receive a fix.
    void sendFix(double latitude, double longitude)
    {
        for (const QPointer<QBuffer>& feed : _feeds) {
            if (feed) {
                feed->buffer().append(nmeaFix(latitude, longitude));
                Q_EMIT feed->readyRead();
            }
        }
    }

    template <typename Picker = KTLocationPopoverViewController> Picker& open(std::shared_ptr<KTReminderObject> shown)
    {
        reminder = std::move(shown);
        auto made = std::make_unique<Picker>(reminder);
        Picker& result = *made;
        picker = std::move(made);
        picker->setPopoverDelegate(&host);
        window = std::make_unique<QWidget>();
        window->resize(kPopoverSize);
        QWidget* content = picker->view();
        content->setParent(window.get());
        content->resize(kPopoverSize);
        window->show();
        picker->viewDidAppear();
        settle();
        return result;
    }

    // One frame of the animations, a sixtieth of a second on.
    void tick() { animations.advance(kFrameMilliseconds); }

    // Runs what is queued and the animations to their end.
    void settle()
    {
        for (int step = 0; step < 3; ++step) {
            drainMainQueue();
            for (int frame = 0; frame < kFramesToSettle; ++frame) {
                tick();
            }
            platform::ui::View::of(*picker->view()).layoutSubtreeIfNeeded();
        }
        drainMainQueue();
    }

    // Whether the view shows: not hidden up to the window, and opaque.
    static bool shows(QWidget* widget)
    {
        return widget && widget->isVisible() && platform::ui::View::of(*widget).alpha() > 0;
    }

    void saveScreenshot(const QString& name) const
    {
        window->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    ApplicationBundleScope bundle;
    ManualAnimationScope animations;
    RecordingPopoverHost host;
    std::shared_ptr<KTReminderObject> reminder;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<KTLegacyLocationPopoverViewController> picker;

private:
    QByteArray _sentences;
    std::vector<QPointer<QBuffer>> _feeds;
};

} // namespace tests
