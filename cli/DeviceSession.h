// A headless device for the run of one tool command (`vexocalc settings`, `vexocalc
// skin`): started when made, stopped when it goes. The tools are not the calculator:
// they never start its window, so the caller must not have started a device itself.
#pragma once

#include "platform/Device.h"

class DeviceSession {
 public:
  // The config's host is always the headless one; false from Started() when the
  // device could not start (the runtime has said why on standard error).
  explicit DeviceSession(DeviceConfig config);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};
