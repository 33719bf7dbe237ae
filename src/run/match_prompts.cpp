/*
 * Turns a rail's material remarks and a profile code into prompts for loading the machine.
 * MatchCheck turns away a rail without remarks, then hands the dialog service a callback that
 * fills the message window through Prepare_MatchCheck and shows it modally. Display_Message runs
 * apart from that path: Loading_Message builds a text from the station settings, and a box opens
 * only if that text is not empty.
 */
#include "run/match_prompts.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "services/dialogs.h"
#include "services/station.h"
#include "services/text.h"
#include "services/vromsg.h"
#include "services/vromsg_drawing.h"

QString Match_Drawing_Name(const QString& part) {
  const QString dash = QStringLiteral("-");
  // "AB-12-L" gives "AB-12": later fields are dropped, so such variants share one drawing.
  return EXTRACT(part, 1, dash) + dash + EXTRACT(part, 2, dash);
}

bool Prepare_MatchCheck(Station& st, frmOPTMSG& window, int Index) {
  if (Index < 0 || Index > 1) return false;
  const QString remarks = st.shell.params.MAT_REMARKS[Index];
  if (remarks.trimmed().isEmpty()) return false;
  window.ProgressBar->hide();
  window.SSCommand1->show();
  window.SSPanel1->setText(QStringLiteral("MATCH"));
  window.setFrameColor(wincolor::Yellow);
  window.centreOkButton();

  const QString comma = QStringLiteral(",");
  const QString part = st.shell.params.CUR_PART_NAME[Index];
  QLineEdit* boxes[] = {window.txtPARTA, window.txtPARTB, window.txtPARTC, window.txtPARTD};
  DrawingViewer* views[] = {window.DXF1, window.DXF2, window.DXF3, window.DXF4};
  QStringList names{part};
  if (!remarks.contains(',')) {
    names << remarks;
  } else {
    // Each field is read with a comma appended, so a last field is its own name and not the
    // whole list.
    const QString list = remarks + comma;
    names << EXTRACT(list, 1, comma) << EXTRACT(list, 2, comma);
    const QString third = EXTRACT(list, 3, comma);
    // For "A,B" the list is "A,B,"; getting the whole list back means there is no third name, so
    // no box is filled for it.
    if (third != list.trimmed()) names << third;
  }
  // The part and up to three match names fill the four slots; a fourth name in the remarks is not
  // read.
  for (int i = 0; i < names.size() && i < 4; ++i) {
    boxes[i]->setText(names[i]);
    boxes[i]->show();
    views[i]->show();
    // Drawings come only from the "dies" folder; a missing one leaves the view empty.
    Show_Die_Drawing(st, *views[i], Match_Drawing_Name(names[i]));
  }
  window.layoutCaption();
  return true;
}

void MatchCheck(Station& st, int Index) {
  // Tested before asking, because the callback ignores Prepare_MatchCheck's result and would show
  // an unprepared window.
  if (Index < 0 || Index > 1 || st.shell.params.MAT_REMARKS[Index].trimmed().isEmpty()) return;
  DialogRequest request{
      QStringLiteral("MATCH"), st.shell.params.MAT_REMARKS[Index], {}, msgbox::OkOnly, {}};
  st.dialogs().ask(request, [&] {
    frmOPTMSG& window = OPTMSG(st);
    Prepare_MatchCheck(st, window, Index);
    window.Show_Modal();
    return DialogReply{msgbox::Ok, {}};
  });
}

QString Loading_Message(Station& st, const QString& code) {
  if (code.trimmed().isEmpty()) return {};
  const QString value = st.settings.value(QStringLiteral("loading/") + code.trimmed(), QString())
                            .toString()
                            .trimmed();
  if (value.isEmpty()) return {};
  // The case is ignored, so "two" also asks for two pieces instead of naming a partner profile.
  if (value.compare(QLatin1String("TWO"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Load TWO ") + code + QStringLiteral(" at a TIME!");
  return QStringLiteral("Load  ") + code + QStringLiteral(" paired with ") + value +
         QStringLiteral("!");
}

void Display_Message(Station& st, const QString& message) {
  const QString text = Loading_Message(st, message);
  if (!text.isEmpty()) MsgBox(st.dialogs(), text);
}
