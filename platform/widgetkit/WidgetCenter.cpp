#include "platform/widgetkit/WidgetCenter.h"

#include "platform/widgetkit/HostEnvironment.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NSLog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

namespace widgetkit {

namespace {

// Threads of this process take turns through the mutex; processes (several hosts drawing over
// one container at once) through an advisory lock on a file beside the state file. Each update
// reads, changes and replaces the file while holding both, so that no process's change is lost.
// The mutex lives in the environment, made on first use; copies of an environment share it, and a
// test's fresh environment has its own.
struct StateLock {
    std::shared_ptr<std::timed_mutex> mutex;
};

std::shared_ptr<std::timed_mutex> stateMutex() {
    return foundation::Environment::current().updateSetting<StateLock>([](StateLock& lock) {
        if (!lock.mutex) lock.mutex = std::make_shared<std::timed_mutex>();
        return lock.mutex;
    });
}


// Both locks of one update, taken by one deadline; `error` says why they are not held.
struct UpdateLock {
    std::shared_ptr<std::timed_mutex> mutex;
    std::unique_lock<std::timed_mutex> thread;
    std::unique_ptr<foundation::FileLock> file;
    std::string error;
    bool held() const { return thread.owns_lock() && file && file->held(); }
};

UpdateLock lockForUpdate(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + WidgetCenter::kLockWait;
    UpdateLock lock;
    lock.mutex = stateMutex();
    lock.thread = std::unique_lock(*lock.mutex, deadline);
    if (!lock.thread.owns_lock()) {
        lock.error = "another update of this process holds " + path;
        return lock;
    }
    // What is left of the wait; none left still tries the lock once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    lock.file = std::make_unique<foundation::FileLock>(path + ".lock", std::max(left, std::chrono::milliseconds(0)));
    if (!lock.file->held()) lock.error = lock.file->error();
    return lock;
}

struct State {
    std::vector<WidgetInfo> widgets;
    std::optional<foundation::NSDate> reloadRequestedAt;
};

// Reads the state file. A missing file is an empty state; a file that is not what this host
// writes is an error.
// `unreadable` tells a file that could not be read at all (not a regular file, too large, a read
// error) from one that was read and is damaged.
std::optional<State> readState(const std::string& path, std::string& error, bool* unreadable = nullptr) {
    State state;
    // 1 MiB: the file lists a handful of widgets; anything larger is not ours.
    auto contents = foundation::readRegularFile(path, 1u << 20);
    if (contents.missing) return state;
    if (!contents.bytes) {
        error = "The widget state file could not be read: " + path;
        if (unreadable) *unreadable = true;
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(*contents.bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "The widget state file is damaged: " + path;
        return std::nullopt;
    }
    if (auto it = j.find("widgets"); it != j.end()) {
        if (!it->is_array()) {
            error = "The widget state file is damaged: " + path;
            return std::nullopt;
        }
        for (const auto& w : *it) {
            if (!w.is_object() || !w.contains("kind") || !w["kind"].is_string() || !w.contains("family") ||
                !w["family"].is_string()) {
                error = "The widget state file is damaged: " + path;
                return std::nullopt;
            }
            auto family = familyFromShortName(w["family"].get<std::string>());
            if (!family) {
                error = "The widget state file names an unknown family: " + path;
                return std::nullopt;
            }
            WidgetInfo info{w["kind"].get<std::string>(), *family, std::nullopt};
            if (auto c = w.find("configuration"); c != w.end() && c->is_string()) info.configurationIdentifier = c->get<std::string>();
            state.widgets.push_back(std::move(info));
        }
    }
    if (auto it = j.find("reloadRequestedAt"); it != j.end() && it->is_string()) {
        state.reloadRequestedAt = foundation::NSDate::fromISO8601(it->get<std::string>());
    }
    return state;
}

bool writeState(const std::string& path, const State& state) {
    nlohmann::ordered_json j;
    auto widgets = nlohmann::ordered_json::array();
    for (const auto& w : state.widgets) {
        nlohmann::ordered_json e;
        e["kind"] = w.kind;
        e["family"] = shortName(w.family);
        e["configuration"] = w.configurationIdentifier ? nlohmann::ordered_json(*w.configurationIdentifier)
                                                       : nlohmann::ordered_json(nullptr);
        widgets.push_back(std::move(e));
    }
    j["widgets"] = std::move(widgets);
    if (state.reloadRequestedAt) j["reloadRequestedAt"] = state.reloadRequestedAt->iso8601();
    return foundation::writeFileAtomically(path, foundation::JSONSerialization::answerText(j, 2) + "\n");
}

}  // namespace

WidgetCenter& WidgetCenter::shared() {
    return *foundation::Environment::current().instance<WidgetCenter>(
        [] { return std::shared_ptr<WidgetCenter>(new WidgetCenter()); });
}

std::string WidgetCenter::stateFilePath() const {
    if (auto path = foundation::Environment::current().readSetting<HostSettings>(
            [](const HostSettings& settings) { return settings.widgetStateFile; }))
        return *path;
    const std::string container = appGroupContainerPath();
    if (container.empty()) return ".widgets.json";
    // The folder the path names, resolved, so that the file lands beside the container and never
    // inside it ("group/." or "group/Documents/.." name the container itself).
    namespace fs = std::filesystem;
    fs::path folder = foundation::currentFileSystem()->resolvePath(container);
    while (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
    return folder.string() + ".widgets.json";
}

void WidgetCenter::setStateFilePath(std::optional<std::string> path) {
    foundation::Environment::current().updateSetting<HostSettings>(
        [&](HostSettings& settings) { settings.widgetStateFile = std::move(path); });
}

void WidgetCenter::reloadAllTimelines() {
    const std::string path = stateFilePath();
    const auto lock = lockForUpdate(path);
    if (!lock.held()) {
        foundation::NSLog("WidgetCenter: the reload is not recorded: %@", lock.error);
        return;
    }
    std::string error;
    auto state = readState(path, error);
    if (!state) return;  // a damaged file is left for the host to look at
    state->reloadRequestedAt = foundation::NSDate::now();
    writeState(path, *state);
}

void WidgetCenter::getCurrentConfigurations(const std::function<void(WidgetConfigurationsResult)>& completion) {
    WidgetConfigurationsResult result;
    {
        const auto mutex = stateMutex();
        std::lock_guard lock(*mutex);
        std::string error;
        auto state = readState(stateFilePath(), error);
        if (state) {
            result.configurations = std::move(state->widgets);
        } else {
            result.error = WidgetCenterError{error};
        }
    }
    completion(std::move(result));
}

bool WidgetCenter::addConfiguration(const WidgetInfo& info) { return addConfigurations({info}); }

bool WidgetCenter::addConfigurations(const std::vector<WidgetInfo>& infos) {
    const std::string path = stateFilePath();
    const auto lock = lockForUpdate(path);
    if (!lock.held()) {
        foundation::NSLog("WidgetCenter: the drawn widgets are not recorded: %@", lock.error);
        return false;
    }
    std::string error;
    bool unreadable = false;
    auto state = readState(path, error, &unreadable);
    if (!state && unreadable) {
        // What could not be read is not written over: the widgets it lists would be lost with it.
        foundation::NSLog("WidgetCenter: the drawn widgets are not recorded: %@", error);
        return false;
    }
    if (!state) state = State{};  // a damaged file is replaced by a fresh one
    const size_t before = state->widgets.size();
    for (const auto& info : infos) {
        if (std::find(state->widgets.begin(), state->widgets.end(), info) == state->widgets.end()) {
            state->widgets.push_back(info);
        }
    }
    if (state->widgets.size() == before) return true;
    return writeState(path, *state);
}

std::optional<foundation::NSDate> WidgetCenter::lastReloadRequest() const {
    const auto mutex = stateMutex();
    std::lock_guard lock(*mutex);
    std::string error;
    auto state = readState(stateFilePath(), error);
    return state ? state->reloadRequestedAt : std::nullopt;
}

}  // namespace widgetkit
