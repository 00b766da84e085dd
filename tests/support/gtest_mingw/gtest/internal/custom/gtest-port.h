// gtest-port.h - GoogleTest's own point of customisation, for the test programs of the
// Windows build: mingw's compilers of the win32 thread model, which build the programs,
// have no std::mutex, with which GoogleTest makes its Notification; this one waits on a
// flag. Only GoogleTest's own threads wait on it, and the tests start none.
#pragma once

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
  public:
    void Notify() { notified_ = true; }
    void WaitForNotification()
    {
        while (!notified_) {
        }
    }

  private:
    std::atomic<bool> notified_{false};
};

} // namespace testing::internal
