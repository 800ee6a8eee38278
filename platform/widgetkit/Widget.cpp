#include "platform/widgetkit/Widget.h"

namespace widgetkit {

namespace {
std::shared_ptr<const WidgetBundle>& installedBundle() {
    static std::shared_ptr<const WidgetBundle> bundle;
    return bundle;
}
}  // namespace

void WidgetBundle::install(std::shared_ptr<const WidgetBundle> bundle) { installedBundle() = std::move(bundle); }

std::shared_ptr<const WidgetBundle> WidgetBundle::installed() { return installedBundle(); }

}  // namespace widgetkit
