#pragma once

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "platform/ports/sim_machine.h"
#include "platform/servonet/servo_network.h"
#include "services/clock.h"

// A simulated module network on the simulated machine: by default a servo module
// (odd address) and an I/O module (even address) per axis. Servo module 2i+1 drives
// axis i; I/O module 2i+2 is board i, its bits 0 to 7 the board's inputs and bits 8
// upward its outputs 0 upward (an output bit drives the machine only once it has been
// made an output). Faults can be injected for the tests and the demonstration.
class SimulatedNetwork : public ServoNetwork {
 public:
  // Servo modules run one sample every 512 microseconds.
  static constexpr qint64 kSampleUs = 512;

  SimulatedNetwork(Clock& clock, int axes);

  SimMachine& machine() { return machine_; }

  // Fault injection.
  void setModuleTypes(std::vector<quint8> types) { types_ = std::move(types); }
  // The modules found after the next hard reset (a network that answers in full only
  // once reset).
  void setModuleTypesAfterHardReset(std::vector<quint8> types) { afterReset_ = std::move(types); }
  // The next `count` status reads of a module fail (-1: every one).
  void failStatusReads(quint8 address, int count) { failReads_[address] = count; }

  // What the driver did, for tests.
  const QString& portName() const { return portName_; }
  qint32 baud() const { return baud_; }
  int initCount() const { return inits_; }
  int hardResets() const { return hardResets_; }
  bool isOpen() const { return open_; }
  struct Gains {
    qint16 kp = 0, kd = 0, ki = 0, il = 0, outputLimit = 0, currentLimit = 0, errorLimit = 0,
           servoRateDivisor = 0, deadBand = 0;
  };
  Gains gains(int axis) const { return gains_[size_t(axis)]; }
  std::vector<quint8> stopsSent(int axis) const { return stops_[size_t(axis)]; }
  quint32 outputDirections(int board) const { return dirOut_[size_t(board)]; }

  int NmcInit(const QString& portName, qint32 baud) override;
  void NmcHardReset(quint8 address) override;
  quint8 NmcGetModType(quint8 address) override;
  bool NmcReadStatus(quint8 address, quint8 item) override;
  qint32 ServoGetPos(quint8 address) override;
  void ServoSetGain(quint8 address, qint16 kp, qint16 kd, qint16 ki, qint16 il, qint16 outputLimit,
                    qint16 currentLimit, qint16 errorLimit, qint16 servoRateDivisor,
                    qint16 deadBand) override;
  void ServoLoadTraj(quint8 address, quint8 mode, qint32 position, qint32 velocity,
                     qint32 acceleration, quint8 pwm) override;
  void ServoStopMotor(quint8 address, quint8 mode) override;
  void ServoResetPos(quint8 address) override;
  void IoBitDirIn(quint8 address, int bit) override;
  void IoBitDirOut(quint8 address, int bit) override;
  void IoSetOutBit(quint8 address, int bit) override;
  void IoClrOutBit(quint8 address, int bit) override;
  bool IoInBitVal(quint8 address, int bit) override;
  void FixSioError(quint8) override {}
  void NmcShutdown() override { open_ = false; }

 private:
  // The axis or board a module drives; -1 when the address holds no such module.
  int servoAxis(quint8 address) const;
  int ioBoard(quint8 address) const;
  quint8 typeAt(quint8 address) const;
  void sync() { machine_.advanceTo(clock_.elapsedMs()); }
  void setOut(quint8 address, int bit, bool on);

  Clock& clock_;
  SimMachine machine_;
  std::vector<quint8> types_;
  std::optional<std::vector<quint8>> afterReset_;
  std::map<quint8, int> failReads_;
  std::array<qint32, SimMachine::kAxes> posCopy_{};
  std::array<quint32, SimMachine::kAxes> bitsCopy_{};
  std::array<quint32, SimMachine::kAxes> dirOut_{};
  std::array<quint32, SimMachine::kAxes> latch_{};
  std::array<Gains, SimMachine::kAxes> gains_{};
  std::array<std::vector<quint8>, SimMachine::kAxes> stops_{};
  QString portName_;
  qint32 baud_ = 0;
  int inits_ = 0;
  int hardResets_ = 0;
  bool open_ = false;
};
