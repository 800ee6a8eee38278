// Deep links into the host app: its URL scheme (a build setting), "://" and a fixed path such as
// "widget/water/add/0". The host app does whatever logging the link asks for.
#pragma once

#include <string>
#include <string_view>

inline std::string deepLink(std::string_view path) {
    return std::string(HOST_APP_URL_SCHEME) + "://" + std::string(path);
}
