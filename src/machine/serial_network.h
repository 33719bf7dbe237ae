#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Station;

// The serial network driver: axis i has its servo module at address 2i+1 and its I/O
// module at 2i+2; the emergency-stop circuit is input bit 0 of module 2 (1 while
// healthy).
inline quint8 SERVO_MODULE_ADDRESS(int axis) {
  return quint8(2 * axis + 1);
}
inline quint8 IO_MODULE_ADDRESS(int axis) {
  return quint8(2 * axis + 2);
}

// The first line of SERIAL.ini: "1,NONE,9600,NONE,8,1,".
struct SerialSettings {
  qint16 port = 1;     // serial port number
  qint32 baud = 9600;  // any rate the settings screen offers, 38400 too
  QString parity;
  QString dataBits;
  QString stopBits;
};
// The copy in the ini folder when there is one, else the program folder's; nothing
// when neither exists or the port number is not a number.
std::optional<SerialSettings> Read_Serial_Settings(Station& st);

// Starts and validates the network; falls back to demonstration mode when it is not
// as expected. Nothing in demonstration mode.
void NMC_INIT_COMM_PORT(Station& st);
// A station started in demonstration mode never opened its network: switched to normal mode
// later, it starts and validates it here (NMC_INIT_COMM_PORT), or every read would fail and be
// taken for a pressed emergency stop. Nothing when the network has been started since the
// hardware was chosen, in demonstration mode, or on another controller.
void Ready_Network(Station& st);
// Bits 0 to 7 of every axis's I/O module become inputs, bits 8 to 11 outputs.
void NMC_INIT_IO(Station& st);
// Stop values 0, 1, 5 in turn: the servo is enabled and holds where it stands.
void NMC_ENABLE_SERVO(Station& st, qint16& axis);
void NMC_AXIS_OFF(Station& st, qint16 axis);
void NMC_AXIS_OFF_HARD(Station& st, qint16 axis);
void NMC_RESET_COUNTER(Station& st, qint16 axis);
// 0 once the emergency stop is (or becomes) released; -1 when the operator cancels
// while it is active.
qint16 NMC_EMERGENCY_STOP(Station& st);
void NMC_OVERCURRENT_RESET(Station& st, qint16 axis);
// Closes the network (exit sequence).
void NMC_SHUTDOWN(Station& st);

// True while the emergency stop is active: a failed status read of module 2 counts as
// active, after the "Error reading I/O on DRIVE" box.
bool Serial_Estop_Active(Station& st);

// A status read of an I/O module failed: the "Error reading I/O on DRIVE" box, shown once
// until that module reads again (Io_Read_Succeeded).
void Io_Read_Failed(Station& st, quint8 address);
void Io_Read_Succeeded(Station& st, quint8 address);

// Encoder counts per inch of 700 or more: the high-resolution class.
bool High_Resolution(Station& st, int axis);
// The gain record (output limit 255, current limit 0, servo-rate divisor 1, dead band
// 0) and the trajectory (mode 151) of every serial move. Values beyond 16 bits are held
// to the 16-bit range.
void Send_Gains(Station& st, int axis, qint64 kp, qint64 kd, qint64 ki, qint64 il,
                qint64 errorLimit);
void Send_Trajectory(Station& st, int axis, qint32 position, qint32 velocity, qint32 acceleration);
