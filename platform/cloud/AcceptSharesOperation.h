#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/Share.h"
#include "platform/cloud/ShareMetadata.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::cloud {

// Joins shares whose links the user opened, as the signed-in account; added
// to a container. The share's zone then appears in the shared database. The
// owner cannot accept their own share; a share open to invited people only
// refuses anyone else. The completion carries the first share's error.
class AcceptSharesOperation final : public Operation {
public:
    explicit AcceptSharesOperation(std::vector<ShareMetadata> shareMetadatas);

    std::vector<ShareMetadata> shareMetadatas;

    std::function<void(const ShareMetadata& metadata, const SharePtr& acceptedShare,
                       const std::optional<CloudError>& error)>
        perShareCompletionBlock;
    std::function<void(const std::optional<CloudError>& error)> acceptSharesCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<ShareMetadata> _metadatas;
};

} // namespace platform::cloud
