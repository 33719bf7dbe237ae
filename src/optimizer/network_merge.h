#pragma once

class Station;

// The schedule station's work when the list manager opens: lists older than 28 days are
// removed here and from the station's mirror on the server drive (while the network is up).
// Each step's text goes to the screen in front first (showPanelText).
void Prepare_Schedules(Station& st);
