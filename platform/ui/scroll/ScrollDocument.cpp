/*
 * Makes the width hook optional by ignoring it by default.
 */
#include "platform/ui/scroll/ScrollDocument.h"

namespace platform::ui {

ScrollDocument::~ScrollDocument() = default;

void ScrollDocument::contentWidthDidChange(double) {}

} // namespace platform::ui
