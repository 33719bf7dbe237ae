#pragma once

class Station;

// The photo-eye calibration a load asks for after Alt+C on the production screen (with
// "PHOTO_EYE.txt" present): the operator enters the length the stock really measures, and
// the photo eye's distance to the saw is corrected by the difference and saved. Cancel or a
// text that is not a number changes nothing and leaves the request pending for the next load.
enum class Calibration {
  NotAsked,   // no request, or no photo eye: the load goes on
  Done,       // the distance was corrected and saved
  Cancelled,  // nothing changed; the request stays
};
Calibration Photo_Eye_Calibration(Station& st, float measuredLength);
