#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A machine script as the script editor writes it, with the I/O map of one board (inputs
// ESTOP and SPARE IN 2 to 8, outputs CLAMP, SAW, BLOW OFF and SPARE OUT 4 to 8, axis STOP)
// and the numbered steps.
inline QByteArray MachineScript(const QString& fileName, const QStringList& steps) {
  QString text = "CuePlan file created on: 14-Dec-2026 @ 09:00:00 AM\r\nFilename: " + fileName +
                 "\r\n\r\n--- I/O Settings ---\r\n";
  for (int k = 1; k <= 8; ++k)
    text += QString("BOARD 1, INPUT %1, %2, 1,\r\n")
                .arg(k)
                .arg(k == 1 ? QString("ESTOP") : QString("SPARE IN %1").arg(k));
  const QStringList outputs = {"CLAMP", "SAW", "BLOW OFF"};
  for (int k = 1; k <= 8; ++k)
    text += QString("BOARD 1, OUTPUT %1, %2, 1,\r\n")
                .arg(k)
                .arg(k <= 3 ? outputs[k - 1] : QString("SPARE OUT %1").arg(k));
  text += "BOARD 1, AXIS 1, STOP, 1,\r\n\r\n--- Start CuePlan ---\r\n";
  for (int i = 0; i < steps.size(); ++i)
    text += QString("%1: %2\r\n").arg(i + 1, 3, 10, QChar('0')).arg(steps[i]);
  return text.toLatin1();
}
