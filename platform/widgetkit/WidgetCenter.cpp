#include "platform/widgetkit/WidgetCenter.h"

#include "platform/widgetkit/HostEnvironment.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileContents.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace widgetkit {

namespace {

// Threads of this process take turns through the mutex; processes (several hosts drawing over
// one container at once) through an advisory lock on a file beside the state file. Each update
// reads, changes and replaces the file while holding both, so that no process's change is lost.
// The mutex lives in the environment, made on first use; copies of an environment share it, and a
// test's fresh environment has its own.
struct StateLock {
    std::shared_ptr<std::mutex> mutex;
};

std::shared_ptr<std::mutex> stateMutex() {
    return foundation::Environment::current().updateSetting<StateLock>([](StateLock& lock) {
        if (!lock.mutex) lock.mutex = std::make_shared<std::mutex>();
        return lock.mutex;
    });
}

class StateFileLock {
public:
    // Holds the exclusive lock, waiting for it.
    explicit StateFileLock(const std::string& statePath) {
        fd_ = ::open((statePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StateFileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
    }
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct State {
    std::vector<WidgetInfo> widgets;
    std::optional<foundation::NSDate> reloadRequestedAt;
};

// Reads the state file. A missing file is an empty state; a file that is not what this host
// writes is an error.
std::optional<State> readState(const std::string& path, std::string& error) {
    State state;
    // 1 MiB: the file lists a handful of widgets; anything larger is not ours.
    auto contents = foundation::readRegularFile(path, 1u << 20);
    if (contents.missing) return state;
    if (!contents.bytes) {
        error = "The widget state file could not be read: " + path;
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
    // A name of this process's own, so that no other writer can write into or move away the file
    // before it replaces the state file whole.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << j.dump(2) << "\n";
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

WidgetCenter& WidgetCenter::shared() {
    static WidgetCenter center;
    return center;
}

std::string WidgetCenter::stateFilePath() const {
    if (auto path = foundation::Environment::current().readSetting<HostSettings>(
            [](const HostSettings& settings) { return settings.widgetStateFile; }))
        return *path;
    std::string container = appGroupContainerPath();
    while (container.size() > 1 && container.back() == '/') container.pop_back();
    return container + ".widgets.json";
}

void WidgetCenter::setStateFilePath(std::optional<std::string> path) {
    foundation::Environment::current().updateSetting<HostSettings>(
        [&](HostSettings& settings) { settings.widgetStateFile = std::move(path); });
}

void WidgetCenter::reloadAllTimelines() {
    const auto mutex = stateMutex();
    std::lock_guard lock(*mutex);
    const std::string path = stateFilePath();
    StateFileLock fileLock(path);
    if (!fileLock.held()) return;  // the file beside it cannot be written either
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

bool WidgetCenter::addConfiguration(const WidgetInfo& info) {
    const auto mutex = stateMutex();
    std::lock_guard lock(*mutex);
    const std::string path = stateFilePath();
    StateFileLock fileLock(path);
    if (!fileLock.held()) return false;
    std::string error;
    auto state = readState(path, error);
    if (!state) state = State{};  // a damaged file is replaced by a fresh one
    for (const auto& w : state->widgets) {
        if (w == info) return true;
    }
    state->widgets.push_back(info);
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
