#include "service/KTCloudKitManaging.h"

#include "service/KTNoAccountCloudKitManager.h"

std::shared_ptr<KTCloudKitManaging> KTCloudKitManaging::sharedInstance()
{
    // The one place that chooses the sync manager of the process.
    static const std::shared_ptr<KTCloudKitManaging> manager = std::make_shared<KTNoAccountCloudKitManager>();
    return manager;
}
