#pragma once

#include "platform/core/Bundle.h"

#include <QDir>

namespace tests {

// Makes the built application bundle the main bundle for the scope, so that
// localized texts come from the application's own string tables.
class ApplicationBundleScope {
public:
    ApplicationBundleScope()
    {
        const QDir resources(qEnvironmentVariable("TARN_TEST_RESOURCES"));
        platform::Bundle::overrideMainBundlePath(QDir::cleanPath(resources.filePath(QStringLiteral("../.."))));
    }
    ~ApplicationBundleScope() { platform::Bundle::overrideMainBundlePath({}); }
    ApplicationBundleScope(const ApplicationBundleScope&) = delete;
    ApplicationBundleScope& operator=(const ApplicationBundleScope&) = delete;
};

} // namespace tests
