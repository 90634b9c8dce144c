/*
 * Resolves share links one request at a time, in the order given, and reports each link's metadata
 * or error as it comes. A failing link does not stop the ones after it. The links and the root
 * record flag are copied when the operation is added, and the database scope plays no part.
 */
#include "platform/cloud/FetchShareMetadataOperation.h"

namespace platform::cloud {

FetchShareMetadataOperation::FetchShareMetadataOperation(std::vector<QString> urls)
    : shareURLs(std::move(urls))
{
}

FaultInjector::Target FetchShareMetadataOperation::_target() const
{
    return FaultInjector::Target{FaultInjector::Request::FetchShareMetadata, std::nullopt, {}, {}, false};
}

void FetchShareMetadataOperation::_takeSnapshot()
{
    _urls = shareURLs;
    _fetchRoot = shouldFetchRootRecord;
}

void FetchShareMetadataOperation::_execute(Backend& backend, DatabaseScope)
{
    std::optional<CloudError> firstError;
    for (const QString& url : _urls) {
        auto outcome = backend.fetchShareMetadata(url, _fetchRoot);
        if (outcome.isSuccess()) {
            _deliver(perShareMetadataBlock, url, std::optional<ShareMetadata>(outcome.value()),
                     std::optional<CloudError>());
        } else {
            // Keeps the first error: if links 2 and 4 fail, the second link's error stays.
            firstError = firstError.value_or(outcome.error());
            _deliver(perShareMetadataBlock, url, std::optional<ShareMetadata>(),
                     std::optional<CloudError>(outcome.error()));
        }
    }
    _deliver(fetchShareMetadataCompletionBlock, firstError);
}

void FetchShareMetadataOperation::_fail(const CloudError& error)
{
    _deliver(fetchShareMetadataCompletionBlock, std::optional<CloudError>(error));
}

} // namespace platform::cloud
