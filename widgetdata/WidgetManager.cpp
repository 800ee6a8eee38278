/*
 * Single shared entry point to the platform widget center: it maps widget kinds to fixed names,
 * asks for every timeline to be reloaded, and reports configured widgets as deduplicated name and
 * family pairs. Each platform completion calls exactly one of the two callbacks, failure or
 * success.
 */
#include "widgetdata/WidgetManager.h"

#include <algorithm>

WidgetManager& WidgetManager::shared() {
    // Created on the first call; C++ initializes a function-local static exactly once.
    static WidgetManager instance;
    return instance;
}

// Any kind not listed gives nothing, and such widgets are left out of the reported configurations.
std::optional<std::string> WidgetManager::installedWidgetName(const std::string& kind) {
    if (kind == "FourCirclesWidget") return "Widget14FourCircles";
    if (kind == "OneCircleWidget") return "Widget14OneCircle";
    if (kind == "WaterWidget") return "Widget14Water";
    if (kind == "FastingWidget") return "Widget14Fasting";
    if (kind == "Food Widget") return "Widget14Meals";
    return std::nullopt;
}

void WidgetManager::reloadAllTimelines() { widgetkit::WidgetCenter::shared().reloadAllTimelines(); }

void WidgetManager::getWidgetConfigurationInfoWithSuccess(
    const std::function<void(std::vector<ConfigurationInfo>)>& success,
    const std::function<void(widgetkit::WidgetCenterError)>& failure) {
    widgetkit::WidgetCenter::shared().getCurrentConfigurations([&](widgetkit::WidgetConfigurationsResult result) {
        if (result.error) {
            failure(*result.error);
            return;
        }
        std::vector<ConfigurationInfo> infos;
        for (const auto& widget : result.configurations) {
            auto name = installedWidgetName(widget.kind);
            if (!name) continue;
            ConfigurationInfo info{{*name, widgetkit::debugDescription(widget.family)}};
            // A linear search drops repeated name and family pairs, so two widgets of the same
            // kind and size are reported once, in order of first appearance.
            if (std::find(infos.begin(), infos.end(), info) == infos.end()) infos.push_back(std::move(info));
        }
        success(std::move(infos));
    });
}
