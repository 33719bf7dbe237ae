#pragma once

#include <QString>
#include <QtGlobal>

// The serial network of servo modules and I/O modules. Modules are numbered from 1 in
// network order; every operation takes the module address. Only the results of
// `NmcInit` (the module count) and `NmcReadStatus` (0 = the read failed) mean anything
// to the callers; `ServoGetPos` and `IoInBitVal` answer from the last status read.
class ServoNetwork {
 public:
  virtual ~ServoNetwork() = default;

  // Opens the line ("COM1:" and the baud rate) and numbers the modules; the count found.
  virtual int NmcInit(const QString& portName, qint32 baud) = 0;
  virtual void NmcHardReset(quint8 address) = 0;
  virtual quint8 NmcGetModType(quint8 address) = 0;
  // Refreshes the copy of the module's status (a servo module's position, an I/O
  // module's bits); false when the read failed.
  virtual bool NmcReadStatus(quint8 address, quint8 item) = 0;
  virtual qint32 ServoGetPos(quint8 address) = 0;
  virtual void ServoSetGain(quint8 address, qint16 kp, qint16 kd, qint16 ki, qint16 il,
                            qint16 outputLimit, qint16 currentLimit, qint16 errorLimit,
                            qint16 servoRateDivisor, qint16 deadBand) = 0;
  // Mode 151 starts at once with the servo on, absolute position, velocity and
  // acceleration loaded. Velocity is counts x 65536 per servo tick, acceleration
  // counts x 65536 per tick squared.
  virtual void ServoLoadTraj(quint8 address, quint8 mode, qint32 position, qint32 velocity,
                             qint32 acceleration, quint8 pwm) = 0;
  // Stop values: bit 0 amplifier on, bit 1 motor off (free), bit 2 stop abruptly and hold.
  virtual void ServoStopMotor(quint8 address, quint8 mode) = 0;
  virtual void ServoResetPos(quint8 address) = 0;
  virtual void IoBitDirIn(quint8 address, int bit) = 0;
  virtual void IoBitDirOut(quint8 address, int bit) = 0;
  virtual void IoSetOutBit(quint8 address, int bit) = 0;
  virtual void IoClrOutBit(quint8 address, int bit) = 0;
  virtual bool IoInBitVal(quint8 address, int bit) = 0;
  virtual void FixSioError(quint8 address) = 0;
  virtual void NmcShutdown() = 0;
};

// Module types as the network reports them.
namespace module {
inline constexpr quint8 Servo = 0, Io = 2, None = 0xFF;
inline constexpr quint8 TrajectoryMode = 151;
inline constexpr quint8 StopAmpOn = 0x01, StopMotorOff = 0x02, StopAbrupt = 0x04;
}  // namespace module

// No network: no modules are found and nothing answers.
class NullServoNetwork : public ServoNetwork {
 public:
  int NmcInit(const QString&, qint32) override { return 0; }
  void NmcHardReset(quint8) override {}
  quint8 NmcGetModType(quint8) override { return module::None; }
  bool NmcReadStatus(quint8, quint8) override { return false; }
  qint32 ServoGetPos(quint8) override { return 0; }
  void ServoSetGain(quint8, qint16, qint16, qint16, qint16, qint16, qint16, qint16, qint16,
                    qint16) override {}
  void ServoLoadTraj(quint8, quint8, qint32, qint32, qint32, quint8) override {}
  void ServoStopMotor(quint8, quint8) override {}
  void ServoResetPos(quint8) override {}
  void IoBitDirIn(quint8, int) override {}
  void IoBitDirOut(quint8, int) override {}
  void IoSetOutBit(quint8, int) override {}
  void IoClrOutBit(quint8, int) override {}
  bool IoInBitVal(quint8, int) override { return false; }
  void FixSioError(quint8) override {}
  void NmcShutdown() override {}
};
