#include "terminal/keyboard_poll.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string_view>

#include "pc/platform.hpp"

namespace loncalc::terminal {
using pc::Key;
using pc::KeyboardGone;

Keyboard::Keyboard(int input_fd, std::uint8_t erase_character)
    : input_fd_(input_fd), decoder_(erase_character) {}

void Keyboard::set_wake(int wake_fd, std::function<void()> on_wake) {
  wake_fd_ = wake_fd;
  on_wake_ = std::move(on_wake);
}

void Keyboard::woken() {
  if (on_wake_) on_wake_();
}

void Keyboard::drain_wake() {
  char bytes[64];
  while (::read(wake_fd_, bytes, sizeof bytes) > 0) {
  }
}

void Keyboard::push(Key key) {
  queue_.push_back(key);
}

void Keyboard::take_decoded() {
  while (std::optional<Key> key = decoder_.next()) queue_.push_back(*key);
}

bool Keyboard::read_arrived(int timeout_ms) {
  if (input_fd_ < 0 || input_gone_) return false;
  pollfd p{input_fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return false;
  return read_ready(p.revents);
}

// A signal that cuts the wait short (a resize, a continue) is no end of it:
// the wait goes on for the time left, counted from its start.
bool Keyboard::read_arrived_by(std::chrono::steady_clock::time_point deadline) {
  if (input_fd_ < 0 || input_gone_) return false;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{input_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) return read_ready(p.revents);
    if (ready == 0 || errno != EINTR || left.count() <= 0) return false;
  }
}

bool Keyboard::read_ready(short revents) {
  if ((revents & POLLIN) == 0) {
    // The terminal hung up: nothing will ever be typed again.
    input_gone_ = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return false;
  }
  return read_input();
}

bool Keyboard::read_input() {
  char bytes[256];
  const ssize_t n = ::read(input_fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    // Readable with nothing to read, or an input/output error: the end of
    // the input (a terminal that hung up gives either).
    input_gone_ = true;
    return false;
  }
  drained_ = static_cast<std::size_t>(n) < sizeof bytes;
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
  take_decoded();
  return true;
}

// A lone Esc, or the first bytes of a sequence: the rest of a sequence comes
// at once from the terminal, so a short wait tells the two apart.
void Keyboard::finish_partial() {
  while (decoder_.has_partial()) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kEscapeWaitMilliseconds);
    if (!read_arrived_by(deadline)) {
      decoder_.timeout();
      take_decoded();
    }
  }
}

bool Keyboard::key_waiting() {
  woken();
  if (!queue_.empty()) return true;
  if (drained_) {
    drained_ = false;
    return false;
  }
  if (read_arrived(0)) finish_partial();
  return !queue_.empty();
}

Key Keyboard::read_key() {
  for (;;) {
    woken();
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    drained_ = false;  // a wait for the next key asks the terminal anyway
    pollfd fds[2];
    nfds_t count = 0;
    if (input_fd_ >= 0 && input_gone_) throw KeyboardGone();
    const bool input = input_fd_ >= 0;
    if (input) fds[count++] = pollfd{input_fd_, POLLIN, 0};
    if (wake_fd_ >= 0) fds[count++] = pollfd{wake_fd_, POLLIN, 0};
    if (count == 0) {
      ::pause();  // only a signal can bring a key now
      continue;
    }
    if (::poll(fds, count, -1) < 0) continue;  // a signal: look at the requests
    if (input && fds[0].revents != 0 && read_ready(fds[0].revents)) finish_partial();
    if (wake_fd_ >= 0 && fds[count - 1].revents != 0) drain_wake();
  }
}

void Keyboard::discard_keys() {
  woken();
  while (read_arrived(0)) {
  }
  if (decoder_.has_partial()) {
    decoder_.timeout();
    take_decoded();
  }
  queue_.clear();
}

}  // namespace loncalc::terminal
