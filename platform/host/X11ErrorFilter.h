// A guard against one fatal X error. When a program that asked for our clipboard
// dies before it is served, the next event poll meets BadWindow, and Xlib's default
// handler ends the process. The filter drops BadWindow and hands every other error
// to the handler that was installed before it. Nothing happens when X is not in use.
#pragma once

// Call after the video subsystem is up; repeated calls are harmless.
void InstallX11ErrorFilter();
