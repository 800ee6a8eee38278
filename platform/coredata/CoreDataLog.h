// The layer's own log lines (unknown keys, wrong value types): through the process log.
#pragma once

#include <string>

namespace coredata {

void coreDataLog(const std::string& line);

}  // namespace coredata
