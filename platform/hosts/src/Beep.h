// The desktop's beep: a short tone, played by a child process of its own. The sound
// libraries, their threads and buffers never become part of the calculator's
// process, so a beep costs it no memory once it has sounded.
#pragma once

#include <sys/types.h>

class Beeper {
 public:
  Beeper() = default;
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;
  ~Beeper();

  // Starts the tone; false when it did not. A beep while the tone still sounds is
  // heard in it: each refused key of a long paste would otherwise start a player
  // of its own. Once a beep found no sound device, beeps are silent.
  bool Play();
  // Collects a child whose tone has ended (one system call while a child exists).
  void Reap();
  // Cuts a tone still sounding, as closing the window does.
  void Stop();

 private:
  pid_t child_ = -1;
  bool noDevice_ = false;
};
