#pragma once

namespace platform::location {

class MapView;
class PinAnnotationView;
struct Annotation;

// What a map asks its owner, on the main thread.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;

    // The pin for an annotation the map adds: usually one from
    // MapView::dequeueReusableAnnotationView or a new one. Null (the
    // default) takes the map's plain pin. The map takes ownership.
    virtual PinAnnotationView* viewForAnnotation(MapView& mapView, const Annotation& annotation);
};

} // namespace platform::location
