/*
 * Simulates the machine behind the controller's I/O: axes that move with the clock, outputs with a
 * history, and inputs computed when asked. advanceTo must bring the machine to the present first,
 * since output changes are stamped with that time and delayed inputs look back from it. A text
 * description sets rails, names and idle levels, and the rules that tie inputs to outputs,
 * carriage positions and the emergency stop. Outputs act on inputs through follow rules and have
 * no effect on the axes here.
 */
#include "platform/ports/sim_machine.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// Gives each valid pair of board and bit its own number: board 2, bit 5 is 2 * 32 + 5 = 69.
int key(int board, int bit) {
  return board * SimMachine::kBits + bit;
}
bool validAxis(int a) {
  return a >= 0 && a < SimMachine::kAxes;
}
}  // namespace

void SimMachine::advanceTo(qint64 nowMs) {
  if (nowMs <= nowMs_) return;
  nowMs_ = nowMs;
  // Counting from time 0 loses no fractions: with 256 us samples, 1 ms gives 3 samples and 2 ms
  // gives 7, so the second step runs 4.
  const qint64 total = nowMs * 1000 / periodUs_;
  const qint64 samples = total - samplesDone_;
  samplesDone_ = total;
  if (samples > 0) {
    for (SimAxis& a : axes_) a.run(samples);
  }
}

void SimMachine::setRail(int a, qint64 travel, bool homeLow, qint64 startFromHome) {
  if (!validAxis(a)) return;
  homeLow_[static_cast<size_t>(a)] = homeLow;
  travel = std::max<qint64>(travel, 1);
  startFromHome = std::clamp<qint64>(startFromHome, 0, travel);
  // A home-high rail with travel 1000 and start 200 runs from -1000 to 0 with the carriage at
  // -200.
  if (homeLow)
    axis_(a).setRail(0, travel, startFromHome);
  else
    axis_(a).setRail(-travel, 0, -startFromHome);
}

qint64 SimMachine::distanceFromHome(int a) const {
  const qint64 abs = axis(a).absolute();
  return homeLow_[static_cast<size_t>(a)] ? abs : -abs;
}

qint64 SimMachine::absoluteAt(int a, qint64 distance) const {
  return homeLow_[static_cast<size_t>(a)] ? distance : -distance;
}

void SimMachine::setOutput(int board, int bit, bool on) {
  if (!validAxis(board) || bit < 0 || bit >= kBits) return;
  quint32& bits = outputs_[static_cast<size_t>(board)];
  const quint32 mask = 1u << bit;
  // A repeated level adds no entry, so rewriting an output neither restarts a follow delay nor
  // pushes real changes out of the history.
  if (((bits & mask) != 0) == on) return;
  bits = on ? (bits | mask) : (bits & ~mask);
  std::deque<Change>& h = history_[key(board, bit)];
  // Only the latest 64 changes are kept; outputAt reads off for times before the oldest of them.
  h.push_back({nowMs_, on});
  while (h.size() > 64) h.pop_front();
}

bool SimMachine::output(int board, int bit) const {
  if (!validAxis(board) || bit < 0 || bit >= kBits) return false;
  return (outputs_[static_cast<size_t>(board)] >> bit) & 1u;
}

bool SimMachine::outputAt(int board, int bit, qint64 ms) const {
  const auto it = history_.find(key(board, bit));
  if (it == history_.end()) return false;
  bool on = false;  // outputs start off
  for (const Change& c : it->second) {
    // Entries are in time order because the clock never runs back; a change exactly at ms already
    // counts.
    if (c.atMs > ms) break;
    on = c.on;
  }
  return on;
}

bool SimMachine::input(int board, int bit) const {
  if (!validAxis(board) || bit < 0 || bit >= kBits) return true;
  // The first match decides: a stuck level overrides the rest, then come emergency stop, follow
  // rules, eyes and last the idle level.
  if (const auto it = stuck_.find(key(board, bit)); it != stuck_.end()) return it->second;
  if (board == estopBoard_ && bit == estopBit_) return !estopPressed();
  for (const Follow& f : follows_) {
    if (f.inBoard != board || f.inBit != bit) continue;
    // With a delay of 200, an output switched on at 1000 shows from 1200 on; before that the
    // lookup finds it still off.
    const bool on = outputAt(f.outBoard, f.outBit, nowMs_ - f.delayMs);
    return on != f.activeWhenOn;  // reads 0 while active
  }
  for (const Eye& e : eyes_) {
    if (e.board != board || e.bit != bit) continue;
    const qint64 d = distanceFromHome(e.axis);
    return !(d >= e.from && d <= e.to);
  }
  return (idle_[static_cast<size_t>(board)] >> bit) & 1u;
}

quint32 SimMachine::inputBits(int board) const {
  quint32 bits = 0;
  for (int k = 0; k < kBits; ++k) {
    if (input(board, k)) bits |= 1u << k;
  }
  return bits;
}

QString SimMachine::inputName(int board, int bit) const {
  return inputNames_.count(key(board, bit)) ? inputNames_.at(key(board, bit)) : QString();
}

QString SimMachine::outputName(int board, int bit) const {
  return outputNames_.count(key(board, bit)) ? outputNames_.at(key(board, bit)) : QString();
}

// Applies each line as soon as it parses, so a name must be declared above the lines that use it.
// A bad line changes nothing and is reported with its number, counted from 1. A second call adds
// its follow rules, eyes and jams to the present ones but knows only the names declared in its own
// text.
QStringList SimMachine::loadDescription(const QString& text) {
  QStringList problems;
  std::map<QString, std::pair<int, int>> inputs, outputs;
  // "b.k" or a name declared earlier.
  auto point = [](const QString& word, const std::map<QString, std::pair<int, int>>& names,
                  int& board, int& bit) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d)\\.(\\d{1,2})$"));
    const auto m = pattern.match(word);
    if (m.hasMatch()) {
      board = m.captured(1).toInt();
      bit = m.captured(2).toInt();
      return validAxis(board) && bit < kBits;
    }
    const auto it = names.find(word.toUpper());
    if (it == names.end()) return false;
    board = it->second.first;
    bit = it->second.second;
    return true;
  };
  auto number = [](const QString& word, qint64& out) {
    bool ok = false;
    out = word.toLongLong(&ok);
    return ok;
  };

  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    const int hash = line.indexOf(QLatin1Char('#'));
    if (hash >= 0) line.truncate(hash);
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty()) continue;
    const QString kw = w[0].toLower();
    // Stays false for an unknown keyword, so such a line is reported too.
    bool ok = false;
    int board = 0, bit = 0, board2 = 0, bit2 = 0;
    qint64 a = 0, b = 0, c = 0;
    if (kw == QLatin1String("axis")) {
      // axis <n> travel <counts> home low|high start <counts from home>
      ok = w.size() == 8 && number(w[1], a) && validAxis(int(a)) &&
           w[2].toLower() == QLatin1String("travel") && number(w[3], b) && b > 0 &&
           w[4].toLower() == QLatin1String("home") &&
           (w[5].toLower() == QLatin1String("low") || w[5].toLower() == QLatin1String("high")) &&
           w[6].toLower() == QLatin1String("start") && number(w[7], c);
      if (ok) setRail(int(a), b, w[5].toLower() == QLatin1String("low"), c);
    } else if (kw == QLatin1String("input") || kw == QLatin1String("output")) {
      // input <b.k> <NAME> [idle 0|1]   /   output <b.k> <NAME>
      const bool isInput = kw == QLatin1String("input");
      // The empty name list makes a declaration accept only the b.k form.
      ok = w.size() >= 3 && point(w[1], {}, board, bit);
      if (ok && isInput && w.size() == 5) {
        ok = w[3].toLower() == QLatin1String("idle") && number(w[4], a) && (a == 0 || a == 1);
        if (ok) {
          quint32& idle = idle_[static_cast<size_t>(board)];
          // With idle 0 the input reads 0, which is active, while no rule drives it.
          idle = a ? (idle | (1u << bit)) : (idle & ~(1u << bit));
        }
      } else if (ok) {
        ok = w.size() == 3;
      }
      if (ok) {
        (isInput ? inputs : outputs)[w[2].toUpper()] = {board, bit};
        (isInput ? inputNames_ : outputNames_)[key(board, bit)] = w[2].toUpper();
      }
    } else if (kw == QLatin1String("follow")) {
      // follow <input> <output> <delay ms> [on|off]
      ok = (w.size() == 4 || w.size() == 5) && point(w[1], inputs, board, bit) &&
           point(w[2], outputs, board2, bit2) && number(w[3], a) && a >= 0;
      bool whenOn = true;
      if (ok && w.size() == 5) {
        ok = w[4].toLower() == QLatin1String("on") || w[4].toLower() == QLatin1String("off");
        whenOn = w[4].toLower() == QLatin1String("on");
      }
      if (ok) follows_.push_back({board, bit, board2, bit2, a, whenOn});
    } else if (kw == QLatin1String("eye")) {
      // eye <input> axis <n> from <counts> to <counts>
      ok = w.size() == 8 && point(w[1], inputs, board, bit) &&
           w[2].toLower() == QLatin1String("axis") && number(w[3], a) && validAxis(int(a)) &&
           w[4].toLower() == QLatin1String("from") && number(w[5], b) &&
           w[6].toLower() == QLatin1String("to") && number(w[7], c);
      // Ordering the ends lets the line give them either way round.
      if (ok) eyes_.push_back({board, bit, int(a), std::min(b, c), std::max(b, c)});
    } else if (kw == QLatin1String("estop")) {
      ok = w.size() == 2 && point(w[1], inputs, board, bit);
      if (ok) estopBoard_ = board, estopBit_ = bit;
    } else if (kw == QLatin1String("jam")) {
      // jam axis <n> at <counts from home>
      ok = w.size() == 5 && w[1].toLower() == QLatin1String("axis") && number(w[2], a) &&
           validAxis(int(a)) && w[3].toLower() == QLatin1String("at") && number(w[4], b);
      // Uses the home side known now, so a home-high axis must be described above its jam: 300
      // then becomes -300.
      if (ok) jam(int(a), b);
    }
    if (!ok) problems << QStringLiteral("line %1: %2").arg(n + 1).arg(lines[n].trimmed());
  }
  return problems;
}
