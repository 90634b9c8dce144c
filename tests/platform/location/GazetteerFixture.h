#pragma once

#include "platform/location/Gazetteer.h"

#include <QString>

#include <memory>

namespace tests {

// The tests' small gazetteer: two Parises, two Berlins, names with accents and dashes, and broken lines.
inline const QString kGazetteerFixture = QStringLiteral(TARN_LOCATION_FIXTURES "/gazetteer.tsv");

inline std::shared_ptr<const platform::location::Gazetteer> fixtureGazetteer()
{
    static const std::shared_ptr<const platform::location::Gazetteer> gazetteer =
        platform::location::Gazetteer::load(kGazetteerFixture);
    return gazetteer;
}

} // namespace tests
