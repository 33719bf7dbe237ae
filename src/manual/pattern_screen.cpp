#include "manual/pattern_screen.h"

#include "services/basic.h"
#include "services/clock.h"
#include "services/dialogs.h"
#include "services/keypad.h"
#include "services/logs.h"
#include "services/station.h"

PatternScreenLogic::PatternScreenLogic(Station& station, PatternMachine& m)
    : st(station), machine(m), Data1(station) {}

bool PatternScreenLogic::storeUsable() {
  if (Data1.state() == PatternStoreState::Ready) return true;
  const QString problem = Pattern_Store_Problem(Data1.state());
  panel.setStatus(QString(problem).replace(u'\n', u' '));
  MsgBox(st.dialogs(), problem, msgbox::Critical, QStringLiteral("PATTERN MODE"));
  return false;
}

bool PatternScreenLogic::Form_Load() {
  processLayout = Process_Layout(st);
  Data1.reload(false);
  if (!storeUsable()) return false;
  nameList.clear();
  for (const PatternRow& r : Data1.rows()) nameList << r.pattern_name.toString();
  if (const auto row = Data1.current()) {
    nameListRow = Data1.position();
    Text9 = row->pattern_name.toString();
    if (!processLayout) {
      Text4 = row->Part_Desc.isNull() ? QStringLiteral(" ") : row->Part_Desc.toString();
      txtRemarks = row->Repeat.toString();
      panel.setRepeat(row->Repeat.toString());
    }
  }
  if (!processLayout) {
    Header_Boxes();
    // The length list of the row shown, so that START runs what the screen shows.
    LOAD_PATTERNS();
  }
  return true;
}

void PatternScreenLogic::Form_Shown() {
  Delay(st.clock(), 0.1);
  st.shell.CURRENT_SCREEN = 2;
  if (processLayout) {
    headerLabels = {QStringLiteral("MATERIAL"), QStringLiteral("DESCRIPTION"),
                    QStringLiteral("WEIGHT"), QStringLiteral("LENGTH")};
    nameListLabel = QStringLiteral("PROCESS NUMBER");
    nameBoxLabel = QStringLiteral("ORDER");
    Reload_And_Find({});
    DISPLAY_BELTROVA_PARAM();
    SSCommand9_Click();
  }
  if (st.shell.machineRecord.Fabricate != 0) panel.setRepeat(QStringLiteral("1"));
  // The opening has loaded the pattern shown: the status timer's first tick must not step
  // to the pattern before it when it first runs after a run or a STOP.
  firstTick = false;
  panel.notify();
}

void PatternScreenLogic::Header_Boxes() {
  const int ca = qBound(0, int(st.machine.CURRENT_AXIS), 3);
  const Parameters& p = st.shell.params;
  Text3 = p.MFG_NAME[size_t(ca)];
  if (p.METRIC != 0)
    Text5 = Format(p.MAT_OFFSET[size_t(ca)] * p.UNIT_FACTOR, QStringLiteral("0.0")) +
            QStringLiteral("mm");
  else
    Text5 = Format(p.MAT_OFFSET[size_t(ca)], QStringLiteral("0.000")) + QStringLiteral("in");
  txtRemarks = p.MAT_REMARKS[size_t(ca)];
  panel.notify();
}

void PatternScreenLogic::DISPLAY_BELTROVA_PARAM() {
  const auto row = Data1.current();
  if (!row) return;
  // A value that cannot be shown leaves its box as it was.
  const auto show = [](QString& box, const QVariant& v) {
    if (!v.isNull()) box = v.toString();
  };
  show(Text3, row->PART_NAME);
  show(Text4, row->Part_Desc);
  show(Text5, row->Weight);
  show(txtRemarks, row->Stock_length);
  panel.notify();
}

void PatternScreenLogic::LOAD_PATTERNS() {
  Load_Pattern_List(panel, Data1.current());
}

void PatternScreenLogic::halt() {
  Halt_Pattern_Run(st, panel);
}

void PatternScreenLogic::showCurrent(const PatternRow& row) {
  Load_Pattern_List(panel, row);
  nameListRow = Data1.position();
  Text9 = processLayout ? row.Order.toString() : row.pattern_name.toString();
  Text1 = row.Item.toString();
  Text4 = row.Part_Desc.isNull() ? QStringLiteral(" ") : row.Part_Desc.toString();
  txtRemarks = row.Repeat.toString();
  panel.setRepeat(row.Repeat.toString());
  if (processLayout) DISPLAY_BELTROVA_PARAM();
  panel.notify();
}

void PatternScreenLogic::afterChoice() {
  if (!panel.lines.isEmpty()) panel.select(0);
  panel.setPos(panel.lines.value(0));
}

void PatternScreenLogic::Reload_And_Find(const QString& name) {
  Data1.reload(processLayout);
  nameList.clear();
  for (const PatternRow& r : Data1.rows()) nameList << r.pattern_name.toString();
  if (!name.isEmpty()) Data1.findName(name);
  nameListRow = Data1.hasCurrent() ? Data1.position() : -1;
  panel.notify();
}

void PatternScreenLogic::SSCommand9_Click() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    halt();
    panel.lines.clear();
    panel.selected = -1;
    panel.notify();
    if (attempt == 1) {
      // The table was replaced or emptied under the record set: read it again in pattern
      // number order and show its first pattern.
      Data1.reload(true);
      nameList.clear();
      for (const PatternRow& r : Data1.rows()) nameList << r.pattern_name.toString();
      if (!storeUsable() || Data1.count() == 0) {
        nameListRow = -1;
        panel.notify();
        return;
      }
    }
    if (!Data1.hasCurrent()) continue;
    Data1.setPosition(std::max(0, Data1.position() - 1));
    const auto row = Data1.current();
    if (!row) continue;
    showCurrent(*row);
    afterChoice();
    return;
  }
}

void PatternScreenLogic::NEXT_Click() {
  halt();
  panel.lines.clear();
  panel.selected = -1;
  panel.notify();
  if (Data1.count() == 0) {
    Log_Fault(st, QStringLiteral("PATTERN NEXT: NO CURRENT RECORD"));
    return;
  }
  Data1.setPosition(std::min(Data1.count() - 1, Data1.position() + 1));
  const auto row = Data1.current();
  if (!row) return SSCommand9_Click();
  showCurrent(*row);
  afterChoice();
}

void PatternScreenLogic::PATNO_Change(const QString& entry) {
  PATNO = entry;
  // The keypad left with ENTER on its untouched entry hands over a blank: no number given.
  if (entry.trimmed().isEmpty()) return;
  QString name = entry.trimmed().toUpper();
  if (const auto v = StrictDouble(entry)) name = QString::number(RoundHalfEven(*v));
  // The names are those read with the record set: a table replaced since then (the editor's
  // merge) is read again before the name is given up.
  const int was = Data1.position();
  if (!Data1.findName(name) || !Data1.current()) {
    Reload_And_Find({});
    if (!Data1.findName(name) && was < Data1.count()) {
      Data1.setPosition(was);
      nameListRow = was;
    }
  }
  const auto row = Data1.current();
  if (!row || row->pattern_name.toString().compare(name, Qt::CaseInsensitive) != 0) {
    panel.lines.clear();
    panel.selected = -1;
    panel.notify();
    MsgBox(st.dialogs(), QStringLiteral("PATTERN NUMBER DOES NOT EXIST."), msgbox::OkOnly,
           QStringLiteral("NO PATTERN!"));
    return;
  }
  showCurrent(*row);
}

void PatternScreenLogic::TDBList1_Click(int row) {
  if (row < 0 || row >= Data1.count()) return;
  // Another pattern ends a run in progress, as every other way of choosing does: the run
  // reads the length list as it stands.
  halt();
  Data1.setPosition(row);
  const auto current = Data1.current();
  if (!current) return SSCommand9_Click();
  showCurrent(*current);
  panel.setPos(panel.lines.value(0));
}

bool PatternScreenLogic::txtPASSWORD_Change(const QString& entry) {
  if (entry.trimmed().isEmpty() || Val(entry) == 0) return false;
  const auto& rec = st.shell.machineRecord;
  if (Passkey_Matches(entry, rec.MyKey) || Passkey_Matches(entry, st.shell.params.USER_PASSKEY))
    return true;
  MsgBox(st.dialogs(), QStringLiteral("PATTERN MENU IS LOCKED!"), msgbox::OkOnly,
         QStringLiteral("PASSKEY FAILED"));
  return false;
}

void PatternScreenLogic::Text10_Change(const QString& text) {
  int separator = -1;
  for (int i = int(text.size()) - 1; i >= 0; --i) {
    if (text[i].unicode() >= 58) {
      separator = i;
      break;
    }
  }
  st.run.KEY_BUFFER.clear();
  PATNO.clear();
  if (separator < 0) return;
  panel.setRepeat(text.left(separator));
  PATNO_Change(text.mid(separator + 1));
}

void PatternScreenLogic::UStatus_Timer() {
  const qint16 type = st.shell.CONTROLLER_TYPE;
  if (type == 89 || type == 69) return;
  if (firstTick) {
    firstTick = false;
    LOAD_PATTERNS();
    SSCommand9_Click();
    panel.setPos(panel.lines.value(0));
  }
  screen_UPDATE2(st, panel, machine);
}
