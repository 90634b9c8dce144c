/*
 * Checks where the map view puts coordinates, pins and place names once it has a size and a
 * visible rectangle. Place names are recorded while the view paints, so grab() has to come before
 * drawnPlaceNames() is read. Pins come from a delegate, which takes a discarded one back from the
 * map before it makes another. The last test replaces the shared gazetteer and the main bundle
 * path, which belong to the whole process, and resets both at its end.
 */
#include "platform/core/Bundle.h"
#include "platform/location/Gazetteer.h"
#include "platform/location/MapProjection.h"
#include "platform/location/MapView.h"
#include "platform/location/MapViewDelegate.h"
#include "platform/location/PinAnnotationView.h"
#include "tests/support/EventLoop.h"

#include "tests/platform/location/GazetteerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::location::Annotation;
using platform::location::Gazetteer;
using platform::location::MapProjection;
using platform::location::MapView;
using platform::location::PinAnnotationView;

using tests::fixtureGazetteer;
using tests::kGazetteerFixture;

class ReusingDelegate : public QObject, public platform::location::MapViewDelegate {
public:
    PinAnnotationView* viewForAnnotation(MapView& map, const Annotation& annotation) override
    {
        // The identifier has to be the one given to new pins below, or nothing would ever be found
        // for reuse.
        PinAnnotationView* pin = map.dequeueReusableAnnotationView(QStringLiteral("pin"));
        if (!pin) {
            pin = new PinAnnotationView(annotation, QStringLiteral("pin"));
            ++made;
        }
        // A reused pin still holds the annotation it had before.
        pin->setAnnotation(annotation);
        return pin;
    }
    int made = 0;
};

TEST(MapViewTest, AFittedRectangleStaysFittedAsTheViewResizes)
{
    MapView map(fixtureGazetteer());
    const QRectF circle = MapProjection::boundingMapRectForCircle({52.52437, 13.41053}, 1000);
    // The rectangle is set before the view has its final size, so the view has to remember the
    // request and fit it again on each resize.
    map.setVisibleMapRect(circle, 20);
    map.resize(300, 240);
    map.show();
    EXPECT_EQ(map.visibleMapRect(), MapProjection::mapRectThatFits(circle, QSizeF(300, 240), 20));
    map.resize(400, 240);
    // Fitted from the original circle, not from what was visible at 300 points. The circle's
    // centre therefore lands in the middle of the new size, at 200, 120.
    EXPECT_EQ(map.visibleMapRect(), MapProjection::mapRectThatFits(circle, QSizeF(400, 240), 20));
    const QPointF centre = map.convertCoordinate({52.52437, 13.41053});
    EXPECT_NEAR(centre.x(), 200, 1e-6);
    EXPECT_NEAR(centre.y(), 120, 1e-6);
    EXPECT_NEAR(map.convertPoint(centre).latitude, 52.52437, 1e-9);
}

TEST(MapViewTest, PinsStandOnTheirCoordinateAndAreReused)
{
    MapView map(fixtureGazetteer());
    ReusingDelegate delegate;
    map.setDelegate(&delegate);
    map.resize(300, 240);
    map.setVisibleMapRect(MapProjection::boundingMapRectForCircle({48.85341, 2.3488}, 500), 20);
    map.addAnnotation({{48.85341, 2.3488}, QStringLiteral("Paris")});
    PinAnnotationView* first = map.viewForAnnotation(0);
    ASSERT_TRUE(first);
    // The pin's tip, not its corner, marks the place, so the offset is added before comparing.
    EXPECT_EQ(first->frame().topLeft() + PinAnnotationView::tipOffset(), map.convertCoordinate({48.85341, 2.3488}));
    map.removeAnnotations();
    // The map was never shown, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the pin itself has been hidden.
    EXPECT_FALSE(first->isVisibleTo(&map));
    map.addAnnotation({{48.86, 2.35}, QStringLiteral("Elsewhere")});
    EXPECT_EQ(map.viewForAnnotation(0), first);
    EXPECT_EQ(first->annotation().title, QStringLiteral("Elsewhere"));
    EXPECT_EQ(delegate.made, 1);
    // Moving the map moves the pin with it.
    map.setCenterCoordinate({48.87, 2.36});
    EXPECT_EQ(first->frame().topLeft() + PinAnnotationView::tipOffset(), map.convertCoordinate({48.86, 2.35}));
}

TEST(MapViewTest, NamesOfPlacesInSightNeverOverlap)
{
    MapView map(fixtureGazetteer());
    map.resize(300, 240);
    // Texas and around: Dallas and Paris.
    map.setVisibleMapRect(MapProjection::boundingMapRectForCircle({33.2, -96.2}, 150000), 20);
    // Paints the view without putting it on screen.
    map.grab();
    EXPECT_EQ(map.drawnPlaceNames(), (QStringList{QStringLiteral("Dallas"), QStringLiteral("Paris")}));
    // The whole world at 300 points: the largest places only, each clear of the others.
    map.setVisibleMapRect(QRectF(0, 0, MapProjection::worldSize, MapProjection::worldSize));
    map.grab();
    EXPECT_FALSE(map.drawnPlaceNames().isEmpty());
    // The fixture has nine places, so fewer names means that some were left out for lack of room.
    // The largest place is drawn first and keeps its name.
    EXPECT_LT(map.drawnPlaceNames().size(), 9);
    EXPECT_EQ(map.drawnPlaceNames().front(), QStringLiteral("São Paulo"));
}

TEST(MapViewTest, TheSharedGazetteerLoadsOffTheMainThreadBeforeItsNamesShow)
{
    QTemporaryDir bundle;
    // QFile::copy() doesn't create directories, so the bundle's layout has to exist first.
    ASSERT_TRUE(QDir(bundle.path()).mkpath(QStringLiteral("Contents/Resources")));
    ASSERT_TRUE(QFile::copy(kGazetteerFixture, bundle.filePath(QStringLiteral("Contents/Resources/Gazetteer.tsv"))));
    platform::Bundle::overrideMainBundlePath(bundle.path());
    // Drops a gazetteer that an earlier user may have loaded, so that this map has to load it from
    // the new bundle path.
    Gazetteer::setShared(nullptr);
    {
        MapView map;
        map.resize(300, 240);
        map.setVisibleMapRect(MapProjection::boundingMapRectForCircle({33.2, -96.2}, 150000), 20);
        // The event loop hasn't run yet, so the map has to paint without names instead of waiting
        // for the load.
        map.grab();
        EXPECT_TRUE(map.drawnPlaceNames().isEmpty());
        ASSERT_TRUE(tests::runUntil([] { return Gazetteer::sharedIfLoaded() != nullptr; }));
        // The gazetteer can be ready before the map has been told, so the queued notice is
        // delivered before the map is painted again.
        tests::drainMainQueue();
        map.grab();
        EXPECT_EQ(map.drawnPlaceNames(), (QStringList{QStringLiteral("Dallas"), QStringLiteral("Paris")}));
    }
    Gazetteer::setShared(nullptr);
    platform::Bundle::overrideMainBundlePath({});
}

} // namespace
