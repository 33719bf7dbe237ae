#include "shell/frm_settings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "services/basic.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/lengths.h"
#include "services/screens.h"
#include "services/station.h"
#include "services/text.h"
#include "services/window_helpers.h"
#include "shell/builds.h"
#include "shell/parameter_files.h"

namespace {

constexpr qint16 kBuild90 = 90;

int clampAxis(int axis) {
  return qBound(0, axis, 3);
}

float round2(double value) {
  return float(std::round(value * 100) / 100);
}

// The calibration 0-20 that UPDATE and CHANGE AXIS store: the typed value within the
// limits the screen holds to (none on build 90); nothing for 0 or no number, which would
// make every position of the axis infinite.
std::optional<float> stepinchToStore(Station& st, const QString& text) {
  const double value = Typed_Number(text).value_or(0);
  if (value == 0) return std::nullopt;
  if (st.shell.machineRecord.Mfg_Number == kBuild90) return float(value);
  return float(qBound(100.0, value, 7000.0));
}

// The boxes an engineer types into: read by their leading digits, a minimum position of 12,5
// was stored as 12 and one of ABC as 0, and every position of the axis was off by the
// difference.
QString typedRefusal(const SettingsTexts& t) {
  if (!Typed_Number(t.Text2))
    return notANumberMessage(QStringLiteral("MINIMUM POSITION"), t.Text2.trimmed());
  if (!Typed_Number(t.Text1))
    return notANumberMessage(QStringLiteral("CALIBRATION 0-20"), t.Text1.trimmed());
  return {};
}

// The machine dimensions are those NOTCHER.ini keeps: a machine of any fabrication kind
// has the notcher's photo-eye and saw distances there, a saw machine its jig tool, back-up
// and saw distances. Shown and stored as the other kind, a save would lose them.
bool notcherDimensions(const Station& st) {
  return st.shell.machineRecord.Fabricate != 0;
}

// The three dimensions into the axis (and what follows from them).
void storeDimensions(Station& st, int axis, const SettingsTexts& t) {
  Parameters& p = st.shell.params;
  const double factor = p.UNIT_FACTOR;
  const float l1 = float(Val(t.Label1) / factor), l2 = float(Val(t.Label2) / factor),
              l3 = float(Val(t.Label3) / factor);
  if (notcherDimensions(st)) {
    // NOTCHER.ini holds one photo eye to notch 1 for every axis.
    p.EYE_TO_NOTCH.fill(l1);
    p.EYE_TO_NOTCH_1 = l1;
    p.EYE_TO_SAW[axis] = l2;
  } else {
    p.JIG_TOOL_BY_AXIS[axis] = l1;
    p.BACKUP_BY_AXIS[axis] = l2;
    p.JIG_TOOL_LENGTH = p.JIG_TOOL_BY_AXIS[axis];
    p.BACKUP_DISTANCE[axis] = p.BACKUP_BY_AXIS[axis];
  }
  p.SAW_TO_SAW[axis] = l3;
  p.MIN_CUT_LENGTH[axis] = p.SAW_TO_SAW[axis];
  // The parameter files take axis 0's photo eye to saw and saw to saw from the two machine
  // values: they follow what is stored for axis 0 (CHANGE AXIS too), and no other axis'
  // values reach them.
  if (axis == 0) {
    if (notcherDimensions(st)) p.EYE_TO_SAW_2 = p.EYE_TO_SAW[0];
    p.SAW1_TO_SAW2 = p.SAW_TO_SAW[0];
  }
}

}  // namespace

SettingsTexts Settings_Load_Texts(Station& st, int axis) {
  axis = clampAxis(axis);
  const Parameters& p = st.shell.params;
  const double factor = p.UNIT_FACTOR;
  SettingsTexts t;
  // Each machine shows the dimensions of the axis that UPDATE stores these labels into, so
  // an UPDATE without an entry there changes none of them. Axis 0's photo-eye and saw
  // distances are the machine values (the calibration screen sets those).
  const bool notcher = notcherDimensions(st);
  const bool machineValues = notcher && axis == 0;
  t.Label1 = Format((notcher ? p.EYE_TO_NOTCH_1 : p.JIG_TOOL_BY_AXIS[axis]) * factor,
                    QStringLiteral("###.0##"));
  t.Label2 = Format((machineValues ? p.EYE_TO_SAW_2
                     : notcher     ? p.EYE_TO_SAW[axis]
                                   : p.BACKUP_BY_AXIS[axis]) *
                        factor,
                    QStringLiteral("##.0##"));
  t.Label3 = Format((machineValues ? p.SAW1_TO_SAW2 : p.SAW_TO_SAW[axis]) * factor,
                    QStringLiteral("##.0##"));
  t.Text2 =
      Format(p.METRIC != 0 ? p.MINDIM[axis] * factor : p.MINDIM[axis], QStringLiteral("##.0##"));
  t.Text3 = Settings_Maximum_Text(st, axis);
  t.Text1 = Format(p.STEPINCH[axis], QStringLiteral("#####.0##"));
  t.Text4 = Format(p.CALIBRATION_20_40, QStringLiteral("#####.0##"));
  t.Text5 = Format(p.CALIBRATION_40_72, QStringLiteral("#####.0##"));
  return t;
}

QString Settings_Maximum_Text(Station& st, int axis) {
  const Parameters& p = st.shell.params;
  return Format(p.MAXDIM[clampAxis(axis)] * double(p.UNIT_FACTOR),
                p.METRIC != 0 ? QStringLiteral("###.#") : QStringLiteral("###.##"));
}

void Settings_Take_Stepinch(Station& st, int axis, const QString& text) {
  const double value = Val(text);
  if (value == 0 || st.shell.machineRecord.Mfg_Number == kBuild90) return;
  st.shell.params.STEPINCH[clampAxis(axis)] = float(qBound(100.0, value, 7000.0));
}

QString Settings_Update(Station& st, int axis, const SettingsTexts& t) {
  if (QString refused = typedRefusal(t); !refused.isEmpty()) return refused;
  axis = clampAxis(axis);
  Parameters& p = st.shell.params;
  const double factor = p.UNIT_FACTOR;
  if (const auto stepinch = stepinchToStore(st, t.Text1)) p.STEPINCH[axis] = *stepinch;
  p.CALIBRATION_20_40 = float(Val(t.Text4));
  p.CALIBRATION_40_72 = float(Val(t.Text5));
  storeDimensions(st, axis, t);
  p.MAXDIM[axis] = float(Val(t.Text3) / factor);
  p.MINDIM[axis] = float(*Typed_Number(t.Text2) / factor);
  if (st.shell.NOTCHER_BUILD != 0) {
    p.EYE_TO_NOTCH_1 = float(Val(t.Label1) / factor);
    // Axis 0's own: the files keep them as that axis' distances.
    if (axis == 0) {
      p.EYE_TO_SAW_2 = float(Val(t.Label2) / factor);
      p.SAW1_TO_SAW2 = float(Val(t.Label3) / factor);
    }
  }
  return {};
}

QString Settings_Store_Axis(Station& st, int axis, const SettingsTexts& t) {
  if (QString refused = typedRefusal(t); !refused.isEmpty()) return refused;
  axis = clampAxis(axis);
  Parameters& p = st.shell.params;
  if (const auto stepinch = stepinchToStore(st, t.Text1)) p.STEPINCH[axis] = *stepinch;
  if (p.METRIC != 0) {
    p.MINDIM[axis] = round2(*Typed_Number(t.Text2) / p.UNIT_FACTOR);
    p.MAXDIM[axis] = round2(Val(t.Text3) / p.UNIT_FACTOR);
  } else {
    p.MINDIM[axis] = float(*Typed_Number(t.Text2));
    p.MAXDIM[axis] = float(Val(t.Text3));
  }
  storeDimensions(st, axis, t);
  return {};
}

int Settings_Next_Axis(Station& st, int axis) {
  const int next = axis + 1;
  return next > st.shell.machineRecord.Max_Axis - 1 ? 0 : next;
}

std::array<QString, 3> Settings_Axis_Dimensions(Station& st, int axis) {
  axis = clampAxis(axis);
  Parameters& p = st.shell.params;
  const float factor = p.UNIT_FACTOR;
  if (notcherDimensions(st))
    return {SingleText(p.EYE_TO_NOTCH[axis] * factor), SingleText(p.EYE_TO_SAW[axis] * factor),
            SingleText(p.SAW_TO_SAW[axis] * factor)};
  p.MIN_CUT_LENGTH[axis] = p.SAW_TO_SAW[axis];
  p.JIG_TOOL_LENGTH = p.JIG_TOOL_BY_AXIS[axis];
  p.BACKUP_DISTANCE[axis] = p.BACKUP_BY_AXIS[axis];
  return {SingleText(p.JIG_TOOL_BY_AXIS[axis] * factor),
          SingleText(p.BACKUP_BY_AXIS[axis] * factor), SingleText(p.SAW_TO_SAW[axis] * factor)};
}

bool Settings_Lock_0_20_Open(Station& st, const QString& entry) {
  return Passkey_Matches(entry, st.shell.machineRecord.MyKey) ||
         Passkey_Matches(entry, qint64(st.shell.params.USER_PASSKEY));
}

bool Settings_Lock_Upper_Open(Station& st) {
  return Val(st.shell.machineRecord.MyKey) == st.shell.params.USER_PASSKEY;
}

bool Settings_Set_Maximum(Station& st, int axis, const QString& answer) {
  // Written with a fraction (130 1/4), the position is its decimal. A number too large to
  // keep (1E40) is none: held as infinite, it was saved as a maximum of 0.
  const auto value = Typed_Number(answer);
  if (answer.trimmed().isEmpty() || !value) return false;
  st.shell.params.MAXDIM[clampAxis(axis)] = float(*value / st.shell.params.UNIT_FACTOR);
  return true;
}

// --- the screen ------------------------------------------------------------------------

namespace {

QLineEdit* valueBox(QWidget* parent, const QString& name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  return box;
}

QLabel* whiteLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAutoFillBackground(true);
  label->setStyleSheet(QStringLiteral("background-color: white;"));
  label->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  label->setMinimumWidth(120);
  return label;
}

QFrame* panel(QWidget* parent, const QString& name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Raised);
  return frame;
}

}  // namespace

settings::settings(Station& st, QWidget* opener) : QWidget(nullptr), st_(st), opener_(opener) {
  setObjectName(QStringLiteral("settings"));
  setWindowTitle(QStringLiteral("System Settings"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromSystemColour(0x00808080));
  setPalette(pal);

  SSPanel1 = panel(this, QStringLiteral("SSPanel1"));
  SSPanel1->setFixedSize(641, 585);  // 9615 x 8775 twips
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(SSPanel1, 0, Qt::AlignCenter);
  auto* inner = new QVBoxLayout(SSPanel1);
  SSPanel1Caption = new QLabel(SSPanel1);
  SSPanel1Caption->setObjectName(QStringLiteral("SSPanel1Caption"));
  SSPanel1Caption->setAlignment(Qt::AlignCenter);
  SSPanel1Caption->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
  inner->addWidget(SSPanel1Caption);

  SSPanel2 = panel(SSPanel1, QStringLiteral("SSPanel2"));
  auto* positions = new QGridLayout(SSPanel2);
  positions->addWidget(new QLabel(QStringLiteral("POSITIONING DIMENSIONS"), SSPanel2), 0, 0, 1, 3);
  for (int i = 0; i < 5; ++i) {
    lblunits[size_t(i)] = new QLabel(QStringLiteral("in"), SSPanel1);
    lblunits[size_t(i)]->setObjectName(QStringLiteral("lblunits(%1)").arg(i));
  }
  const auto row = [](QGridLayout* grid, int r, QPushButton* button, QWidget* value, QLabel* unit) {
    grid->addWidget(button, r, 0);
    grid->addWidget(value, r, 1);
    if (unit) grid->addWidget(unit, r, 2);
  };
  SSCommand3 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand3"), QStringLiteral("MINIMUM POSITION"));
  SSCommand4 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand4"), QStringLiteral("MAXIMUM POSITION"));
  SSCommand5 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand5"), QStringLiteral("CALIBRATION 0-20"));
  SSCommand7 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand7"), QStringLiteral("CALIBRATION 20-40"));
  SSCommand11 =
      Touch_Button(SSPanel2, QStringLiteral("SSCommand11"), QStringLiteral("CALIBRATION 40-72"));
  Text2 = valueBox(SSPanel2, QStringLiteral("Text2"));
  Text3 = valueBox(SSPanel2, QStringLiteral("Text3"));
  Text3->setReadOnly(true);
  Text1 = valueBox(SSPanel2, QStringLiteral("Text1"));
  Text4 = valueBox(SSPanel2, QStringLiteral("Text4"));
  Text5 = valueBox(SSPanel2, QStringLiteral("Text5"));
  // The calibrations come only from the keypad behind their locks; typed straight into the
  // box they would pass a closed lock (the 0-20 one with no operator passkey set, too).
  Text1->setReadOnly(true);
  Text4->setReadOnly(true);
  Text5->setReadOnly(true);
  row(positions, 1, SSCommand3, Text2, lblunits[3]);
  row(positions, 2, SSCommand4, Text3, lblunits[4]);
  row(positions, 3, SSCommand5, Text1, nullptr);
  row(positions, 4, SSCommand7, Text4, nullptr);
  row(positions, 5, SSCommand11, Text5, nullptr);
  inner->addWidget(SSPanel2);

  SSPanel3 = panel(SSPanel1, QStringLiteral("SSPanel3"));
  auto* dimensions = new QGridLayout(SSPanel3);
  dimensions->addWidget(new QLabel(QStringLiteral("MACHINE DIMENSIONS"), SSPanel3), 0, 0, 1, 3);
  SSCommand10 = Touch_Button(SSPanel3, QStringLiteral("SSCommand10"), QString());
  SSCommand9 = Touch_Button(SSPanel3, QStringLiteral("SSCommand9"), QString());
  SSCommand8 = Touch_Button(SSPanel3, QStringLiteral("SSCommand8"), QString());
  Label1 = whiteLabel(SSPanel3, QStringLiteral("Label1"));
  Label2 = whiteLabel(SSPanel3, QStringLiteral("Label2"));
  Label3 = whiteLabel(SSPanel3, QStringLiteral("Label3"));
  row(dimensions, 1, SSCommand10, Label1, lblunits[0]);
  row(dimensions, 2, SSCommand9, Label2, lblunits[1]);
  row(dimensions, 3, SSCommand8, Label3, lblunits[2]);
  SSPanel3->hide();
  inner->addWidget(SSPanel3);

  auto* buttons = new QHBoxLayout;
  Label4 = new QLabel(QStringLiteral("UNITS"), SSPanel1);
  Label4->setObjectName(QStringLiteral("Label4"));
  units1 = Touch_Button(SSPanel1, QStringLiteral("units1"), QStringLiteral("ENGLISH"));
  SSCommand2 = Touch_Button(SSPanel1, QStringLiteral("SSCommand2"), QStringLiteral("Cancel"));
  SSCommand1 = Touch_Button(SSPanel1, QStringLiteral("SSCommand1"), QStringLiteral("UPDATE"));
  SSCommand6 = Touch_Button(SSPanel1, QStringLiteral("SSCommand6"), QStringLiteral("CHANGE AXIS"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{Label4, units1, SSCommand2, SSCommand1, SSCommand6})
    buttons->addWidget(w);
  inner->addLayout(buttons);

  txtPKEY7 = valueBox(this, QStringLiteral("txtPKEY7"));
  txtPKEY77 = valueBox(this, QStringLiteral("txtPKEY77"));
  txtPKEY777 = valueBox(this, QStringLiteral("txtPKEY777"));
  for (QLineEdit* lock : {txtPKEY7, txtPKEY77, txtPKEY777}) lock->hide();

  // The value boxes.
  connect(Text2, &QLineEdit::textChanged, this,
          [this] { Text3->setText(Settings_Maximum_Text(st_, st_.machine.CURRENT_AXIS)); });
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) {
    Settings_Take_Stepinch(st_, st_.machine.CURRENT_AXIS, text);
  });
  for (QLineEdit* box : {Text1, Text2, Text3}) box->installEventFilter(this);

  // The buttons.
  connect(SSCommand3, &QPushButton::clicked, this,
          [this] { request(KP_MIN_POSITION, Text2->text()); });
  connect(SSCommand4, &QPushButton::clicked, this, [this] {
    MsgBox(st_.dialogs(), QStringLiteral("Please initialize the machine to set Maximum spacing!"));
  });
  // Each dimension's keypad starts from the dimension shown, so ENTER on it untouched keeps it.
  connect(SSCommand10, &QPushButton::clicked, this,
          [this] { request(KP_EYE_TO_NOTCH_1, Label1->text()); });
  connect(SSCommand9, &QPushButton::clicked, this,
          [this] { request(KP_EYE_TO_SAW_2, Label2->text()); });
  connect(SSCommand8, &QPushButton::clicked, this,
          [this] { request(KP_SAW1_TO_SAW2, Label3->text()); });
  connect(SSCommand5, &QPushButton::clicked, this,
          [this] { txtPKEY7->setText(QString::number(st_.shell.params.USER_PASSKEY)); });
  connect(txtPKEY7, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (Val(text) == 0) return;
    lockCheck(txtPKEY7, KP_CALIBRATION_0_20, Text1, Settings_Lock_0_20_Open(st_, text));
  });
  connect(SSCommand7, &QPushButton::clicked, this, [this] {
    lockCheck(txtPKEY77, KP_CALIBRATION_20_40, Text4, Settings_Lock_Upper_Open(st_));
  });
  connect(SSCommand11, &QPushButton::clicked, this, [this] {
    lockCheck(txtPKEY777, KP_CALIBRATION_40_72, Text5, Settings_Lock_Upper_Open(st_));
  });
  connect(SSCommand1, &QPushButton::clicked, this, &settings::SSCommand1_Click);
  connect(SSCommand2, &QPushButton::clicked, this, &settings::SSCommand2_Click);
  connect(SSCommand6, &QPushButton::clicked, this, &settings::SSCommand6_Click);
  connect(units1, &QPushButton::clicked, this, &settings::units1_Click);

  // Where the keypad writes this screen's entries.
  auto& targets = st_.services.KEYPAD_TARGETS;
  const auto boxTarget = [](QLineEdit* box) {
    return KeypadTarget{[box](const QString& text) { box->setText(text); },
                        [box] { return box->text(); }};
  };
  const auto labelTarget = [](QLabel* label) {
    return KeypadTarget{[label](const QString& text) { label->setText(text); },
                        [label] { return label->text(); }};
  };
  targets[KP_MIN_POSITION] = boxTarget(Text2);
  targets[KP_MAX_POSITION] = boxTarget(Text3);
  targets[KP_CALIBRATION_0_20] = boxTarget(Text1);
  targets[KP_CALIBRATION_20_40] = boxTarget(Text4);
  targets[KP_CALIBRATION_40_72] = boxTarget(Text5);
  targets[KP_EYE_TO_NOTCH_1] = labelTarget(Label1);
  targets[KP_EYE_TO_SAW_2] = labelTarget(Label2);
  targets[KP_SAW1_TO_SAW2] = labelTarget(Label3);

  // The load.
  const MACHINE_RECORD& record = st_.shell.machineRecord;
  if (record.DUAL == 0) {
    st_.machine.CURRENT_AXIS = 0;
    SSCommand6->setEnabled(false);
  }
  SSCommand10->setText(QStringLiteral("Photo Eye to Notch 1"));
  SSCommand9->setText(QStringLiteral("Photo Eye to Saw 2"));
  SSCommand8->setText(QStringLiteral("Saw 1 to Saw 2"));
  SSPanel3->show();
  Label4->hide();
  units1->hide();
  if (record.Max_Axis < 2) SSCommand6->setEnabled(false);
  showUnits();
  showTexts(Settings_Load_Texts(st_, st_.machine.CURRENT_AXIS));
  showCaption();
}

settings::~settings() {
  for (const qint16 code :
       {KP_MIN_POSITION, KP_MAX_POSITION, KP_CALIBRATION_0_20, KP_CALIBRATION_20_40,
        KP_CALIBRATION_40_72, KP_EYE_TO_NOTCH_1, KP_EYE_TO_SAW_2, KP_SAW1_TO_SAW2})
    st_.services.KEYPAD_TARGETS.erase(code);
}

SettingsTexts settings::texts() const {
  return {Text1->text(), Text2->text(),  Text3->text(),  Text4->text(),
          Text5->text(), Label1->text(), Label2->text(), Label3->text()};
}

void settings::showTexts(const SettingsTexts& t) {
  Label1->setText(t.Label1);
  Label2->setText(t.Label2);
  Label3->setText(t.Label3);
  Text2->setText(t.Text2);  // fills Text3 too
  Text1->setText(t.Text1);  // takes the shown calibration
  Text4->setText(t.Text4);
  Text5->setText(t.Text5);
}

void settings::showUnits() {
  const bool metric = st_.shell.params.METRIC != 0;
  if (metric) units1->setText(QStringLiteral("METRIC"));
  for (QLabel* unit : lblunits) unit->setText(metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

void settings::showCaption() {
  SSPanel1Caption->setText(
      QStringLiteral("Controller Axis ") +
      st_.machine.AXIS_NAME[size_t(qBound(0, int(st_.machine.CURRENT_AXIS), 3))]);
}

void settings::request(qint16 code, const QString& prefill) {
  Show_Keypad(st_, KeypadRequest(code, {}, wincolor::LightGrey, prefill));
}

void settings::lockCheck(QLineEdit* lockBox, qint16 code, QLineEdit* valueBox, bool open) {
  if (!open) {
    MsgBox(st_.dialogs(), QStringLiteral("Calibration is Locked!"), msgbox::OkCancel,
           QStringLiteral("PASSWORD FAILED"));
    return;
  }
  MsgBox(st_.dialogs(), QStringLiteral("ENTER NEW CALIBRATION VALUE."), msgbox::OkCancel,
         QStringLiteral("NEW CALIBRATION"));
  lockBox->setText(QStringLiteral("0"));
  request(code, valueBox->text());
}

void settings::SSCommand1_Click() {
  if (!refuse(Settings_Update(st_, st_.machine.CURRENT_AXIS, texts()))) return;
  Update_defaults(st_);
  setEnabled(false);
  close();
}

bool settings::refuse(const QString& refused) {
  if (refused.isEmpty()) return true;
  MsgBox(st_.dialogs(), refused, msgbox::Exclamation);
  return false;
}

void settings::SSCommand2_Click() {
  if (opener_) opener_->setEnabled(true);
  close();
}

void settings::SSCommand6_Click() {
  qint16& axis = st_.machine.CURRENT_AXIS;
  if (!refuse(Settings_Store_Axis(st_, axis, texts()))) return;
  Update_defaults(st_);
  axis = qint16(Settings_Next_Axis(st_, axis));
  showCaption();
  const Parameters& p = st_.shell.params;
  const int a = qBound(0, int(axis), 3);
  if (p.METRIC != 0) units1->setText(QStringLiteral("METRIC"));
  Text2->setText(
      Format(p.METRIC != 0 ? p.MINDIM[a] * p.UNIT_FACTOR : p.MINDIM[a], QStringLiteral("##.000")));
  Text1->setText(Format(p.STEPINCH[a], QStringLiteral("###.0##")));
  const auto dims = Settings_Axis_Dimensions(st_, a);
  Label1->setText(dims[0]);
  Label2->setText(dims[1]);
  Label3->setText(dims[2]);
}

void settings::units1_Click() {
  Parameters& p = st_.shell.params;
  const bool metric = units1->text() == QLatin1String("ENGLISH");
  p.METRIC = metric ? 1 : 0;
  p.UNIT_FACTOR = metric ? 25.4f : 1.0f;
  units1->setText(metric ? QStringLiteral("METRIC") : QStringLiteral("ENGLISH"));
  showUnits();
  const int a = qBound(0, int(st_.machine.CURRENT_AXIS), 3);
  const float factor = p.UNIT_FACTOR;
  Text2->setText(
      Format(p.MINDIM[a] * factor, metric ? QStringLiteral("##0.0") : QStringLiteral("##0.00")));
  const bool notcher = notcherDimensions(st_);
  Label1->setText(Format((notcher ? p.EYE_TO_NOTCH[a] : p.JIG_TOOL_BY_AXIS[a]) * factor,
                         QStringLiteral("###.0##")));
  Label2->setText(
      Format((notcher ? p.EYE_TO_SAW[a] : p.BACKUP_BY_AXIS[a]) * factor, QStringLiteral("##.0##")));
  Label3->setText(
      Format((notcher ? p.SAW_TO_SAW[a] : p.MIN_CUT_LENGTH[a]) * factor, QStringLiteral("##.0##")));
  Update_defaults(st_);
}

void settings::Set_Maximum_Key() {
  const int axis = st_.machine.CURRENT_AXIS;
  const QString answer = InputBox(st_.dialogs(), QStringLiteral("Enter the new MAXIMUM Position."));
  if (Settings_Set_Maximum(st_, axis, answer)) {
    QString decimal = answer.trimmed();
    Text3->setText(GET_DECIMAL(decimal));
    return;
  }
  // An empty answer, or one that is no number, keeps the stored maximum, shown in the
  // display units UPDATE reads the box in (in inches, a metric UPDATE divided it again).
  const Parameters& p = st_.shell.params;
  Text3->setText(SingleText(p.MAXDIM[size_t(qBound(0, axis, 3))] * p.UNIT_FACTOR));
}

void settings::keyReleaseEvent(QKeyEvent* event) {
  const auto held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_M && held == (Qt::ControlModifier | Qt::AltModifier)) {
    Set_Maximum_Key();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

bool settings::eventFilter(QObject* watched, QEvent* event) {
  // A length typed with a fraction is turned into decimals when its box is left.
  if (event->type() == QEvent::FocusOut)
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
      QString text = box->text();
      box->setText(GET_DECIMAL(text));
    }
  return QWidget::eventFilter(watched, event);
}

void settings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Paint_Gradient(this, QStringLiteral("V"));
}

void settings::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
}

void Open_System_Settings(Station& st, QWidget* opener) {
  // One screen at a time: a second tap of the button that opens it (a bounce of the touch
  // screen) or a second Ctrl+Alt+S finds it open and brings it to the front. Two screens
  // shared the keypad's way into their boxes, which the first to close took with it, and the
  // one left behind stored its older values over what the other had stored.
  if (Raise_Station_Screen(st, settings::staticMetaObject)) return;
  auto* screen = new settings(st, opener);
  Mark_Station_Screen(*screen, st);
  Fill_Screen(screen);
  screen->showMaximized();
}
