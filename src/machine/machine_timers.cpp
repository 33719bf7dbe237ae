/*
 * Holds a timer entry to its limits, recognises keypad requests that exempt it, and converts
 * entries to numbers.
 */
#include "machine/machine_timers.h"

#include "services/basic.h"
#include "services/lengths.h"
#include "shell/parameters.h"

QString Timer_Checked(const Parameters& p, int timer, const QString& text) {
  // Here `timer` counts from 0; numbers outside 0 to 9 use the nearest timer's limits.
  const size_t i = size_t(qBound(0, timer, 9));
  QString checked = text;
  if (float(Val(checked)) < p.TIMER_MIN[i]) checked = SingleText(p.TIMER_MIN[i]);
  if (float(Val(checked)) > p.TIMER_MAX[i]) checked = SingleText(p.TIMER_MAX[i]);
  return checked;
}

bool Timer_Entry_Kept(qint16 keypadRequest) {
  return keypadRequest >= 33 && keypadRequest <= 43;
}

float Timer_Value(const QString& text) {
  QString decimal = text;
  GET_DECIMAL(decimal);
  return float(Val(decimal));
}
