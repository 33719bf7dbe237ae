#pragma once

class Station;

// The photo-eye calibration a measured load asks for after Alt+C on the production screen
// (the automatic run's load and the fabrication-sequence run): the operator enters the length
// the stock really measures, and the rail's photo-eye distance to the saw is corrected by the
// difference and saved. Cancel or a text that is not a number changes nothing and leaves the
// request pending for the next load.
enum class Calibration {
  NotAsked,   // no request: the load goes on
  Done,       // the distance was corrected and saved
  Cancelled,  // nothing changed; the request stays
};
Calibration Photo_Eye_Calibration(Station& st, int rail, float measuredLength);

// While Measured_Length.LOG exists, a measured load adds "part,length" to it, the line whole or
// not at all.
void Log_Measured_Length(Station& st, int rail, float measuredLength);
