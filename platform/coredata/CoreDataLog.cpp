#include "platform/coredata/CoreDataLog.h"

#include "platform/foundation/NSLog.h"

namespace coredata {

void coreDataLog(const std::string& line) {
    foundation::NSLogLine(line);
}

}  // namespace coredata
