#include "platform/coredata/NSError.h"

#include <algorithm>

namespace coredata {

void NSErrorUserInfo::set(std::string key, std::string value) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

const std::string* NSErrorUserInfo::find(const std::string& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

namespace {

// Texts made only of letters, digits and underscores print bare; others are quoted.
std::string quoted(const std::string& s) {
    bool bare = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c >= 0x80;
    });
    if (bare) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::vector<std::pair<std::string, std::string>> sortedEntries(const NSErrorUserInfo& info) {
    auto entries = info.entries();
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

}  // namespace

std::string NSErrorUserInfo::description() const {
    std::string out = "{\n";
    for (const auto& [k, v] : sortedEntries(*this)) out += "    " + quoted(k) + " = " + quoted(v) + ";\n";
    return out + "}";
}

NSError::NSError(std::string domain, int64_t code, NSErrorUserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

std::string NSError::localizedDescription() const {
    if (const std::string* d = userInfo_.find("NSLocalizedDescription")) return *d;
    return "The operation couldn\xE2\x80\x99t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string NSError::description() const {
    std::string out = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
    out += " UserInfo={";
    bool first = true;
    for (const auto& [k, v] : sortedEntries(userInfo_)) {
        if (!first) out += ", ";
        first = false;
        out += k + "=" + v;
    }
    return out + "}";
}

}  // namespace coredata
