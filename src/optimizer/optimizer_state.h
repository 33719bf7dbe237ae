#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

#include "optimizer/drop_rack_state.h"
#include "services/clock.h"

class Station;

// How the material screen ended the choice a caller waited for.
enum class MaterialChoice { Chosen, Cancelled };

// The state that this subsystem owns for the whole run; a part of the Station.
struct OptimizerState {
  // Material selection: the axis being chosen or loaded, -1 while the material screen
  // waits for a choice, -1 when the choice is to start the optimization of the axis.
  qint16 MATERIAL_AXIS = 0;
  qint16 MATERIAL_SELECT_PENDING = 0;
  qint16 OPTIMIZE_AFTER_SELECT = 0;
  // Set when the material screen was closed without a choice.
  bool MATERIAL_SELECT_CANCELLED = false;
  // The material screen and the part selection while they are loaded.
  QPointer<QWidget> materialScreen;
  QPointer<QWidget> partSelectionScreen;
  // The production screen's START, which the part selection of an unattended station
  // presses once the part it handed over is optimized.
  std::function<void(Station&)> pressStart;

  // Waits, letting window events run, until the material screen ends the choice it holds
  // open: Chosen after SELECT PART, Cancelled when the screen was closed any other way.
  // Returns at once when no choice is open.
  MaterialChoice waitForMaterialChoice(Clock& clock) const {
    while (MATERIAL_SELECT_PENDING == -1) clock.idle(50);
    return MATERIAL_SELECT_CANCELLED ? MaterialChoice::Cancelled : MaterialChoice::Chosen;
  }

  // The parts of the per-axis material record that are not kept between runs (the others
  // live with the parameter values: CUR_PART_NAME, MAT_STOCK_SIZE, ...).
  std::array<qint16, 4> GROUP{};
  std::array<qint16, 4> MAT_OPTIMIZE{};
  std::array<float, 4> MAT_STR_TEMP{};

  // The part selection's "Use Drops": the rail is optimized on the racks' contents.
  bool USE_DROPS = false;

  // The optimization-record mode: OPTIMIZE records its result in OPTLIST.mdb instead of
  // loading it into the rail, and the plan reader prints a line per pattern. Nothing in the
  // program turns it on.
  bool STORE_OPT_MODE = false;

  // The distinct piece lengths of the rail last optimized (display units) and their
  // quantities, indexed from 1 (element 0 unused): piece entry i of lenfit.stk.
  std::vector<float> UNIQUE_LENGTH{0};
  std::vector<qint32> UNIQUE_QTY{0};
  // The length of a piece number of lenfit.cut; 0 for a number that names no piece (a
  // damaged result).
  float pieceLength(int piece) const {
    return piece > 0 && piece < int(UNIQUE_LENGTH.size()) ? UNIQUE_LENGTH[size_t(piece)] : 0;
  }
  // Number of pieces of the rail being optimized; the plan reader divides by it.
  qint32 TOTAL_PIECES = 0;

  // Set while a run works on the optimizer's exchange files (ExchangeFilesGuard).
  bool EXCHANGE_FILES_BUSY = false;

  // The drop racks' per-rail lists and status texts.
  DropRackState drops;

  // The progress bar of the message window while the optimizer runs (1 to 99).
  int OPT_PROGRESS = 0;

  // How long the external optimizer program may run before it is stopped, in seconds
  // (station setting "optimizer/timeout_seconds").
  static constexpr int kDefaultExternalTimeout = 120;
};
