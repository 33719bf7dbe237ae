#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "run/rail_steps.h"
#include "services/basic.h"

class Station;

// Writes a rail's typed stock size and runs its rule (pattern_display.h).
void Set_txtNewSize(Station& st, int rail, const QString& text);

// A list box of the production screen that serves as a work list: its items and the
// selected one (-1: none).
struct RailList {
  QStringList items;
  int index = -1;

  QString selected() const { return index >= 0 && index < items.size() ? items[index] : QString(); }
  QString first() const { return items.isEmpty() ? QString() : items.first(); }
  int count() const { return int(items.size()); }
  bool isEmpty() const { return items.isEmpty(); }
  void fill(const QStringList& values) {
    items = values;
    index = -1;
  }
  void clear() { fill({}); }
  void add(const QString& value) { items << value; }
  // Selects item `i` when the list holds one; -1 otherwise.
  void select(int i) { index = i >= 0 && i < items.size() ? i : -1; }
};

// A text box of the production screen with a rule that runs whenever its text changes, also
// when the system itself sets it. It reads like a QString; it is written only through its
// owner's setter, which applies the rule before the next statement.
class RuledText {
 public:
  explicit RuledText(QString text = {}) : text_(std::move(text)) {}
  operator const QString&() const { return text_; }
  const QString& text() const { return text_; }
  bool isEmpty() const { return text_.isEmpty(); }
  friend bool operator==(const RuledText& a, const QString& b) { return a.text_ == b; }

 private:
  friend struct RailWork;
  friend void Set_txtNewSize(Station& st, int rail, const QString& text);
  QString text_;
};

// What the pattern graph of a one-rail screen draws: the segment list of the current pattern
// and how its bars lie. Painted by the production screen.
struct PatternGraph {
  bool drawn = false;    // false: the graph is empty
  QString segments;      // fraction "," colour "," per segment, in drawing order
  qint16 direction = 0;  // -1: the bar grows from the left edge, 0: from the right
  int quantity = 0;      // the number of bars (1 to 6 are drawn)
};

// One rail of the production screen as state: what the part selection hands over, what the
// optimizer's plan readers write, what the pattern cursor and the run step through, and what
// the screen shows of the rail, with no screen needed.
struct RailWork {
  // Piece lists, parallel (entry i of each is one piece or cut-list row): the part
  // selection fills them with the rows of the chosen part; once a plan is loaded they
  // hold the pieces of the current pattern, the current piece selected in LST_OPT.
  RailList lst_NAME;
  RailList lst_FINISH;
  RailList LST_OPT;     // length, display units
  RailList lst_Qty;     // pieces to cut
  RailList lst_Tag_ID;  // bin text (BIN_INFO)
  RailList lst_ORDER;
  RailList lst_Machine;
  RailList lst_REMARKS;
  RailList lstPATTERN;

  // Pull lists: one item per pattern, item k-1 for pattern k.
  RailList lstStartSize;      // stock length to pull, display units, one decimal
  RailList lstStartLocation;  // "STOCK", or the slot of a rack
  RailList lst_BinName;       // "PULL FROM" for mill stock, else the rack

  // The rail's fields.
  RuledText Text9;    // the pattern shown (plain digits); setText9
  QString Text12;     // the rail's last pattern
  QString Text10;     // the minimum stock length of the pattern
  RuledText txtDROP;  // the drop of the pattern; setTxtDROP
  QString txtYIELD;
  QString txtSTATUS;                          // the rail's status line (the stock-pull text)
  quint32 txtSTATUS_BackColor = 0xC0C0C0;     // a Windows colour value
  RuledText txtPartName;                      // the rail's part; setTxtPartName
  RuledText txtNewSize{QStringLiteral("0")};  // a typed stock size, "0" none; Set_txtNewSize
  QString pos;                                // the length of the current piece
  QString Text8;                              // the rail's position
  quint32 Text8_BackColor = 0xFFFFFF;
  QString txtLastPos;  // the last load or cut position
  quint32 lst_Qty_BackColor = 0xE0E0E0;
  qint16 FIRST_PATTERN = 1;  // the lowest pattern number of the rail's plan
  qint16 PATTERN_COUNT = 0;  // the patterns of the last optimizer result read
  PatternGraph graph;

  // The rail's ON LINE / START button.
  QString sscmdDriveReady = QStringLiteral("START");
  quint32 sscmdDriveReady_BackColor = 0x0000FF;

  // Debug fields (shown by a hot key): the rail on line, and its step and target.
  QString txtMDR;
  QString txtDEBUG;

  // The list the rail's pieces were selected from, which its cuts are booked into: a GO on
  // another list while the plan is on the rail must not take them (empty: the production
  // list).
  QString planList;
  // The re-cut list the rail's pieces came from, when they did (empty otherwise): its rows
  // take the pieces cut as well, so that the re-cut is done there and its counts fold back.
  QString planRecuts;
  // The batch the rail's pieces were selected from (empty: any, as for the re-cut list): a
  // list that holds the same piece in the same bin for two batches books each cut in a row
  // of its own batch first.
  QString planBatch;
  // The job its pieces are recorded under: the list's name as GO gave it when the part was
  // selected (empty: the job of the list in work).
  QString planJob;

  // The stock the rail's last load took from its rack (part, pattern and stock length), so
  // that a drop leaves its slot once however often the load step runs for it; cleared when
  // the pattern is cut and when a new plan's pull lists come.
  QString stockTaken;

  // The rail's plan has been run to its end: no run cuts it again. A new plan (its pull lists
  // come with it) clears the mark, and so does the operator stepping back with PREV to cut a
  // pattern again; otherwise the operator picks the next part or loads a new list.
  bool planDone = false;

  // The piece lists hold a pattern read from the rail's plan, not the rows of a part selected
  // for a plan still to be made (its material still to be entered): only a plan's pattern is
  // run.
  bool planPattern = false;

  // How often the rail's piece has been moved other than by the run's own next piece: the
  // operator's piece buttons, and every pattern step (the pattern buttons, a new plan, a typed
  // stock size, the run's own next pattern). A step of the run that waited in a move or a
  // script while it happened finds its piece gone.
  int operatorPieceSteps = 0;

  // The tag printed for the rail's piece before its cut, while that piece is still to be cut
  // (its fields, pattern and place in the pattern; empty once it is booked). A step that comes
  // back to the same piece (a stop and START, a reload of used-up stock) prints no second tag:
  // the first one waits in the tray, and one more would put every later tag one piece off.
  QString tagAwaitingCut;
  // What tagAwaitingCut holds for the rail's current piece of `part`: its list fields, the
  // pattern and its place in the pattern.
  QString pieceTagKey(const QString& part) const {
    return QStringList{part,
                       lst_ORDER.selected(),
                       LST_OPT.selected(),
                       lst_Tag_ID.selected(),
                       lst_REMARKS.selected(),
                       lst_FINISH.selected(),
                       lst_Qty.selected(),
                       Text9.text(),
                       QString::number(LST_OPT.index)}
        .join('|');
  }

  // What the run keeps of the piece it prepares.
  QString DRILL_INFO;              // the drill string of the piece being prepared
  float LAST_CUT_POS = 0;          // AXIS_TARGET when the piece step prepared the piece
  qint16 EARLY_DRILL_PLANNED = 0;  // 1 once a hole of the coming piece is planned early

  // The pattern number: a text with "." or "^", or a number past the last pattern, becomes
  // "1".
  void setText9(const QString& text) {
    if (text == Text9.text_) return;
    QString t = text;
    if (t.contains('.') || t.contains('^')) t = QStringLiteral("1");
    if (!t.isEmpty() && Val(t) > Val(Text12)) t = QStringLiteral("1");
    Text9.text_ = t;
  }
  // The drop: a negative number becomes "0".
  void setTxtDROP(const QString& text) {
    if (text == txtDROP.text_) return;
    txtDROP.text_ = Val(text) < 0 ? QStringLiteral("0") : text;
  }
  // The part: the status line gets "--" and the part name appended.
  void setTxtPartName(const QString& text) {
    if (text == txtPartName.text_) return;
    txtPartName.text_ = text;
    txtSTATUS += QStringLiteral("--") + text;
  }

  // No piece, or the one blank piece of a screen without a plan.
  bool noPieces() const { return LST_OPT.isEmpty() || LST_OPT.first() == QLatin1String(" "); }
  // The piece lists hold the rows of a part whose plan is still to be made: no pattern of a
  // stock, so no run cuts them.
  bool unplannedRows() const { return !planPattern && !noPieces(); }
  // The pattern shows a piece without a length: its plan could not be read (the "0" piece).
  // The blank of an empty plan is not such a piece.
  bool unreadablePattern() const {
    if (noPieces()) return false;
    for (const QString& length : LST_OPT.items)
      if (!(Val(length) > 0)) return true;
    return false;
  }

  void clearPieceLists() {
    for (RailList* l : {&lst_NAME, &lst_FINISH, &LST_OPT, &lst_Qty, &lst_Tag_ID, &lst_ORDER,
                        &lst_Machine, &lst_REMARKS, &lstPATTERN})
      l->clear();
    planPattern = false;
  }
  // No plan on the rail (its result could not be read or stored): nothing of the plan before
  // is shown or run as the new one's.
  void dropPlan() {
    clearPullLists();
    PATTERN_COUNT = 0;
    Text12 = QStringLiteral("0");
    setText9(QString());
  }

  void clearPullLists() {
    for (RailList* l : {&lstStartSize, &lstStartLocation, &lst_BinName}) l->clear();
    stockTaken.clear();
    planDone = false;
  }
};
