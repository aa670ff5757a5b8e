#include "terminal/keyboard_poll.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/platform.hpp"
#include "terminal/keyboard_decoder.hpp"

namespace loncalc::terminal {
using pc::ctrl_break_key;
using pc::Key;
using pc::KeyboardGone;

namespace {

// The terminal's input as a pipe: bytes written at one end are typed.
struct Typing {
  Typing() {
    if (::pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~Typing() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_input() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int input() const { return fds[0]; }
  int fds[2];
};

// What the decoder alone makes of the bytes, the lone Esc's wait run out.
std::vector<Key> decoded(std::string_view bytes, std::uint8_t erase = 0x7F) {
  KeyboardDecoder decoder(erase);
  decoder.feed(bytes);
  decoder.timeout();
  std::vector<Key> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

std::vector<Key> all_waiting(Keyboard& keyboard) {
  std::vector<Key> keys;
  while (keyboard.key_waiting()) keys.push_back(keyboard.read_key());
  return keys;
}

TEST(KeyboardQueue, ArrivedBytesAreWaitingKeysInOrder) {
  const std::string inputs[] = {
      "12.5\r",                // text and Enter
      "\x1b[D\x1b[1;5D",       // Left, Ctrl-Left
      "\x1bOP\x1b[24~x",       // F1, F12, a letter after them
      "\x7f\x03\x1a",          // the erase character, Ctrl-C, Ctrl-Z
      "\xc3\xa9\xe2\x94\x80",  // UTF-8 text with code page 437 forms
      "\x1b",                  // a lone Esc: the wait runs out
      "a\x1b",                 // a letter, then a lone Esc
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    Typing typing;
    Keyboard keyboard(typing.input(), 0x7F);
    EXPECT_FALSE(keyboard.key_waiting());
    typing.type(bytes);
    const std::vector<Key> want = decoded(bytes);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(all_waiting(keyboard), want);
    EXPECT_FALSE(keyboard.key_waiting());
  }
}

TEST(KeyboardQueue, TheTerminalsEraseCharacterIsBackspace) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x08);
  typing.type("\x08");
  ASSERT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(std::vector<Key>{keyboard.read_key()}, decoded("\x08", 0x08));
}

TEST(KeyboardQueue, ReadKeyWaitsForTheNextBytes) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x7F);
  std::thread typist([&typing] { typing.type("7"); });
  const Key key = keyboard.read_key();
  typist.join();
  EXPECT_EQ(key.character, '7');
}

TEST(KeyboardQueue, DiscardDropsQueuedAndArrivedKeys) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x7F);
  typing.type("abc");
  ASSERT_TRUE(keyboard.key_waiting());  // now in the queue
  typing.type("def\x1b[A");             // arrived, not yet read
  keyboard.discard_keys();
  EXPECT_FALSE(keyboard.key_waiting());
  typing.type("g");
  EXPECT_EQ(keyboard.read_key().character, 'g');
}

TEST(KeyboardQueue, PushedKeysQueueBehindTheWaitingOnes) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x7F);
  typing.type("a");
  ASSERT_TRUE(keyboard.key_waiting());
  keyboard.push(ctrl_break_key);
  EXPECT_EQ(keyboard.read_key().character, 'a');
  EXPECT_EQ(keyboard.read_key(), ctrl_break_key);
}

TEST(KeyboardWake, AWaitingReadWakesForARequest) {
  // A signal handler's request: a flag and a byte in the wake pipe. The
  // keyboard runs the callback, which turns the request into a key.
  for (const bool with_input : {true, false}) {
    SCOPED_TRACE(with_input ? "a terminal with nothing typed" : "no keyboard at all");
    Typing typing;
    Typing wake;
    ASSERT_EQ(::fcntl(wake.input(), F_SETFL, O_NONBLOCK), 0);
    Keyboard keyboard(with_input ? typing.input() : -1, 0x7F);
    std::atomic<bool> requested{false};
    int callbacks = 0;
    keyboard.set_wake(wake.input(), [&] {
      ++callbacks;
      if (requested.exchange(false)) keyboard.push(ctrl_break_key);
    });
    std::thread handler([&] {
      requested = true;
      wake.type("\x01");
    });
    EXPECT_EQ(keyboard.read_key(), ctrl_break_key);
    handler.join();
    EXPECT_GE(callbacks, 1);
    EXPECT_FALSE(keyboard.key_waiting());
  }
}

// A terminal that hung up gives end of file: a request already made and the
// keys that arrived before still come, then the wait gives up instead of
// sleeping for ever.
TEST(KeyboardWake, AnInputThatEndedGivesItsKeysThenGivesUp) {
  for (const bool requested_first : {false, true}) {
    SCOPED_TRACE(requested_first ? "a break request already made" : "no request");
    Typing typing;
    Typing wake;
    ASSERT_EQ(::fcntl(wake.input(), F_SETFL, O_NONBLOCK), 0);
    Keyboard keyboard(typing.input(), 0x7F);
    bool requested = requested_first;
    keyboard.set_wake(wake.input(), [&] {
      if (std::exchange(requested, false)) keyboard.push(ctrl_break_key);
    });
    typing.type("z");
    typing.close_input();
    if (requested_first) {
      EXPECT_EQ(keyboard.read_key(), ctrl_break_key);
    }
    EXPECT_EQ(keyboard.read_key().character, 'z');
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_THROW(keyboard.read_key(), KeyboardGone);
    EXPECT_THROW(keyboard.read_key(), KeyboardGone);  // and stays gone
    keyboard.discard_keys();
    EXPECT_FALSE(keyboard.key_waiting());
  }
}

TEST(KeyboardWake, AnInputThatEndsDuringTheWaitEndsTheWait) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x7F);
  std::thread hang_up([&typing] { typing.close_input(); });
  EXPECT_THROW(keyboard.read_key(), KeyboardGone);
  hang_up.join();
}

// After a read that took everything there was, the next check answers from
// it; it asks the terminal again the time after, or at once when the program
// has done something else meanwhile (written to the terminal, slept).
TEST(KeyboardQueue, TheCheckAfterAReadThatTookEverythingAnswersFromIt) {
  for (const bool forgotten : {false, true}) {
    SCOPED_TRACE(forgotten ? "something else happened since" : "only the keys were taken");
    Typing typing;
    Keyboard keyboard(typing.input(), 0x7F);
    typing.type("ab");
    EXPECT_EQ(keyboard.read_key().character, 'a');
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key().character, 'b');
    typing.type("c");
    if (forgotten) {
      keyboard.forget_drained();
    } else {
      EXPECT_FALSE(keyboard.key_waiting());
    }
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key().character, 'c');
  }
}

// A read that filled its buffer may have left more behind: the check asks.
TEST(KeyboardQueue, AReadThatFilledItsBufferLeavesTheCheckToTheTerminal) {
  Typing typing;
  Keyboard keyboard(typing.input(), 0x7F);
  const std::string paste(600, '5');
  typing.type(paste);
  std::size_t keys = 0;
  while (keyboard.key_waiting()) {
    EXPECT_EQ(keyboard.read_key().character, '5');
    ++keys;
  }
  EXPECT_EQ(keys, paste.size());
}

// A signal that cuts into the lone Esc's wait (a resize, a continue) does not
// end it: the rest of the sequence that comes a little later, still within
// the wait, makes one key with the head.
void on_signal_for_the_test(int) {}

TEST(KeyboardEscape, ASignalDuringTheWaitDoesNotEndIt) {
  struct sigaction action {};
  struct sigaction found {};
  action.sa_handler = on_signal_for_the_test;  // no SA_RESTART, as the program's handlers
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, &found);
  const struct {
    std::string head;
    std::string tail;
  } splits[] = {{"\x1b[", "D"}, {"\x1bO", "D"}, {"\x1b[1;", "5D"}};
  for (const auto& split : splits) {
    SCOPED_TRACE(::testing::PrintToString(split.head + split.tail));
    Typing typing;
    Keyboard keyboard(typing.input(), 0x7F);
    typing.type(split.head);
    const pthread_t reader = ::pthread_self();
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      ::pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(12));
      typing.type(split.tail);
    });
    const Key key = keyboard.read_key();
    later.join();
    EXPECT_EQ(std::vector<Key>{key}, decoded(split.head + split.tail));
    EXPECT_TRUE(all_waiting(keyboard).empty());
  }
  ::sigaction(SIGUSR1, &found, nullptr);
}

}  // namespace
}  // namespace loncalc::terminal
