#include "runtime/os/terminal.h"

#include <signal.h>

#include <iostream>

namespace os {

namespace {

volatile sig_atomic_t interrupt_seen = 0;
bool holding = false;
struct sigaction before_holding {};

extern "C" void note_interrupt(int) { interrupt_seen = 1; }

}  // namespace

// Terminals here take UTF-8 as it is.
std::ostream& terminal_output() { return std::cout; }
std::istream& terminal_input() { return std::cin; }

HeldInterrupt::HeldInterrupt() {
  interrupt_seen = 0;
  struct sigaction noting {};
  noting.sa_handler = note_interrupt;
  sigemptyset(&noting.sa_mask);
  noting.sa_flags = SA_RESTART;  // a read or a wait in progress goes on
  holding = sigaction(SIGINT, &noting, &before_holding) == 0;
}

HeldInterrupt::~HeldInterrupt() {
  if (holding) sigaction(SIGINT, &before_holding, nullptr);
  holding = false;
}

bool HeldInterrupt::interrupted() { return holding && interrupt_seen != 0; }

}  // namespace os
