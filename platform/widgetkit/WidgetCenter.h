// The framework's door for the host app: ask for every timeline to be reloaded, and learn which
// widgets the user has put on the home screen. The widget host keeps the installed widgets in a
// small state file beside the app group's container ("<container>.widgets.json", the container's
// path resolved first): the gallery and drawing verbs record what they show there. One shared
// instance in each environment (foundation::Environment); any thread, any number of processes: each call reads the file afresh; an update holds
// an advisory lock on "<state file>.lock" while it reads, changes and replaces the file, and the
// file is replaced whole (foundation's atomic write), so readers never see half of it. An update
// waits at most kLockWait in all for the other threads of its process and for another process's
// lock, however busy the holder is; past it the update is dropped with a log line.
// Nothing here creates a folder: without the container's parent the state is simply not written.
#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/widgetkit/WidgetFamily.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace widgetkit {

// One installed widget: its kind, its family and, for intent widgets, the chosen type identifier.
struct WidgetInfo {
    std::string kind;
    WidgetFamily family = WidgetFamily::systemSmall;
    std::optional<std::string> configurationIdentifier;

    bool operator==(const WidgetInfo&) const = default;
};

struct WidgetCenterError {
    std::string localizedDescription;
};

// The answer of getCurrentConfigurations: the widgets, or the error that kept the host from
// reading them.
struct WidgetConfigurationsResult {
    std::vector<WidgetInfo> configurations;
    std::optional<WidgetCenterError> error;
};

class WidgetCenter {
public:
    // How long an update waits in all for the mutex and the lock file: far longer than an update
    // takes, so that many hosts drawing at once on a loaded machine queue and each records its
    // widgets, and short enough that a holder that never lets go (or one that keeps replacing the
    // file while it holds the lock) costs a drawing a bounded wait.
    static constexpr std::chrono::milliseconds kLockWait{10000};

    static WidgetCenter& shared();

    // Asks the host to reload every timeline of the extension's widgets; returns at once.
    void reloadAllTimelines();
    // Calls the completion once, on the calling thread, with the installed widgets in the order
    // they were added. A missing state file means no widget is installed; a damaged one is an error.
    void getCurrentConfigurations(const std::function<void(WidgetConfigurationsResult)>& completion);

    // Host side.
    // The state file; by default beside the container of the main bundle's app group. Another one is
    // the environment's HostSettings::widgetStateFile (nothing: back to the default).
    std::string stateFilePath() const;
    void setStateFilePath(std::optional<std::string> path);
    // Records an installed widget (once per kind, family and configuration). False when the state
    // file cannot be written or its lock is held by another process past the wait.
    bool addConfiguration(const WidgetInfo& info);
    // The same for several widgets in one update (one wait for the lock).
    bool addConfigurations(const std::vector<WidgetInfo>& infos);
    // When the last reload of all timelines was asked for, if ever.
    std::optional<foundation::NSDate> lastReloadRequest() const;

private:
    WidgetCenter() = default;
};

}  // namespace widgetkit
