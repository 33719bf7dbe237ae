// drops_bench [--days n] [--lists n] [--windows n] [--seed n]
//
// A week at the line with the drop racks: every day brings seeded window orders (one cut
// list each, frames and sashes in white); each part of a list is optimized through the
// program's optimizer run on the stock the racks offer (the mill lengths of the STOCK rack
// and every drop), its sticks are taken out of their slots, and the drop of every stick is
// filed back into the racks, so the next list can use it. The same orders are cut a second
// time from mill stock alone. Prints per day and for the week the mill sticks per 1000
// pieces with and without drop reuse, and how full the drop racks are.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "optimizer/drop_racks.h"
#include "optimizer/drop_stock.h"
#include "optimizer/optimize_run.h"
#include "optimizer/rack_edits.h"
#include "services/basic.h"
#include "services/codepage.h"
#include "services/station.h"

namespace {

const QString kFinish = QStringLiteral("WHITE");
const QStringList kParts{QStringLiteral("FRAME"), QStringLiteral("SASH")};
constexpr float kMill = 192, kTrim = 0.5f, kKerf = 0.125f;

// Answers every dialog with OK; the simulation has no operator.
class NoOperator : public DialogSeam {
 public:
  DialogReply ask(const DialogRequest& request, const std::function<DialogReply()>&) override {
    std::fprintf(stderr, "drops_bench: %s\n", qPrintable(request.text));
    return {msgbox::Ok, request.defaultText};
  }
};

// One cut list: the pieces of each part, in sixteenths of an inch.
using CutList = std::map<QString, std::vector<double>>;

std::vector<std::vector<CutList>> weekOfOrders(int days, int lists, int windows, unsigned seed) {
  std::mt19937 rng(seed);
  auto sixteenths = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo * 16, hi * 16)(rng) / 16.0;
  };
  std::vector<std::vector<CutList>> week(static_cast<size_t>(days));
  for (auto& day : week) {
    for (int l = 0; l < lists; ++l) {
      CutList list;
      const int count = std::uniform_int_distribution<int>(windows / 2, windows * 3 / 2)(rng);
      for (int w = 0; w < count; ++w) {
        const double width = sixteenths(18, 60), height = sixteenths(24, 78);
        for (double piece : {width, width, height, height}) list[kParts[0]].push_back(piece);
        for (double piece : {width - 2.25, width - 2.25, height / 2 - 1.5, height / 2 - 1.5})
          list[kParts[1]].push_back(piece);
      }
      day.push_back(list);
    }
  }
  return week;
}

struct Tally {
  int pieces = 0, millSticks = 0, dropSticks = 0, stored = 0, discarded = 0, unknown = 0;
  void add(const Tally& t) {
    pieces += t.pieces;
    millSticks += t.millSticks;
    dropSticks += t.dropSticks;
    stored += t.stored;
    discarded += t.discarded;
    unknown += t.unknown;
  }
};

// The station of one run: a drop rack for short and one for long drops, the STOCK rack with
// the mill length of each part.
class Line {
 public:
  explicit Line(bool reuse) : reuse_(reuse) {
    st_ = std::make_unique<Station>(dir_.path(), std::make_unique<ManualClock>(),
                                    std::make_unique<NoOperator>());
    Parameters& p = st_->shell.params;
    p.MAT_STOCK_SIZE[0] = kMill;
    p.MAT_TRIM[0] = kTrim;
    p.MAT_SAW_KERF[0] = kKerf;
    p.MAT_MAX_MULTIPLES[0] = 1;
    p.DROP_TRACKING = -1;
    st_->shell.CONTROLLER_TYPE = 99;  // unattended: no placing message to confirm
    st_->optimizer.GROUP[0] = 1;
    if (!reuse) return;
    makeRack("SHORTS", 10, 4, {"ALL", "1", "18", "48"});
    makeRack("LONGS", 12, 4, {"ALL", "2", "48", "190"});
    QString stock = QStringLiteral("STOCK");
    Create_DROPBIN(*st_, stock);
    Database db;
    openDropBinsDatabase(*st_, db);
    for (int i = 0; i < kParts.size(); ++i)
      db.exec(QStringLiteral("UPDATE STOCK SET NAME = ?, FINISH = ?, QTY = 30000, LENGTH = ? "
                             "WHERE BIN_NUMBER = ? AND SLOT = 1"),
              {kParts[i], kFinish, double(kMill), i + 1});
  }

  Tally cut(const CutList& list) {
    Tally t;
    for (auto it = list.begin(); it != list.end(); ++it) t.add(cutPart(it->first, it->second));
    return t;
  }

  // Filled drop slots and all drop slots.
  std::pair<int, int> fill() {
    Database db;
    openDropBinsDatabase(*st_, db);
    int filled = 0, total = 0;
    for (const QString& rack : {QStringLiteral("SHORTS"), QStringLiteral("LONGS")}) {
      filled +=
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE QTY > 0").arg(rack)).toInt();
      total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(rack)).toInt();
    }
    return {filled, total};
  }

 private:
  void makeRack(const QString& name, int bins, int perBin, const RackSettingsEdit& settings) {
    QList<NewSlot> rows;
    for (qint16 b = 1; b <= bins; ++b)
      for (qint16 s = 1; s <= perBin; ++s) rows.push_back({b, s});
    QString made = name;
    Create_Rack_With_Slots(*st_, made, rows, settings.products);
    Write_Rack_Settings(*st_, made, settings);
  }

  Tally cutPart(const QString& part, std::vector<double> pieces) {
    Station& st = *st_;
    Tally t;
    t.pieces = int(pieces.size());
    st.shell.params.CUR_PART_NAME[0] = part;
    std::sort(pieces.begin(), pieces.end(), std::greater<>());
    std::vector<std::pair<double, int>> entries;  // distinct lengths, longest first
    for (double p : pieces) {
      if (!entries.empty() && entries.back().first == p)
        ++entries.back().second;
      else
        entries.push_back({p, 1});
    }
    QString stock;
    if (reuse_) {
      Sort_DropBins(st, 0);
      int rail = 0;
      stock = Get_Available_Drops(st, part, kFinish, rail, dropmode::AllRacks);
    } else {
      stock = QStringLiteral("1\\") + Format(kMill - kTrim, "##.###") +
              QStringLiteral("\\9999\\99\\") + Format(kKerf, "##.###") + '\\';
    }
    QString file = QStringLiteral("1\\") + stock + QString::number(entries.size()) + '\\';
    for (const auto& [length, qty] : entries)
      file += QString::number(qty) + '\\' + PlainForm(length) + '\\';
    writeFileAtomic(st.files.path("lenfit.stk"), file.toLatin1());
    const float minDrop = reuse_ ? Get_MinDropSize(st, part, 0) : 0;
    if (OPTIMIZE_RUN(st, minDrop, 0) != -1) {
      std::fprintf(stderr, "drops_bench: no plan for %s\n", qPrintable(part));
      std::exit(1);
    }
    const auto text = readTextFile(st.files.path("lenfit.cut"));
    const QStringList lines = splitLines(text.value_or(QString()));
    const int patterns = int(Val(lines.value(0)));
    for (int i = 1; i <= patterns; ++i) {
      const QStringList f = lines.value(i).split('\\');
      const int repeat = int(Val(f.value(0)));
      const double usable = Val(f.value(1));
      double used = 0;
      for (int k = 2; k < f.size() && !f[k].isEmpty(); ++k)
        used += entries[size_t(Val(f[k])) - 1].first + kKerf;
      for (int r = 0; r < repeat; ++r) takeStickAndFileItsDrop(part, f.value(1), usable - used, t);
    }
    return t;
  }

  // What the plan reader and the run do with one stick: find and reserve its slot, take it
  // out, cut it, file its drop.
  void takeStickAndFileItsDrop(const QString& part, const QString& stockText, double drop,
                               Tally& t) {
    Station& st = *st_;
    if (!reuse_) {
      ++t.millSticks;
      return;
    }
    QString length = stockText;
    const QString location = Find_Drop_Location(st, length, 0, 1, kFinish);
    DropRail& r = st.optimizer.drops.rail[0];
    if (location == QLatin1String("UNKNOWN") || location.isEmpty()) {
      ++t.unknown;
      ++t.millSticks;
    } else {
      (r.DataDrop == QLatin1String("STOCK") ? t.millSticks : t.dropSticks)++;
      const double pull = Round_Tenth(Val(length) + kTrim);
      RailWork& w = st.run.rail[0];
      w.lst_BinName.fill({r.DataDrop});
      w.lstStartSize.fill({QString::number(pull)});
      w.lst_Qty.fill({QStringLiteral("1")});
      w.lst_FINISH.fill({kFinish});
      for (RailList* l : {&w.lst_BinName, &w.lstStartSize, &w.lst_Qty, &w.lst_FINISH}) l->index = 0;
      Remove_Drop(st, 0, float(pull));
    }
    if (Store_DROP(st, Format(drop, "0.###"), QStringLiteral("1"), part, kFinish, 0, 0) == -1)
      ++t.stored;
    else
      ++t.discarded;
  }

  bool reuse_;
  QTemporaryDir dir_;
  std::unique_ptr<Station> st_;
};

double perThousand(int sticks, int pieces) {
  return pieces ? 1000.0 * sticks / pieces : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int days = 5, lists = 8, windows = 12;
  unsigned seed = 2026;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool value = i + 1 < argc;
    if (!std::strcmp(a, "--days") && value)
      days = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--lists") && value)
      lists = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--windows") && value)
      windows = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--seed") && value)
      seed = unsigned(std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: drops_bench [--days n] [--lists n] [--windows n] [--seed n]\n");
      return 2;
    }
  }
  const auto week = weekOfOrders(days, lists, windows, seed);
  Line withRacks(true), millOnly(false);
  std::printf("%-5s %7s %12s %12s %11s %8s %10s %12s\n", "day", "pieces", "mill/1000", "mill/1000",
              "drops used", "stored", "discarded", "rack fill");
  std::printf("%-5s %7s %12s %12s %11s %8s %10s %12s\n", "", "", "with racks", "mill only", "", "",
              "", "");
  Tally weekWith, weekWithout;
  for (size_t d = 0; d < week.size(); ++d) {
    Tally with, without;
    for (const CutList& list : week[d]) {
      with.add(withRacks.cut(list));
      without.add(millOnly.cut(list));
    }
    weekWith.add(with);
    weekWithout.add(without);
    const auto [filled, total] = withRacks.fill();
    std::printf("%-5zu %7d %12.1f %12.1f %11d %8d %10d %6d/%-5d\n", d + 1, with.pieces,
                perThousand(with.millSticks, with.pieces),
                perThousand(without.millSticks, without.pieces), with.dropSticks, with.stored,
                with.discarded, filled, total);
    std::fflush(stdout);
  }
  const double a = perThousand(weekWith.millSticks, weekWith.pieces);
  const double b = perThousand(weekWithout.millSticks, weekWithout.pieces);
  const auto [filled, total] = withRacks.fill();
  std::printf(
      "\nweek: %d pieces; mill sticks per 1000 pieces %.1f with drop reuse, %.1f without "
      "(%.1f %% fewer); %d drops used, %d filed, %d discarded; rack fill at the end %d of %d "
      "slots (%.0f %%)%s\n",
      weekWith.pieces, a, b, b > 0 ? 100.0 * (b - a) / b : 0.0, weekWith.dropSticks,
      weekWith.stored, weekWith.discarded, filled, total, total ? 100.0 * filled / total : 0.0,
      weekWith.unknown
          ? qPrintable(QStringLiteral("; %1 sticks found in no slot").arg(weekWith.unknown))
          : "");
  return weekWith.unknown ? 1 : 0;
}
