/*
 * Builds the rigs for motion tests in layers: MotionRig starts either controller with a known I/O
 * map, and SerialRig adds homed axes and a record of the trajectories sent. RecordingNetwork takes
 * ownership of the simulated network and stands in its place in the station. After homedSerial the
 * simulation is therefore reached through net, because network() casts the station's network to
 * the simulated type and would throw on the recorder.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "machine/isa_board.h"
#include "machine/machine_fixture.h"
#include "machine/serial_network.h"
#include "platform/ports/sim_machine.h"

// The simulated machine behind either controller, with an I/O map whose levels are all
// NORMAL unless a test changes them.
struct MotionRig : MachineFixture {
  SimMachine& sim() { return *st.machine.simulation; }
  SimMachine& isaSim() { return boards().machine(); }

  // Level 1 is NORMAL and 0 is INVERT. Tests that need an inverted line change its entry after
  // start-up, since serial and isa both call this last.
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
    // The controller type is set by serial or isa, so one of them must have run first.
    SimMachine& m = st.shell.CONTROLLER_TYPE == 3 ? sim() : isaSim();
    // loadDescription returns an empty text on success. A failed ASSERT leaves just this function:
    // the test is marked as failed but its body goes on.
    ASSERT_TRUE(m.loadDescription(text).isEmpty());
  }
  qint64 now() const { return t.clock->elapsedMs(); }
};

// Passes the network's calls through to the simulated network and records the
// trajectories sent.
class RecordingNetwork : public ServoNetwork {
 public:
  explicit RecordingNetwork(std::unique_ptr<ServoNetwork> inner) : inner_(std::move(inner)) {}
  struct Traj {
    quint8 address;
    qint32 position, velocity, acceleration;
  };
  std::vector<Traj> trajectories;
  ServoNetwork& inner() { return *inner_; }

  int NmcInit(const QString& port, qint32 baud) override { return inner_->NmcInit(port, baud); }
  void NmcHardReset(quint8 a) override { inner_->NmcHardReset(a); }
  quint8 NmcGetModType(quint8 a) override { return inner_->NmcGetModType(a); }
  bool NmcReadStatus(quint8 a, quint8 item) override { return inner_->NmcReadStatus(a, item); }
  qint32 ServoGetPos(quint8 a) override { return inner_->ServoGetPos(a); }
  void ServoSetGain(quint8 a, qint16 kp, qint16 kd, qint16 ki, qint16 il, qint16 ol, qint16 cl,
                    qint16 el, qint16 sr, qint16 db) override {
    inner_->ServoSetGain(a, kp, kd, ki, il, ol, cl, el, sr, db);
  }
  void ServoLoadTraj(quint8 a, quint8 mode, qint32 pos, qint32 vel, qint32 acc,
                     quint8 pwm) override {
    // Recorded before the call is passed on. The mode and pwm arguments are forwarded but not
    // kept.
    trajectories.push_back({a, pos, vel, acc});
    inner_->ServoLoadTraj(a, mode, pos, vel, acc, pwm);
  }
  void ServoStopMotor(quint8 a, quint8 mode) override { inner_->ServoStopMotor(a, mode); }
  void ServoResetPos(quint8 a) override { inner_->ServoResetPos(a); }
  void IoBitDirIn(quint8 a, int bit) override { inner_->IoBitDirIn(a, bit); }
  void IoBitDirOut(quint8 a, int bit) override { inner_->IoBitDirOut(a, bit); }
  void IoSetOutBit(quint8 a, int bit) override { inner_->IoSetOutBit(a, bit); }
  void IoClrOutBit(quint8 a, int bit) override { inner_->IoClrOutBit(a, bit); }
  bool IoInBitVal(quint8 a, int bit) override { return inner_->IoInBitVal(a, bit); }
  void FixSioError(quint8 a) override { inner_->FixSioError(a); }
  void NmcShutdown() override { inner_->NmcShutdown(); }

 private:
  std::unique_ptr<ServoNetwork> inner_;
};

// A serial machine whose axes are homed: a FORWARD axis homes toward positive counts and
// its positions count downward from the home stop.
struct SerialRig : MotionRig {
  // Neither pointer owns anything: the station owns the recorder, which owns the simulated
  // network. Both are null until homedSerial runs and dangle once the station's network is
  // replaced.
  SimulatedNetwork* net = nullptr;
  RecordingNetwork* recorder = nullptr;
  void homedSerial(int axes = 1) {
    serial(axes);
    // Must come before the recorder is installed, while the cast in network() still succeeds.
    net = &network();
    auto rec = std::make_unique<RecordingNetwork>(std::move(st.machine.network));
    recorder = rec.get();
    st.machine.network = std::move(rec);
    Parameters& p = st.shell.params;
    for (int a = 0; a < axes; ++a) {
      p.MOVE_VELOCITY[size_t(a)] = 50;
      // 0.02 inch is 20 counts at the typical 1000 counts per inch.
      p.MAT_TOLERANCE[size_t(a)] = 0.02f;
      // A forward axis has AXIS_DIRECTION 1 and so passes false here, the reverse of what the ISA
      // tests pass. The last argument stands the carriage at the home stop.
      net->machine().setRail(a, 142000, p.AXIS_DIRECTION[size_t(a)] == 0, 0);
    }
    p.SETTLE_LIMIT = 2000;
    p.CALIBRATION_20_40 = 1000;  // calibrated as the encoder counts
    p.CALIBRATION_40_72 = 1000;
    p.JIG_TOOL_LENGTH = 4;
    p.EXTENSION_JIG_LENGTH = 50;
    // The flag is set directly instead of running a homing; it fits because the carriages already
    // stand at their stops.
    st.machine.MACHINE_HOMED = -1;
  }
  // An axis that cannot be read also gives 0, so a result of 0 alone does not prove the position.
  qint32 count(qint16 a = 0) { return Read_ENCODER(st, a).value_or(0); }
  QString motionLog() { return QString::fromLatin1(t.read("MOTION.LOG")); }
};
