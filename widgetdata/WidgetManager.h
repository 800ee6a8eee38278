// The host app's handle on its widgets: reload every timeline after it changed what they show,
// and report which widgets the user installed, under the host app's fixed names. Neither
// extension calls it. One shared instance; any thread (the blocks run on the thread on which the
// widget framework answers).
#pragma once

#include "platform/widgetkit/WidgetCenter.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class WidgetManager {
public:
    using ConfigurationInfo = std::map<std::string, std::string>;

    static WidgetManager& shared();

    void reloadAllTimelines();
    // Calls exactly one block: success with one {name: family} dictionary per distinct installed
    // widget of a known kind, in installation order; failure with the framework's error.
    void getWidgetConfigurationInfoWithSuccess(const std::function<void(std::vector<ConfigurationInfo>)>& success,
                                               const std::function<void(widgetkit::WidgetCenterError)>& failure);

    // "Widget14FourCircles" and so on; nothing for a kind the host app does not know.
    static std::optional<std::string> installedWidgetName(const std::string& kind);

private:
    WidgetManager() = default;
};
