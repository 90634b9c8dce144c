#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/ShareMetadata.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform::cloud {

// What share links lead to; added to a container. An unknown link answers
// "unknown item". The completion carries the first link's error.
class FetchShareMetadataOperation final : public Operation {
public:
    explicit FetchShareMetadataOperation(std::vector<QString> shareURLs);

    std::vector<QString> shareURLs;
    bool shouldFetchRootRecord = false;

    std::function<void(const QString& shareURL, const std::optional<ShareMetadata>& metadata,
                       const std::optional<CloudError>& error)>
        perShareMetadataBlock;
    std::function<void(const std::optional<CloudError>& error)> fetchShareMetadataCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<QString> _urls;
    bool _fetchRoot = false;
};

} // namespace platform::cloud
