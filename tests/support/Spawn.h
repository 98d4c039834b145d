// Starting another program from a test, with an argument vector and no shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

struct SpawnStreams {
  const char* input = nullptr;  // standard input from this file; null: /dev/null
  int output = -1;              // standard output to this descriptor; -1: inherited
  bool quiet = false;           // standard error to /dev/null
};

// The program is found on PATH; its pid, or -1 when it could not be started.
inline pid_t SpawnProgram(const std::vector<std::string>& command, SpawnStreams streams = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, streams.input ? streams.input : "/dev/null",
                                   O_RDONLY, 0);
  if (streams.output >= 0) posix_spawn_file_actions_adddup2(&actions, streams.output, 1);
  if (streams.quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : child;
}
