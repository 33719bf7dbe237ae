/*
 * Shows the station's options and stores what the operator changes. Values travel in an
 * OptionsForm: Options_Load collects them from the parameters, the server file and OPTIONS.MDB,
 * the screen fills its boxes from it, and read() turns the boxes back into one. DONE checks the
 * form and applies it to the running station and its files; closing the screen by any route writes
 * the database rows. Leaving without DONE therefore updates the rows but not the running
 * parameters. The fabrication style, DO NOT OPTIMIZE and units act on the parameters at once,
 * outside the form.
 */
#include "shell/frm_options.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlRecord>

#include "platform/db/station_db.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/lengths.h"
#include "services/logs.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text.h"
#include "services/window_helpers.h"
#include "shell/builds.h"
#include "shell/kelvane.h"
#include "shell/options_row.h"
#include "shell/parameter_files.h"
#include "shell/schema.h"

namespace {

// The bound columns of boxes 0 to 7, in box order.
const std::array<const char*, 8> kBoxColumns = {
    "DEMO",      "Hidden_Menu",  "OPTIMIZE",    "ENABLE_REPORTING",
    "TRIM_FLAG", "Print_Labels", "Drops_First", "Drop_Tracking"};

bool isSite25(Station& st) {
  return st.shell.machineRecord.Mfg_Number == Build::Site25;
}
// Options_Load and Options_Done share this test, so the server address is saved on the same
// stations that loaded and showed it.
bool serverShown(Station& st) {
  return st.shell.NETWORKED_STATION != 0 || isSite25(st);
}
// Options_Done relies on this giving the same answer at its checks and at its assignments: the
// check is what proves that the deceleration rate holds a value.
bool decelMachine(Station& st) {
  return st.shell.machineRecord.Pusher != 0 || st.shell.machineRecord.DUAL != 0;
}
bool reportDatabaseThere(Station& st) {
  return st.files.exists(QStringLiteral("VRO_REPORT.MDB"));
}
// On is -1, Basic's True. Other code here compares with -1 exactly, so a 1 stored in such a field
// would read as off.
qint16 flag(bool on) {
  return on ? -1 : 0;
}

// The first row of a table, its columns found without regard to case.
struct FirstRow {
  QSqlRecord record;
  bool found = false;
  QVariant value(const char* column) const {
    for (int i = 0; i < record.count(); ++i)
      if (record.fieldName(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
        return record.value(i);
    // A missing column, or a record left empty because no row was found, gives an invalid
    // QVariant; toFloat() then yields 0 instead of failing.
    return {};
  }
};

// Reads the row with the lowest rowid. A database that does not open, a failed query and an empty
// table all come back with found false, and nothing is logged here.
FirstRow firstRow(Station& st, const QString& table) {
  FirstRow row;
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB"))) return row;
  if (auto q = db.select(
          QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(quoteIdentifier(table)));
      q && q->next()) {
    // The record is a copy, so its values stay usable after the query and the local database
    // object are gone.
    row.record = q->record();
    row.found = true;
  }
  return row;
}

QString serverFile(Station& st) {
  return st.files.path(QStringLiteral("ini/network.ini"));
}

// A file DONE could not write: the values hold until the program ends, and the operator must
// know that the next start will not have them.
void notSaved(Station& st, const QString& name) {
  Log_Fault(st, QStringLiteral("VRO OPTIONS: ") + name + QStringLiteral(" cannot be written"));
  MsgBox(st.dialogs(), QStringLiteral("UNABLE TO SAVE ") + name, msgbox::OkOnly | msgbox::Critical);
}

}  // namespace

// Builds the form the screen starts from. It also changes the station: reporting is switched off
// when its database is absent, and a missing DECEL row is asked for before it is read.
OptionsForm Options_Load(Station& st) {
  const Parameters& p = st.shell.params;
  OptionsForm form;
  form.maxDropLength = SingleText(p.MAX_DROP_LENGTH);
  // The parameter is a fraction and the box a percentage: .875 shows as 87.5. Options_Yield makes
  // the reverse conversion.
  form.minYield = SingleText(p.MIN_YIELD * 100);
  form.serverShown = serverShown(st);
  if (form.serverShown) {
    // The address is the first line alone, without its line ending or outer spaces: "SRV1\r\n"
    // gives "SRV1". An unreadable file leaves the box as the form began and is logged.
    if (const auto text = readTextFile(serverFile(st)))
      form.server = text->section('\n', 0, 0).remove('\r').trimmed();
    else
      Log_Fault(st, QStringLiteral("VRO OPTIONS: ini\\network.ini cannot be read"));
  }
  // Runs before the OPTIONS row is read, so that the read sees the table as this check leaves it.
  Check_Options_DB(st);
  const FirstRow row = firstRow(st, QStringLiteral("OPTIONS"));
  form.companyName = NULL_CHECK(row.value("Mfg_Name"));
  form.networkAddress = NULL_CHECK(row.value("Network_Path"));
  for (size_t i = 0; i < kBoxColumns.size(); ++i)
    form.boxes[i] = fromDbYesNo(row.value(kBoxColumns[i]));
  form.reportingShown = reportDatabaseThere(st);
  if (!form.reportingShown) st.shell.params.ENABLE_REPORTING = 0;
  // Boxes 8 and 9 have no entry in kBoxColumns. They come from the parameters and go back there
  // through DONE, never through the OPTIONS row.
  form.boxes[8] = p.ABSOLUTE_FAB != 0;
  form.boxes[9] = p.INVENTORY_CONTROL != 0;
  if (decelMachine(st)) {
    // The row the serial moves' approach takes its values from; made when missing.
    Create_DECEL_TABLE(st);
    const FirstRow decel = firstRow(st, QStringLiteral("DECEL"));
    form.decelShown = decel.found;
    form.useDecel = fromDbYesNo(decel.value("Use_Decel"));
    form.useDecelDist = SingleText(decel.value("Use_DECEL_DIST").toFloat());
    form.decelDist = SingleText(decel.value("Decel_Dist").toFloat());
    form.decelRate = SingleText(decel.value("Decel_RAte").toFloat());
  }
  return form;
}

// Nothing comes back when Typed_Number finds no number. Options_Done refuses such a text and
// Options_Write_Rows skips its column, so neither takes a default for it.
std::optional<float> Options_Number(const QString& typed) {
  const auto value = Typed_Number(typed);
  if (!value) return std::nullopt;
  return float(*value);
}

// Turns the typed percentage into the stored fraction, rounded to three decimals by way of text:
// 87.56 becomes .8756, then .876. A percentage small enough to round to zero, such as 0.04, gives
// nothing, like a text that is no number.
std::optional<float> Options_Yield(const QString& percent) {
  const auto typed = Options_Number(percent);
  if (!typed) return std::nullopt;
  const QString text = Format(double(*typed) / 100, QStringLiteral(".###"));
  const auto value = StrictSingle(text);
  if (!value || *value == 0) return std::nullopt;
  return value;
}

// Returns empty text when the form was applied, otherwise the message to show, with the station
// untouched. A file that cannot be written does not count as a refusal: the operator is told and
// the rest continues. The form is changed too where a build forces boxes on, so the caller must
// use it afterwards.
QString Options_Done(Station& st, OptionsForm& form) {
  // Every box that must hold a number is read before anything changes: a text read as its
  // leading digits (36,25 as 36, 87,5 % as 87 %) or as nothing was stored as if typed, and a
  // number too large for the value was written as 0.
  if (!Options_Number(form.maxDropLength))
    return notANumberMessage(QStringLiteral("MAXIMUM DROP LENGTH"), form.maxDropLength.trimmed());
  // An empty box passes this check on purpose and is left to the yield test below, whose message
  // fits it better than one quoting an empty text.
  if (!form.minYield.trimmed().isEmpty() && !Options_Number(form.minYield))
    return notANumberMessage(QStringLiteral("MINIMUM ACCEPTABLE YIELD"), form.minYield.trimmed());
  const auto yield = Options_Yield(form.minYield);
  if (!yield) return QStringLiteral("THE MINIMUM ACCEPTABLE YIELD MUST BE ABOVE 0 %.");
  // Read on every machine but tested only where the deceleration boxes apply, so a leftover text
  // in the hidden group cannot block DONE elsewhere.
  const auto decelRate = Options_Number(form.decelRate);
  if (decelMachine(st)) {
    if (!Options_Number(form.useDecelDist))
      return notANumberMessage(QStringLiteral("MINIMUM DISTANCE TO DECELERATE"),
                               form.useDecelDist.trimmed());
    if (!Options_Number(form.decelDist))
      return notANumberMessage(QStringLiteral("DECELERATION MOVE DISTANCE"),
                               form.decelDist.trimmed());
    if (!decelRate)
      return notANumberMessage(QStringLiteral("DECELERATION RATE"), form.decelRate.trimmed());
  }
  Parameters& p = st.shell.params;
  p.MFG_NAME[0] = Remove_BYTE(form.companyName, QStringLiteral(","));
  p.NETWORK_PATH = form.networkAddress;
  // Two conventions meet in these assignments: DEMO, TRIM_FLAG and PRINT_LABELS hold 1 for on,
  // while the fields set through flag() hold -1.
  st.shell.DEMO = form.boxes[0] ? 1 : 0;
  st.shell.options.HIDDEN_MENU = flag(form.boxes[1]);
  p.OPTIMIZE = flag(form.boxes[2]);
  p.ENABLE_REPORTING = flag(form.boxes[3]);
  p.TRIM_FLAG = form.boxes[4] ? 1 : 0;
  p.PRINT_LABELS = form.boxes[5] ? 1 : 0;
  st.shell.options.DROPS_FIRST = flag(form.boxes[6]);
  p.DROP_TRACKING = flag(form.boxes[7]);
  if (!reportDatabaseThere(st)) p.ENABLE_REPORTING = 0;
  // The length is rounded to one decimal through its text form: 36.27 becomes "36.3" and then the
  // number 36.3.
  p.MAX_DROP_LENGTH = float(Val(Format(Typed_Length(form.maxDropLength), QStringLiteral("##.0"))));
  p.MIN_YIELD = *yield;
  p.ABSOLUTE_FAB = flag(form.boxes[8]);
  p.INVENTORY_CONTROL = flag(form.boxes[9]);
  if (serverShown(st)) {
    // The folder may not exist yet, and the write needs it in place.
    QDir().mkpath(QFileInfo(serverFile(st)).absolutePath());
    if (!writeTextFileAtomic(serverFile(st), form.server + QStringLiteral("\r\n")))
      notSaved(st, QStringLiteral("network.ini"));
    if (isSite25(st)) {
      // This must follow the assignments from the boxes, because it overrides them. The same five
      // boxes are ticked in the form so that the screen, and the row written from it at closing,
      // agree with the parameters.
      p.OPTIMIZE = p.DROP_TRACKING = p.ENABLE_REPORTING = p.INVENTORY_CONTROL = -1;
      st.shell.options.DROPS_FIRST = -1;
      for (const int box : {2, 7, 3, 9, 6}) form.boxes[size_t(box)] = true;
    }
  }
  if (decelMachine(st)) {
    MotionState& m = st.machine.motion;
    m.USE_Decel = flag(form.useDecel);
    m.Use_DECEL_DIST = float(Typed_Length(form.useDecelDist));
    m.Decel_Dist = float(Typed_Length(form.decelDist));
    // The distances go through Typed_Length, but the rate is stored as typed: 50 stays 50, unlike
    // the yield, which is divided by 100. The optional was checked above under the same machine
    // test.
    m.DECEL_RATE = *decelRate;
  }
  // Comes after all the assignments, so the file is written from the new values rather than the
  // old ones.
  if (!WriteKelvane(st)) notSaved(st, QStringLiteral("kelvane.fle"));
  Update_defaults(st);
  return {};
}

// Stores the form in the OPTIONS and DECEL rows. It runs at closing even for texts DONE would
// refuse, so it cannot count on checked numbers. Failures are logged without a message to the
// operator.
void Options_Write_Rows(Station& st, const OptionsForm& form) {
  Database db;
  if (!openStationDatabase(db, st, QStringLiteral("OPTIONS.MDB"))) {
    Log_Fault(st, QStringLiteral("VRO OPTIONS: ") + db.lastError().description);
    return;
  }
  QList<std::pair<QString, QVariant>> values{
      {QStringLiteral("Mfg_Name"), Remove_BYTE(form.companyName, QStringLiteral(","))},
      {QStringLiteral("Network_Path"), form.networkAddress}};
  for (size_t i = 0; i < kBoxColumns.size(); ++i)
    values.append({QLatin1String(kBoxColumns[i]), toDbYesNo(form.boxes[i])});
  if (!Write_Options_Columns(db, values))
    Log_Fault(st, QStringLiteral("VRO OPTIONS: the OPTIONS row cannot be written"));
  if (!form.decelShown) return;
  // Picks the same row firstRow read, the one with the lowest rowid. If the table has lost its
  // rows since loading, the result is null and the update is skipped and logged.
  const QVariant decel =
      db.scalar(QStringLiteral("SELECT rowid FROM DECEL ORDER BY rowid LIMIT 1"));
  // A box left holding no number keeps the value its column holds, not 0.
  QStringList sets{QStringLiteral("Use_Decel = ?")};
  QVariantList bound{toDbYesNo(form.useDecel)};
  // Adds a column and its value together, which keeps the question marks and bound values in step.
  // With "abc" as the minimum distance, the statement sets Use_Decel, Decel_Dist and Decel_RAte
  // and binds four values, the rowid last.
  const auto take = [&](const char* column, const QString& typed, float value) {
    if (!Options_Number(typed)) return;
    sets << QLatin1String(column) + QStringLiteral(" = ?");
    bound << value;
  };
  take("Use_DECEL_DIST", form.useDecelDist, float(Typed_Length(form.useDecelDist)));
  take("Decel_Dist", form.decelDist, float(Typed_Length(form.decelDist)));
  take("Decel_RAte", form.decelRate, Options_Number(form.decelRate).value_or(0));
  bound << decel;
  if (decel.isNull() ||
      !db.exec(QStringLiteral("UPDATE DECEL SET ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE rowid = ?"),
               bound))
    Log_Fault(st, QStringLiteral("VRO OPTIONS: the DECEL row cannot be written"));
}

void Options_Set_Fish_Mouth(Station& st, bool fishMouth) {
  st.shell.params.FISH_MOUTH = flag(fishMouth);
}

// Any value other than -1 turns into -1, so the first press on a stray 1 switches the option on.
void Options_Toggle_Dont_Optimize(Station& st) {
  qint16& value = st.shell.params.DONT_OPTIMIZE;
  value = value == -1 ? 0 : -1;
}

// Flips between inches and millimetres and returns the new caption for the button. The flag and
// its factor, 25.4 millimetres to the inch, must change together and before Update_defaults runs.
QString Options_Toggle_Units(Station& st) {
  Parameters& p = st.shell.params;
  const bool metric = p.METRIC == 0;
  p.METRIC = metric ? -1 : 0;
  p.UNIT_FACTOR = metric ? 25.4f : 1.0f;
  Update_defaults(st);
  return metric ? QStringLiteral("METRIC") : QStringLiteral("ENGLISH");
}

// --- the screen ------------------------------------------------------------------------

namespace {

QLineEdit* box(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

frmOPTIONS::frmOPTIONS(Station& st, QWidget* parent) : QDialog(parent), st_(st) {
  setObjectName(QStringLiteral("frmOPTIONS"));
  // The screen deletes itself once closed, so a pointer to it must not be kept past that point.
  setAttribute(Qt::WA_DeleteOnClose);
  QFont font(QStringLiteral("Arial"), 11);
  font.setBold(true);
  setFont(font);
  const bool named = serverShown(st);
  setWindowTitle(named ? QStringLiteral("VRO OPTIONS - ") + st.shell.STATION_NAME
                       : QStringLiteral("VRO OPTIONS"));

  auto* fields = new QFormLayout;
  Text1 = box(this, QStringLiteral("Text1"));
  Text2 = box(this, QStringLiteral("Text2"));
  txtSERVER = box(this, QStringLiteral("txtSERVER"));
  lblSERVER = new QLabel(QStringLiteral("SERVER Address"), this);
  lblSERVER->setObjectName(QStringLiteral("lblSERVER"));
  fields->addRow(QStringLiteral("Company Name"), Text1);
  fields->addRow(QStringLiteral("Network Address"), Text2);
  fields->addRow(lblSERVER, txtSERVER);

  // A caption's position is its box number, so this order must match kBoxColumns for 0 to 7 and
  // the uses of 8 and 9 in Options_Load and Options_Done.
  const std::array<const char*, 10> captions = {"DEMO Mode",
                                                "ENABLE HIGH SECURITY",
                                                "SHOW PATTERNS",
                                                "Enable Reporting",
                                                "Trim Flag",
                                                "Print Labels",
                                                "Cut Drops First",
                                                "Enable Drop Tracking",
                                                "Absolute Fabrication Values",
                                                "INVENTORY CONTROL"};
  auto* boxes = new QGridLayout;
  for (int i = 0; i < 10; ++i) {
    chkOPTIONS[size_t(i)] = new QCheckBox(QLatin1String(captions[size_t(i)]), this);
    chkOPTIONS[size_t(i)]->setObjectName(QStringLiteral("chkOPTIONS(%1)").arg(i));
    // Five boxes to a column: box 7 lands in row 2 of the second column.
    boxes->addWidget(chkOPTIONS[size_t(i)], i % 5, i / 5);
  }
  // clicked comes from the operator and not from setChecked, so filling the boxes does not run
  // this; the constructor sets the starting state of box 6 itself.
  connect(chkOPTIONS[7], &QCheckBox::clicked, this,
          [this] { chkOPTIONS[6]->setEnabled(chkOPTIONS[7]->isChecked()); });

  fraCANIBALIZE = new QGroupBox(QStringLiteral("CANIBALIZE OPTIONS"), this);
  fraCANIBALIZE->setObjectName(QStringLiteral("fraCANIBALIZE"));
  auto* canibalize = new QFormLayout(fraCANIBALIZE);
  Text3 = box(fraCANIBALIZE, QStringLiteral("Text3"));
  Text4 = box(fraCANIBALIZE, QStringLiteral("Text4"));
  auto* yield = new QHBoxLayout;
  yield->addWidget(Text4);
  yield->addWidget(new QLabel(QStringLiteral("%"), fraCANIBALIZE));
  canibalize->addRow(QStringLiteral(" MAXIMIM DROP LENGTH "), Text3);
  canibalize->addRow(QStringLiteral(" MINIMUM ACCEPTABLE YIELD"), yield);

  fraFABRICATION = new QGroupBox(QStringLiteral(" FABRICATION STYLE "), this);
  fraFABRICATION->setObjectName(QStringLiteral("fraFABRICATION"));
  auto* fabrication = new QHBoxLayout(fraFABRICATION);
  optNotch = new QRadioButton(QStringLiteral("NOTCH"), fraFABRICATION);
  optNotch->setObjectName(QStringLiteral("optNotch"));
  optFish = new QRadioButton(QStringLiteral("FISH MOUTH"), fraFABRICATION);
  optFish->setObjectName(QStringLiteral("optFish"));
  fabrication->addWidget(optNotch);
  fabrication->addWidget(optFish);
  // The choice reaches the parameters at the click. Closing without DONE does not take it back.
  for (QRadioButton* b : {optNotch, optFish})
    connect(b, &QRadioButton::clicked, this,
            [this] { Options_Set_Fish_Mouth(st_, optFish->isChecked()); });

  DONT_OPTIMIZE = new QPushButton(QStringLiteral("DO NOT OPTIMIZE"), this);
  DONT_OPTIMIZE->setObjectName(QStringLiteral("DONT_OPTIMIZE"));
  DONT_OPTIMIZE->setStyleSheet(QStringLiteral("background-color: yellow;"));
  chkDONT_OPTIMIZE = new QCheckBox(this);
  chkDONT_OPTIMIZE->setObjectName(QStringLiteral("chkDONT_OPTIMIZE"));
  // Disabled because it is just an indicator; the button beside it makes the change.
  chkDONT_OPTIMIZE->setEnabled(false);
  connect(DONT_OPTIMIZE, &QPushButton::clicked, this, [this] {
    Options_Toggle_Dont_Optimize(st_);
    chkDONT_OPTIMIZE->setChecked(st_.shell.params.DONT_OPTIMIZE == -1);
  });
  auto* dontOptimize = new QHBoxLayout;
  dontOptimize->addWidget(DONT_OPTIMIZE);
  dontOptimize->addWidget(chkDONT_OPTIMIZE);

  fraUNITS = new QGroupBox(QStringLiteral("UNITS"), this);
  fraUNITS->setObjectName(QStringLiteral("fraUNITS"));
  cmdUNITS = new QPushButton(QStringLiteral("ENGLISH"), fraUNITS);
  cmdUNITS->setObjectName(QStringLiteral("cmdUNITS"));
  (new QHBoxLayout(fraUNITS))->addWidget(cmdUNITS);
  connect(cmdUNITS, &QPushButton::clicked, this,
          [this] { cmdUNITS->setText(Options_Toggle_Units(st_)); });
  fraUNITS->hide();  // nothing shows it

  fraDECEL = new QGroupBox(QStringLiteral("PUSHER DECELRATION OPTIONS"), this);
  fraDECEL->setObjectName(QStringLiteral("fraDECEL"));
  auto* decel = new QFormLayout(fraDECEL);
  chkDECEL = new QCheckBox(QStringLiteral("Use Advanced Deceleration"), fraDECEL);
  chkDECEL->setObjectName(QStringLiteral("chkDECEL"));
  txtUSE_DECEL_DIST = box(fraDECEL, QStringLiteral("txtUSE_DECEL_DIST"));
  txtDecel_Dist = box(fraDECEL, QStringLiteral("txtDecel_Dist"));
  txtDecel_RATE = box(fraDECEL, QStringLiteral("txtDecel_RATE"));
  auto* rate = new QHBoxLayout;
  rate->addWidget(txtDecel_RATE);
  rate->addWidget(new QLabel(QStringLiteral("%"), fraDECEL));
  decel->addRow(chkDECEL);
  decel->addRow(QStringLiteral(" Minimum Dist. to Perform Decelerate"), txtUSE_DECEL_DIST);
  decel->addRow(QStringLiteral(" Deceleration Move Distance"), txtDecel_Dist);
  decel->addRow(QStringLiteral(" Deceleration Rate"), rate);

  sscmdDONE = Touch_Button(this, QStringLiteral("sscmdDONE"), QStringLiteral("DONE"));
  connect(sscmdDONE, &QPushButton::clicked, this, &frmOPTIONS::sscmdDONE_Click);
  // The buttons are pressed on the screen only: a window of this kind hands an Enter typed
  // into a box to its first button, DO NOT OPTIMIZE.
  for (QPushButton* b : {DONT_OPTIMIZE, cmdUNITS}) b->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(boxes);
  layout->addWidget(fraCANIBALIZE);
  // The fabrication style and DO NOT OPTIMIZE share a row: with the server address and the
  // deceleration rows shown, one row each made the screen taller than a 768-line display.
  auto* fabricationRow = new QHBoxLayout;
  fabricationRow->addWidget(fraFABRICATION, 1);
  fabricationRow->addLayout(dontOptimize);
  layout->addLayout(fabricationRow);
  layout->addWidget(fraUNITS);
  layout->addWidget(fraDECEL);
  layout->addWidget(sscmdDONE);

  // The load.
  fraDECEL->setVisible(decelMachine(st));
  // Kept for read(), which needs the fields of the form that no widget holds.
  shown_ = Options_Load(st);
  fill(shown_);
  lblSERVER->setVisible(shown_.serverShown);
  txtSERVER->setVisible(shown_.serverShown);
  // A hidden box still carries the value from the row, and read() returns it, so closing does not
  // clear the column.
  chkOPTIONS[3]->setVisible(shown_.reportingShown);
  chkOPTIONS[6]->setEnabled(shown_.boxes[7]);
  chkDONT_OPTIMIZE->setChecked(st.shell.params.DONT_OPTIMIZE == -1);
  (st.shell.params.FISH_MOUTH == -1 ? optFish : optNotch)->setChecked(true);
  if (st.shell.params.METRIC != 0) cmdUNITS->setText(QStringLiteral("METRIC"));
}

void frmOPTIONS::fill(const OptionsForm& form) {
  Text1->setText(form.companyName);
  Text2->setText(form.networkAddress);
  txtSERVER->setText(form.server);
  for (size_t i = 0; i < chkOPTIONS.size(); ++i) chkOPTIONS[i]->setChecked(form.boxes[i]);
  Text3->setText(form.maxDropLength);
  Text4->setText(form.minYield);
  chkDECEL->setChecked(form.useDecel);
  txtUSE_DECEL_DIST->setText(form.useDecelDist);
  txtDecel_Dist->setText(form.decelDist);
  txtDecel_RATE->setText(form.decelRate);
}

OptionsForm frmOPTIONS::read() const {
  // Starting from the loaded form preserves fields without a widget, such as decelShown, which
  // decides whether Options_Write_Rows touches the DECEL row.
  OptionsForm form = shown_;
  form.companyName = Text1->text();
  form.networkAddress = Text2->text();
  form.server = txtSERVER->text();
  for (size_t i = 0; i < chkOPTIONS.size(); ++i) form.boxes[i] = chkOPTIONS[i]->isChecked();
  form.maxDropLength = Text3->text();
  form.minYield = Text4->text();
  form.useDecel = chkDECEL->isChecked();
  form.useDecelDist = txtUSE_DECEL_DIST->text();
  form.decelDist = txtDecel_Dist->text();
  form.decelRate = txtDecel_RATE->text();
  return form;
}

void frmOPTIONS::sscmdDONE_Click() {
  OptionsForm form = read();
  // On a refusal the screen stays open with the typed texts in place, ready to be corrected.
  if (const QString refused = Options_Done(st_, form); !refused.isEmpty()) {
    Log_Fault(st_, QStringLiteral("VRO OPTIONS: ") + refused);
    MsgBox(st_.dialogs(), refused, msgbox::Exclamation, windowTitle());
    return;
  }
  // The boxes must be refilled before close(), because closing reads them again for the rows;
  // otherwise ticks forced by Options_Done would be missing there.
  fill(form);
  close();
}

void frmOPTIONS::reject() {
  // Esc leaves as the close box does, the boxes written into their rows; the dialog's own
  // reject only hid the screen and the edits were gone.
  writeRows();
  QDialog::reject();
}

void frmOPTIONS::closeEvent(QCloseEvent* event) {
  writeRows();
  QDialog::closeEvent(event);
}

void frmOPTIONS::writeRows() {
  // QDialog::closeEvent calls the virtual reject() on a visible dialog, so one closing can arrive
  // here twice. The flag is set before the write and lets the first call alone do it.
  if (rowsWritten_) return;
  rowsWritten_ = true;
  Options_Write_Rows(st_, read());
}

// Centres the window 33 pixels low, then lifts it so its bottom stays on the display; the top edge
// wins if it is too tall. On 1024 by 768 at the origin, a 600 by 720 window would start at 383 -
// 360 + 33 = 56 but is held to 768 - 720 = 48. One 800 high starts at 0.
QPoint Options_Position(const QRect& display, const QSize& window) {
  const int x = display.center().x() - window.width() / 2;
  const int below = display.center().y() - window.height() / 2 + 33;
  const int y = qMax(display.top(), qMin(below, display.bottom() + 1 - window.height()));
  return {x, y};
}

void frmOPTIONS::showEvent(QShowEvent* event) {
  // The base class places the dialog by its own rule here, so the move has to come afterwards to
  // hold.
  QDialog::showEvent(event);
  if (const QScreen* display = screen())
    move(Options_Position(display->availableGeometry(), size()));
  Paint_Gradient(this, QStringLiteral("V"));
}

frmOPTIONS* Open_Options(Station& st, QWidget* opener) {
  // One screen at a time: opened again from the menu while it is open, it comes to the front.
  // A second screen loaded the rows as they were, and whichever closed last wrote its boxes
  // over what the other had stored.
  if (QWidget* open = Raise_Station_Screen(st, frmOPTIONS::staticMetaObject))
    return static_cast<frmOPTIONS*>(open);
  auto* screen = new frmOPTIONS(st, opener);
  // Marked before it is shown, so that a later call can look for it through Raise_Station_Screen.
  Mark_Station_Screen(*screen, st);
  screen->setWindowFlag(Qt::Window);
  screen->show();
  return screen;
}
