#pragma once

class Station;

// The list report of the list in SELECTED_LIST: its rows by part and finish, titled with the
// list's name, beside the screens. Nothing when the list is not in the list database.
void Show_Cut_List_Report(Station& st);
