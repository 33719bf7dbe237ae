#pragma once

#include <QString>

class Station;

// The order files of a networked station: order files "*.dat" and update files "*.upd"
// waiting in the order folder become or change the cut lists named after them.

// The order folder: "G:\<station>\" on the server drive, or NETWORK_PATH while the network
// is down or the path is on A: or D:. Empty when it is not there, and when NETWORK_PATH is
// blank, "NONE" or relative.
QString Order_Folder(Station& st);
// The list an order or update file belongs to: its name before the first ".", blanks
// removed and "-" made "_".
QString Order_File_List_Name(const QString& fileName);

// Every order file waiting becomes a list of cutlist.mdb named after the file (a list of that
// name is replaced), its rows made and stored in one step; the file is then kept in the two
// MergeBak folders and removed. A file that cannot be read or stored, or that the share will
// not let be removed, ends the merge with a message and stays where it is. A file the peer
// is still writing (written to since it was listed, or empty) is left for a later run and the
// files after it are taken. Progress goes to the screen in front.
void MERGE_ORDER_FILES(Station& st);
// Every update file waiting changes the matching rows of the list of its name or adds rows,
// all of one file in one step, and is then removed; a file that cannot be removed is not
// applied, and one the peer is still writing is left, as in the merge. Nothing happens while
// NETWORK_PATH is on A: or D:.
void UPDATE_ORDER_FILES(Station& st);

// The schedule station's work when the list manager opens: lists older than 28 days are
// removed here and from the station's mirror on the server drive (while the network is up),
// then the waiting order files are merged and the update files applied. Each step's text
// goes to the screen in front first (showPanelText).
void Prepare_Schedules(Station& st);
