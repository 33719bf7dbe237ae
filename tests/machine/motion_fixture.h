#pragma once

#include <gtest/gtest.h>

#include "machine/machine_fixture.h"
#include "machine/serial_network.h"
#include "platform/ports/sim_machine.h"

// The simulated machine behind either controller, with an I/O map whose levels are all
// NORMAL unless a test changes them.
struct MotionRig : MachineFixture {
  SimMachine& sim() { return *st.machine.simulation; }
  SimMachine& isaSim() { return boards().machine(); }

  void normalLevels() {
    IoMap& map = st.machine.IO_MAP;
    map.INPUT_COUNT = 8;
    map.OUTPUT_COUNT = 8;
    for (auto& line : map.INPUT_LEVEL) line.fill(1);
    for (auto& line : map.OUTPUT_LEVEL) line.fill(1);
  }
  // A serial machine with its network started.
  void serial(int axes = 1) {
    startSerial(axes);
    NMC_INIT_COMM_PORT(st);
    normalLevels();
  }
  void isa(int axes = 1) {
    startIsa(axes);
    normalLevels();
  }
  void describe(const QString& text) {
    SimMachine& m = st.shell.CONTROLLER_TYPE == 3 ? sim() : isaSim();
    ASSERT_TRUE(m.loadDescription(text).isEmpty());
  }
  qint64 now() const { return t.clock->elapsedMs(); }
};
