#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "machine/motion_fixture.h"
#include "scripts/scripts_state.h"

// One rail on the simulated serial network, homed, with a small I/O map: board 0 has
// the inputs SAW DOWN (2) and CLAMPED (3), which follow the outputs SAW (1) and CLAMP (0),
// and the axis STOP. Scripts are written into the CUEPLAN folder.
struct ScriptRig : SerialRig {
  void setUpRig() {
    homedSerial(1);
    IoMap& map = st.machine.IO_MAP;
    map.INPUT_NAME[2][0] = "SAW DOWN";
    map.INPUT_NAME[3][0] = "CLAMPED";
    map.OUTPUT_NAME[0][0] = "CLAMP";
    map.OUTPUT_NAME[1][0] = "SAW";
    st.machine.AXIS_NAME[0] = "STOP";
    describe(
        "input 0.2 SAWDOWN\ninput 0.3 CLAMPED\noutput 0.0 CLAMP\noutput 0.1 SAW\n"
        "follow SAWDOWN SAW 200\nfollow CLAMPED CLAMP 100\n");
  }

  // A script file: header, marker, then the commands numbered from 001.
  void script(const QString& name, const QStringList& commands,
              const QString& folder = "CUEPLAN/") {
    QByteArray text =
        "CuePlan file created on: 07-Mar-2003 @ 02:15:07 PM\r\nFilename: " + name.toLatin1() +
        "\r\n\r\n--- I/O Settings ---\r\n\r\n--- Start CuePlan ---\r\n";
    int n = 0;
    for (const QString& c : commands) {
      ++n;
      if (!c.isEmpty()) text += QString("%1: %2").arg(n, 3, 10, QChar('0')).arg(c).toLatin1();
      text += "\r\n";
    }
    t.write(folder + name, text);
  }

  bool output(int k) { return sim().output(0, k); }
  // The position of axis 0 in inches.
  double position() { return 10 + std::abs(count()) / 1000.0; }
};
