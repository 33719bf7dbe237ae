#pragma once

class Station;

// The drop-bin inventory of the advanced reports: the occupied slots of every rack are
// gathered into the working table BIN_SUM of dropbins.mdb (each slot marked with its rack's
// name), shown in the inventory report until the operator closes it, and BIN_SUM is dropped
// again. Every step goes on whatever failed before it; a rack whose rows cannot be copied
// adds none.
void Show_Drop_Bin_Inventory(Station& st);

// The gathering alone: BIN_SUM made when missing, emptied and filled. False when BIN_SUM
// cannot be made or written.
bool Gather_Bin_Sum(Station& st);
