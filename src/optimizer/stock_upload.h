#pragma once

class Station;

// The stock rack's inventory file UPLOAD.CSV in the station's folder: one line per slot of
// the rack STOCK, "BIN_NUMBER,NAME,FINISH,LENGTH,QTY," and CR LF.

// Writes the file from the rack and says "EXPORT COMPLETE". False (after a message) when
// there is no stock rack or the file cannot be written.
bool Export_Stock_Inventory(Station& st);

// Replaces the rack's slots by the lines of the file, all or nothing: every line is checked
// first (a last line without CR LF counts), and a bad line stops the import with a message
// naming it. The lines of a bin are its slots 1, 2, ... in file order; they accept STOCK; a
// length is cut down to a tenth. False when nothing changed.
bool Import_Stock_Inventory(Station& st);
