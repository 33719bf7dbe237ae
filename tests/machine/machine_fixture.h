#pragma once

#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "common/test_station.h"
#include "machine/hardware.h"
#include "platform/ports/simulated_isa.h"
#include "platform/servonet/simulated_network.h"
#include "shell/parameter_files.h"

// Passes port traffic through to another port layer and records it.
class RecordingPorts : public PortIo {
 public:
  explicit RecordingPorts(std::unique_ptr<PortIo> inner) : inner_(std::move(inner)) {}
  struct Write {
    quint32 port;
    quint8 value;
    bool operator==(const Write&) const = default;
  };
  std::vector<Write> writes;
  std::vector<quint32> reads;
  quint8 readByte(quint32 port) override {
    reads.push_back(port);
    return inner_->readByte(port);
  }
  void writeByte(quint32 port, quint8 value) override {
    writes.push_back({port, value});
    inner_->writeByte(port, value);
  }
  int readsOf(quint32 port) const { return int(std::count(reads.begin(), reads.end(), port)); }
  PortIo& inner() { return *inner_; }

 private:
  std::unique_ptr<PortIo> inner_;
};

// Typical axis settings: 1000 counts per inch, 10 to 150 inches.
inline void TypicalAxis(Parameters& p, int a, bool forward) {
  p.STEPINCH[a] = 1000;
  p.MINDIM[a] = 10;
  p.MAXDIM[a] = 150;
  p.AXIS_DIRECTION[a] = forward ? 1 : 0;
  p.MOVE_VELOCITY[a] = 5;
  p.MOVE_ACCEL[a] = 200;
  p.HOME_VELOCITY[a] = 0x8000;  // half a count a sample
  p.HOME_STRENGTH[a] = 40;
  p.MOVE_STRENGTH[a] = 2000;
}

// A station with the simulated machine behind the chosen controller.
struct MachineFixture {
  TestStation t;
  Station& st = *t;

  void setAxis(int a, bool forward) { TypicalAxis(st.shell.params, a, forward); }

  // Byte images of the gains and values, as the parameter load makes them.
  void makeImages() { computeIsaImages(st.shell.params); }

  void startIsa(int axes = 1) {
    st.shell.CONTROLLER_TYPE = 0;
    st.shell.machineRecord.Max_Axis = qint16(axes);
    for (int a = 0; a < 4; ++a) setAxis(a, true);
    Start_Hardware(st);
  }
  SimulatedIsaBoards& boards() {
    auto* rec = dynamic_cast<RecordingPorts*>(st.machine.ports.get());
    return dynamic_cast<SimulatedIsaBoards&>(rec ? rec->inner() : *st.machine.ports);
  }
  // Wraps the ports in a recorder from here on.
  RecordingPorts& record() {
    auto rec = std::make_unique<RecordingPorts>(std::move(st.machine.ports));
    RecordingPorts& r = *rec;
    st.machine.ports = std::move(rec);
    return r;
  }

  void startSerial(int axes, std::optional<std::vector<quint8>> types = std::nullopt) {
    st.shell.CONTROLLER_TYPE = 3;
    st.shell.machineRecord.Max_Axis = qint16(axes);
    for (int a = 0; a < 4; ++a) setAxis(a, true);
    t.write("SERIAL.ini", "1,NONE,38400,NONE,8,1,\r\n");
    Start_Hardware(st);
    if (types) network().setModuleTypes(*types);
  }
  SimulatedNetwork& network() { return dynamic_cast<SimulatedNetwork&>(*st.machine.network); }

  void runFor(qint64 ms) { t.clock->advance(ms); }
  // Turns the error log on and reads it back.
  void logErrors() { t.write("DEBUG.txt", ""); }
  QString errorLog() { return QString::fromLatin1(t.read("error.log")); }
};
