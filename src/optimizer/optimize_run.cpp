#include "optimizer/optimize_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "optimizer/exchange_files.h"
#include "platform/cutopt/cutopt.h"
#include "platform/desktop/program_start.h"
#include "services/basic.h"
#include "services/clock.h"
#include "services/codepage.h"
#include "services/dialogs.h"
#include "services/logs.h"
#include "services/station.h"
#include "services/vromsg.h"

namespace {

constexpr const char* kExternalProgram = "lenfit16.exe";

bool whole(double v) {
  return std::isfinite(v) && v == std::floor(v);
}

// Why lenfit.cut, read up to its end line (`lines`, the end line not among them), is no plan
// for the stock and pieces of lenfit.stk; empty when it is one. The count line names the
// pattern lines, every pattern cuts at least one stick into known pieces that fit on it, and
// the plan cuts each piece as often as it was asked for, no more and no fewer. An answer that
// was damaged, or made for another stock file, must not pass for this run's plan: its lost
// pieces would go uncut and pieces nobody asked for would be cut.
QString resultFault(const QStringList& lines, const QString& stockPath) {
  QFile in(stockPath);
  QString why;
  const auto request =
      in.open(QIODevice::ReadOnly) ? cutopt::parseStockFile(in.readAll(), &why) : std::nullopt;
  if (!request) return "lenfit.stk cannot be read: " + why;
  const qsizetype P = request->pieces.size();
  std::vector<double> cut(size_t(P) + 1, 0);
  // The sticks of each offered length not taken yet (entries of one length together).
  std::map<double, double> sticksLeft;
  for (const cutopt::StockEntry& e : request->stock)
    sticksLeft[e.length] += double(cutopt::entryCount(e.quantity));
  const QStringList patterns = lines.mid(1);
  if (!lines.isEmpty() && Val(lines[0]) != double(patterns.size()))
    return QStringLiteral("its count line reads %1 for %2 patterns")
        .arg(lines[0].trimmed())
        .arg(patterns.size());
  for (int i = 0; i < patterns.size(); ++i) {
    const QStringList f = Exchange_Fields(patterns[i]);
    const double repeat = Val(f.value(0)), stock = Val(f.value(1));
    const QString at = QStringLiteral("pattern %1 ").arg(i + 1);
    if (!whole(repeat) || repeat < 1 || repeat > 1e9) return at + "has no repeat count";
    // The stick as offered, or within the 1/64 in. that MATCH_OPT_STOCK puts back.
    const cutopt::StockEntry* offered = nullptr;
    for (const cutopt::StockEntry& e : request->stock) {
      if (e.length == stock) {
        offered = &e;
        break;
      }
      if (!offered && std::fabs(e.length - stock) < 0.015625) offered = &e;
    }
    if (!offered) return at + "cuts a stock length that was not offered: " + f.value(1).trimmed();
    if ((sticksLeft[offered->length] -= repeat) < 0)
      return at + "takes more sticks of " + offered->lengthText + " than were offered";
    double used = 0;
    int pieces = 0;
    for (qsizetype k = 2; k < f.size(); ++k) {
      if (f[k].trimmed().isEmpty()) continue;
      const double n = Val(f[k]);
      if (!whole(n) || n < 0 || n > double(P)) return at + "names piece " + f[k].trimmed();
      ++pieces;
      if (n == 0) continue;  // the whole stick goes to a drop bin
      cut[size_t(n)] += repeat;
      used += request->pieces[qsizetype(n) - 1].length;
    }
    if (pieces == 0) return at + "cuts no piece";
    if (!(used <= stock + 0.015625)) return at + "holds more than its stock length";
  }
  for (qsizetype j = 1; j <= P; ++j) {
    const double asked = double(cutopt::entryCount(request->pieces[j - 1].quantity));
    if (cut[size_t(j)] != asked)
      return QStringLiteral("piece %1 is cut %2 times, %3 were asked for")
          .arg(j)
          .arg(cut[size_t(j)], 0, 'f', 0)
          .arg(asked, 0, 'f', 0);
  }
  return {};
}

// True when lenfit.yld holds a whole line for each of the `patterns` patterns.
bool yieldsComplete(const QString& path, qsizetype patterns) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) && in.readAll().count('\n') >= patterns;
}

}  // namespace

bool External_Optimizer_Present(Station& st) {
  return QFileInfo(st.files.path(kExternalProgram)).isFile();
}

qint16 Optimization_Failure(Station& st, const QString& text) {
  Close_Optimizer_Progress(st);
  MsgBox(st.dialogs(), text, msgbox::OkOnly | msgbox::Critical, "Optimization Failure");
  return 0;
}

void Log_Library_Solve(Station& st, const cutopt::SolveReport& report) {
  Write_Status_Log(st, "OPTIMIZER - " + cutopt::statusLine(report));
  if (report.clockStopped)
    Write_Error_Log(st,
                    "OPTIMIZE_RUN: the optimizer was stopped by the clock before its work budget");
}

ExchangeFilesGuard::ExchangeFilesGuard(Station& st, bool tellOperator) : st_(st) {
  if (st.optimizer.EXCHANGE_FILES_BUSY) {
    if (tellOperator)
      MsgBox(st.dialogs(), "THE OPTIMIZER IS BUSY. PLEASE WAIT UNTIL THE CURRENT RUN HAS ENDED.",
             msgbox::OkOnly | msgbox::Exclamation, "OPTIMIZER BUSY");
    return;
  }
  st.optimizer.EXCHANGE_FILES_BUSY = true;
  held_ = true;
}

ExchangeFilesGuard::~ExchangeFilesGuard() {
  if (held_) st_.optimizer.EXCHANGE_FILES_BUSY = false;
}

void Show_Optimizer_Progress(Station& st, const QString& caption) {
  frmOPTMSG& w = OPTMSG(st);
  w.SSPanel1->setText(caption);
  w.ProgressBar->show();
  st.optimizer.OPT_PROGRESS = 1;
  w.ProgressBar->setValue(1);
  w.show();
}

void Set_Optimizer_Progress(Station& st, int value) {
  st.optimizer.OPT_PROGRESS = value;
  if (OPTMSG_Loaded(st)) OPTMSG(st).ProgressBar->setValue(value);
  st.front().showProgress(value);
}

void Advance_Optimizer_Progress(Station& st, int step) {
  const int v = st.optimizer.OPT_PROGRESS;
  const int next = v >= 99 ? 1 : v + step;
  Set_Optimizer_Progress(st, next > 99 ? 1 : next);
}

void Close_Optimizer_Progress(Station& st) {
  OPTMSG_Unload(st);
  st.front().endProgress();
}

bool Write_Stock_File(Station& st, const QString& text, const QString& caller) {
  if (writeFileAtomic(st.files.path("lenfit.stk"), text.toLatin1())) return true;
  Write_Error_Log(st, caller + ": lenfit.stk could not be written");
  MsgBox(st.dialogs(), "lenfit.stk COULD NOT BE WRITTEN.\r\nNO PLAN WAS MADE.",
         msgbox::OkOnly | msgbox::Critical, "Optimization Failure");
  return false;
}

qint16 OPTIMIZE_RUN(Station& st, float minDropLength, int mode) {
  // Only a run that holds the guard touches the files; a caller without one gets one here.
  std::optional<ExchangeFilesGuard> own;
  if (!st.optimizer.EXCHANGE_FILES_BUSY) own.emplace(st);
  const QString cutPath = st.files.path("lenfit.cut");
  // A result left from an earlier run must never pass for this one's: one that cannot be
  // deleted (held open by another program) would be read as this run's.
  for (const QString& name : {QStringLiteral("lenfit.cut"), QStringLiteral("lenfit.yld")}) {
    const QString path = st.files.path(name);
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
      Write_Error_Log(st, "OPTIMIZE_RUN: " + name + " of an earlier run could not be deleted");
      return Optimization_Failure(st, name + " COULD NOT BE DELETED.\r\nNO PLAN WAS MADE.");
    }
  }
  Delay(st.clock(), 0.3);

  QProcess external;
  const QString program = st.files.path(kExternalProgram);
  const bool useExternal = External_Optimizer_Present(st);
  if (useExternal) {
    // Started directly with no arguments in the program folder, never through a shell.
    external.setWorkingDirectory(st.files.root());
    external.setProgram(program);
    external.setArguments({});
    external.start();
    if (!external.waitForStarted(5000)) {
      // Told as every program start that fails is told, with the program's path.
      Write_Error_Log(st, "OPTIMIZE_RUN: " + external.errorString());
      Close_Optimizer_Progress(st);
      MsgBox(st.dialogs(), StartFailureText(start_result::InvalidProgram), msgbox::OkOnly,
             "Error running " + program);
      return 0;
    }
  } else {
    const bool renumber = mode == -1;
    const double minDrop = renumber || minDropLength == 0 ? 24.0 : double(minDropLength);
    // The library's run, as C_LINEAR_OPTIMIZER makes it, with how the solve ended for the
    // status log.
    cutopt::RunOptions options;
    options.minDrop = minDrop;
    options.fraction = 0.9;
    cutopt::SolveReport report;
    const int rc = cutopt::optimizeFolder(st.files.root(), options, nullptr, &report);
    Log_Library_Solve(st, report);
    if (rc != 0) return Optimization_Failure(st);
    if (renumber) RENUMBER_OPT_STOCK(st);
  }
  Delay(st.clock(), 0.3);

  // Counted in 64 bits: the milliseconds of a time-out of some weeks pass the range of an
  // int, and the wrapped count ended the run at its first look.
  const qint64 timeoutMs = qint64(st.settings.seconds("optimizer/timeout_seconds",
                                                      OptimizerState::kDefaultExternalTimeout)) *
                           1000;
  const qint64 started = st.clock().elapsedMs();
  const int step = st.shell.machineRecord.Mfg_Number == Build::Site100 ? 3 : 1;
  // Set once the program's patterns are complete while it may still be writing its yields.
  bool patternsComplete = false;
  const auto takePlan = [&] {
    if (external.state() != QProcess::NotRunning) external.kill(), external.waitForFinished(1000);
    MATCH_OPT_STOCK(st);
    return qint16(-1);
  };
  for (bool first = true;; first = false) {
    Advance_Optimizer_Progress(st, first ? step : 1);
    // A running program's state is only known once its events have been looked at.
    if (useExternal && external.state() != QProcess::NotRunning) external.waitForFinished(10);
    const bool running = useExternal && external.state() != QProcess::NotRunning;
    std::optional<QStringList> lines;
    if (!QFileInfo::exists(cutPath)) {
      if (!running) return Optimization_Failure(st, "THE OPTIMIZER WROTE NO RESULT");
    } else if (!(lines = Read_Exchange_Lines(cutPath))) {
      // Held by its writer: try again shortly. The plan reader divides by TOTAL_PIECES.
      if (st.optimizer.TOTAL_PIECES == 0) st.optimizer.TOTAL_PIECES = 1;
    } else {
      patternsComplete = false;
      for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString& line = (*lines)[i];
        if (line.contains("OUT OF STOCK")) {
          if (running) external.kill(), external.waitForFinished(1000);
          return Optimization_Failure(st);
        }
        if (line.contains("END OF RUN")) {
          const QString fault = resultFault(lines->mid(0, i), st.files.path("lenfit.stk"));
          if (!fault.isEmpty()) {
            if (running) external.kill(), external.waitForFinished(1000);
            Write_Error_Log(st, "OPTIMIZE_RUN: the optimizer's result is no plan: " + fault);
            return Optimization_Failure(
                st, "THE OPTIMIZER'S RESULT DOES NOT MATCH THE PIECES ASKED FOR");
          }
          // The records and reports read the yields next: a program still at work may be
          // writing them after its patterns, and is stopped only once they are all there
          // (or at the time-out), never in the middle of them.
          patternsComplete = running && !yieldsComplete(st.files.path("lenfit.yld"), i - 1);
          if (!patternsComplete) return takePlan();
          break;
        }
      }
      // The file is complete only with its end line; a program that ended without
      // writing one has failed, and so has a library call that left none.
      if (!running && !patternsComplete)
        return Optimization_Failure(
            st, useExternal ? "THE OPTIMIZER STOPPED WITHOUT A RESULT" : "OUT OF STOCK");
    }
    if (st.clock().elapsedMs() - started > timeoutMs) {
      if (patternsComplete) {
        Write_Error_Log(st,
                        "OPTIMIZE_RUN: the optimizer program was stopped before it wrote "
                        "the yields of all its patterns");
        return takePlan();
      }
      external.kill();
      external.waitForFinished(1000);
      Write_Error_Log(st, "OPTIMIZE_RUN: the optimizer program did not finish in time");
      return Optimization_Failure(st, "THE OPTIMIZER DID NOT FINISH IN TIME");
    }
    Delay(st.clock(), lines ? 0.5 : 0.1);
  }
}

void MATCH_OPT_STOCK(Station& st) {
  const auto stk = Read_Exchange_Lines(st.files.path("lenfit.stk"));
  const auto cut = Read_Exchange_Lines(st.files.path("lenfit.cut"));
  if (!stk || !cut || cut->isEmpty()) return;
  QStringList f = Exchange_Fields(stk->join(QString()));
  const int S = Exchange_Count(f.value(1), f.size() / 4 + 1);
  QStringList listed;
  for (int k = 1; k <= S; ++k) listed << Format(Val(f.value(4 * k - 2).trimmed()), "###.0##");
  QStringList lines = *cut;
  const int n = Exchange_Count(lines[0], lines.size());
  for (int i = 1; i <= n && i < lines.size(); ++i) {
    const QStringList pf = Exchange_Fields(lines[i]);
    const double length = Val(pf.value(1));
    if (pf.size() < 2 || listed.contains(Format(length, "###.0########"))) continue;
    for (const QString& entry : listed) {
      if (std::fabs(Val(entry) - length) < 0.015625) {
        // Only the stock length is replaced: a piece number of the same digits stays.
        QStringList nf = pf;
        nf[1] = entry;
        lines[i] = nf.join('\\') + '\\';
        break;
      }
    }
  }
  Write_Exchange_Lines(st.files.path("lenfit.cut"), lines.mid(0, n + 2));
}

void PRE_SORT_LENFIT(Station& st) {
  const QString cutPath = st.files.path("lenfit.cut");
  if (!QFileInfo::exists(cutPath)) {
    const QString canopt = st.files.path("canopt.cut");
    if (QFileInfo::exists(canopt)) QFile::copy(canopt, cutPath);
    Delay(st.clock(), 0.1);
  }
  const auto lines = Read_Exchange_Lines(cutPath);
  if (!lines || lines->isEmpty()) return;
  QStringList patterns;
  QString endLine;
  int i = 1;
  for (; i < lines->size(); ++i) {
    const QString& l = (*lines)[i];
    if (l.contains("END OF RUN") || l.contains("OUT OF STOCK")) {
      endLine = l;
      break;
    }
    patterns << l;
  }
  if (endLine.isNull()) return;  // an unfinished file is left as it is
  const bool dropsFirst = st.shell.options.DROPS_FIRST != 0;
  auto key = [](const QString& l, int field) { return Val(Exchange_Fields(l).value(field)); };
  std::stable_sort(patterns.begin(), patterns.end(), [&](const QString& a, const QString& b) {
    const double ra = key(a, 0), rb = key(b, 0);
    if (ra != rb) return dropsFirst ? ra < rb : ra > rb;
    const double la = key(a, 1), lb = key(b, 1);
    return dropsFirst ? la < lb : la > lb;
  });
  Write_Exchange_Lines(cutPath, QStringList{(*lines)[0]} + patterns + QStringList{endLine});
}

void RENUMBER_OPT_STOCK(Station& st) {
  const auto cut = Read_Exchange_Lines(st.files.path("lenfit.cut"));
  const auto stk = Read_Exchange_Lines(st.files.path("lenfit.stk"));
  if (!cut || !stk || cut->isEmpty()) return;
  const int n = Exchange_Count((*cut)[0], cut->size());
  if (n <= 0 || cut->size() < n + 2) return;
  const QStringList patterns = cut->mid(1, n);
  const QString endLine = (*cut)[n + 1];
  const QStringList f = Exchange_Fields(stk->join(QString()));
  const int S = Exchange_Count(f.value(1), f.size() / 4 + 1);
  std::vector<bool> taken(size_t(n), false);
  QStringList ordered;
  for (int k = 1; k <= S; ++k) {
    const double length = Val(f.value(4 * k - 2).trimmed());
    for (int j = 0; j < n; ++j) {
      if (!taken[j] && Val(Exchange_Fields(patterns[j]).value(1)) == length) {
        taken[j] = true;
        ordered << patterns[j];
        break;
      }
    }
  }
  // Patterns that no stock entry takes keep their order after the others, so none is lost.
  for (int j = 0; j < n; ++j)
    if (!taken[j]) ordered << patterns[j];
  Write_Exchange_Lines(st.files.path("lenfit.cut"),
                       QStringList{(*cut)[0]} + ordered + QStringList{endLine});
}
