#include "platform/coredata/NSThread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace coredata {

// On Linux the thread that started the process has the process's id as its thread id, whatever
// thread asks and however early: no start-up hook is needed.
bool NSThread::isMainThread() {
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

}  // namespace coredata
