// The main-thread test of the platform: the main thread is the thread that started the process.
// Operations that must not run there (the store's background helpers) ask `isMainThread()`.
// Any thread.
#pragma once

namespace coredata {

class NSThread {
public:
    static bool isMainThread();
};

}  // namespace coredata
