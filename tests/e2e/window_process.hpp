// The built quillon binary running in the background under a test's X server: started with
// its standard error in a file, found by its window title, ended with SIGTERM (which reaches
// the program as a close request).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/xvfb.hpp"

namespace quillon::test_support {

class QuillonProcess {
 public:
  // `env` holds extra NAME=VALUE settings for the program (for example its audio driver).
  QuillonProcess(const Xvfb& xvfb, const std::string& cwd, const std::vector<std::string>& args,
                 const std::string& err_path, const std::vector<std::string>& env = {})
      : xvfb_(xvfb), err_path_(err_path) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::setenv("DISPLAY", xvfb.display().c_str(), 1);
      for (const auto& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
      ::unsetenv("WAYLAND_DISPLAY");
      // Silent sound unless the test chose a driver: the messages stay the program's own.
      ::setenv("SDL_AUDIODRIVER", "dummy", 0);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      std::vector<char*> argv{const_cast<char*>(QUILLON_BINARY)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(QUILLON_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~QuillonProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  QuillonProcess(const QuillonProcess&) = delete;
  QuillonProcess& operator=(const QuillonProcess&) = delete;

  // The X window id of the program's "Quillon" window, waiting up to `timeout` for it; empty
  // when the program ended or no such window appeared.
  std::string window(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until && !has_exited()) {
      std::string id = xvfb_.run("xdotool search --onlyvisible --name '^Quillon$'");
      if (const auto end = id.find('\n'); end != std::string::npos) id.resize(end);
      if (!id.empty()) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }

  // Sends SIGTERM and waits for the exit status (-1 when killed by a signal or stuck).
  int terminate(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    request_close();
    return wait(timeout);
  }

  // Sends SIGTERM without waiting: the program sees a close request and may stay to ask.
  void request_close() {
    if (!exited_) ::kill(pid_, SIGTERM);
  }

  bool running() { return !has_exited(); }

  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!has_exited() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  std::string err() const {
    std::ifstream in(err_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  bool has_exited() {
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }

  const Xvfb& xvfb_;
  std::string err_path_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

}  // namespace quillon::test_support
