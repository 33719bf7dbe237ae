/*
 * Lets the operator edit the serial line settings as one comma-separated line of SERIAL.ini.
 * Opening the dialog splits the file's first line into five editable boxes; UPDATE checks the
 * boxes, joins them again, replaces the file and then starts the network. The dialog closes as
 * accepted only when that whole path succeeds, while CANCEL leaves the file alone. Reading and
 * writing must agree on the field positions.
 */
#include "scripts/serial_settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "machine/serial_network.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/text.h"

// The second field is the constant NONE and has no box, which is why Form_Load goes from field 1
// to field 3. The line ends in a comma after the stop bits.
QString Serial_Settings_Line(const QString& port, const QString& baud, const QString& parity,
                             const QString& data, const QString& stop) {
  return port + ",NONE," + baud + ',' + parity + ',' + data + ',' + stop + ',';
}

frmSERIAL::frmSERIAL(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName("frmSERIAL");
  setWindowTitle("SERIAL PARAMETERS");
  QFont f("Arial", 12);
  f.setBold(true);
  setFont(f);

  // Filling an empty combo box selects its first item, so the index is set back to -1; otherwise a
  // missing file would show plausible settings that nobody chose. The boxes are editable, so a
  // value outside the list can be loaded or typed.
  auto combo = [this](const char* name, const QStringList& items) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
  };
  cboCOMPORT = combo("cboCOMPORT", {"1", "2", "3", "4"});
  cboBAUD = combo("cboBAUD", {"300", "1200", "4800", "9600", "19200", "38400"});
  cboPARITY = combo("cboPARITY", {"NONE", "EVEN", "ODD", "MARK", "SPACE"});
  cboDATA = combo("cboDATA", {"4", "5", "6", "7", "8"});
  cboSTOP = combo("cboSTOP", {"1", "1.5", "2"});
  SSCommand1 = new QPushButton("CANCEL", this);
  SSCommand1->setObjectName("SSCommand1");
  sscmdUPDATE = new QPushButton("UPDATE", this);
  sscmdUPDATE->setObjectName("sscmdUPDATE");
  // Pressed on the screen only: the window handed an Enter typed after a value to CANCEL.
  for (QPushButton* b : {SSCommand1, sscmdUPDATE}) b->setAutoDefault(false);

  auto* form = new QFormLayout;
  form->addRow("PORT", cboCOMPORT);
  form->addRow("BAUD", cboBAUD);
  form->addRow("PARITY", cboPARITY);
  form->addRow("DATA", cboDATA);
  form->addRow("STOP", cboSTOP);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SSCommand1);
  buttons->addWidget(sscmdUPDATE);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(SSCommand1, &QPushButton::clicked, this, &QDialog::reject);
  connect(sscmdUPDATE, &QPushButton::clicked, this, [this] {
    if (sscmdUPDATE_Click()) accept();
  });
  // Comes last because it writes into the boxes created above.
  Form_Load();
}

void frmSERIAL::Form_Load() {
  const auto text = readTextFile(st_.files.iniPath("SERIAL.ini"));
  if (!text) return;
  // Splitting at the line feed leaves the carriage return on the line; trimming removes it.
  const QString line = text->section('\n', 0, 0).trimmed();
  const QString comma = QStringLiteral(",");
  cboCOMPORT->setEditText(EXTRACT(line, 1, comma));
  cboBAUD->setEditText(EXTRACT(line, 3, comma));
  cboPARITY->setEditText(EXTRACT(line, 4, comma));
  cboDATA->setEditText(EXTRACT(line, 5, comma));
  cboSTOP->setEditText(EXTRACT(line, 6, comma));
}

bool frmSERIAL::sscmdUPDATE_Click() {
  const QStringList values{cboCOMPORT->currentText().trimmed(), cboBAUD->currentText().trimmed(),
                           cboPARITY->currentText().trimmed(), cboDATA->currentText().trimmed(),
                           cboSTOP->currentText().trimmed()};
  // The first bad value stops the update before the file is touched, and the dialog stays open
  // with the typed values.
  for (const QString& v : values) {
    // A comma would shift every later field of the file.
    if (v.isEmpty() || v.contains(',')) {
      MsgBox(st_.dialogs(), "PLEASE FILL IN EVERY SERIAL PARAMETER.", msgbox::Exclamation,
             windowTitle());
      return false;
    }
  }
  const QString path = st_.files.iniPath("SERIAL.ini");
  const QString line = Serial_Settings_Line(values[0], values[1], values[2], values[3], values[4]);
  // The file must be written before the network starts, since the start reads its settings from
  // it. If writing fails, the network is not restarted.
  if (!writeTextFileAtomic(path, line + "\r\n")) {
    Write_Error_Log(st_, "frmSERIAL: cannot write " + path);
    MsgBox(st_.dialogs(), "SERIAL.ini COULD NOT BE WRITTEN.", msgbox::Critical, windowTitle());
    return false;
  }
  NMC_INIT_COMM_PORT(st_);
  return true;
}
