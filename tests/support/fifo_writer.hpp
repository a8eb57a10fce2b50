// A named pipe with a writer thread behind it, as a story may name one in place of a file: it
// writes a text once and closes, or writes a text over and over until it is destroyed. The
// pipe is open for writing before the reader comes, so the reader never finds it without a
// writer (which would read as an empty file).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace quillon::test_support {

enum class FifoRepeat { once, forever };

class FifoWriter {
 public:
  // Makes the pipe at `path` (which must not exist) and starts writing `text` into it.
  FifoWriter(const std::string& path, std::string text, FifoRepeat repeat)
      : text_(std::move(text)) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    // Read and write: opening does not wait for a reader, and a write that would wait returns
    // at once, so the thread can see when it is asked to stop.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    thread_ = std::thread([this, repeat] { write_all(repeat); });
  }
  ~FifoWriter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  bool ready() const { return fd_ >= 0; }
  // The bytes written so far (all of them once the thread has ended).
  std::size_t written() const { return written_; }

 private:
  void write_all(FifoRepeat repeat) {
    std::size_t at = 0;
    while (!stop_) {
      if (at == text_.size()) {
        if (repeat == FifoRepeat::once) break;
        at = 0;
      }
      const ssize_t n = ::write(fd_, text_.data() + at, text_.size() - at);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
        continue;
      }
      // The pipe is full: wait until the reader takes some, a little at a time.
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, 20);
    }
    if (repeat == FifoRepeat::forever) return;
    // The end of the text: the reader sees the end of the file once no writer is left. But a
    // pipe that nobody holds open loses what it holds, so wait until the reader has taken it.
    for (int pending = 1; !stop_ && ::ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0;) {
      ::usleep(2000);
    }
    ::close(fd_);
    fd_ = -1;
  }

  std::string text_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::atomic<std::size_t> written_ = 0;
};

}  // namespace quillon::test_support
