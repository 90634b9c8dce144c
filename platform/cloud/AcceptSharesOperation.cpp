/*
 * Accepts shares one at a time, reporting each before the whole. _takeSnapshot() copies the public
 * list, and _target() and _execute() read only that copy, so it must run before them, and later
 * edits of the public list do not affect the run. One share's failure does not stop those after
 * it.
 */
#include "platform/cloud/AcceptSharesOperation.h"

namespace platform::cloud {

AcceptSharesOperation::AcceptSharesOperation(std::vector<ShareMetadata> metadatas)
    : shareMetadatas(std::move(metadatas))
{
}

FaultInjector::Target AcceptSharesOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::AcceptShares, std::nullopt, {}, {}, false};
    for (const ShareMetadata& metadata : _metadatas) {
        target.zoneNames.append(metadata.rootRecordID.zoneID().zoneName());
        target.recordNames.append(metadata.rootRecordID.recordName());
    }
    return target;
}

void AcceptSharesOperation::_takeSnapshot()
{
    _metadatas = shareMetadatas;
}

void AcceptSharesOperation::_execute(Backend& backend, DatabaseScope)
{
    std::optional<CloudError> firstError;
    for (const ShareMetadata& metadata : _metadatas) {
        const std::optional<QString> url = metadata.share ? metadata.share->url() : std::nullopt;
        if (!url) {
            // Without a link there is nothing to send, so this share fails without a server
            // request.
            CloudError error(CloudErrorCode::InvalidArguments, QStringLiteral("The metadata names no share link"));
            firstError = firstError.value_or(error);
            _deliver(perShareCompletionBlock, metadata, SharePtr(), std::optional<CloudError>(error));
            continue;
        }
        auto outcome = backend.acceptShare(*url);
        if (!outcome.isSuccess()) {
            // value_or keeps an error already set: if shares 2 and 3 fail, the completion gets
            // share 2's.
            firstError = firstError.value_or(outcome.error());
            _deliver(perShareCompletionBlock, metadata, SharePtr(), std::optional<CloudError>(outcome.error()));
            continue;
        }
        // Hands over the metadata the server returned, not the one passed in.
        _deliver(perShareCompletionBlock, outcome.value(), outcome.value().share, std::optional<CloudError>());
    }
    _deliver(acceptSharesCompletionBlock, firstError);
}

void AcceptSharesOperation::_fail(const CloudError& error)
{
    _deliver(acceptSharesCompletionBlock, std::optional<CloudError>(error));
}

} // namespace platform::cloud
