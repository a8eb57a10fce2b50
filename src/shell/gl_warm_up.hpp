// Warms the GL driver up on a thread of its own while the window system comes up: the driver is
// loaded, and its shader compiler builds the built-in functions it keeps for the whole process,
// beside the window's opening instead of after it. The thread uses a context of its own without
// a window and draws nothing; whatever it cannot do is left to the window, silently.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillon {

class GlWarmUp {
 public:
  // Starts the thread.
  GlWarmUp();
  // Releases and waits for the thread.
  ~GlWarmUp();
  GlWarmUp(const GlWarmUp&) = delete;
  GlWarmUp& operator=(const GlWarmUp&) = delete;

  // The window's own context exists and has compiled its shaders: the thread may give up its
  // context (the compiler's built-ins stay while any context holds them). Does not wait.
  void release();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable released_signal_;
  bool released_ = false;
  std::thread thread_;
};

}  // namespace quillon
