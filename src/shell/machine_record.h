#pragma once

#include <QString>
#include <QtGlobal>

#include "shell/builds.h"

// The machine record: what kind of machine this build drives. Stored as 40 bytes,
// little-endian, in kelvane.fle in the program folder; read once at start and written
// when the options screen closes with DONE.
//
// The record's demonstration flag is not held here: the one running flag is
// ShellState::DEMO (the options row overrides the stored value at every start).
struct MACHINE_RECORD {
  qint32 reserved0 = 0;  // offset 0, written back as read
  qint16 DUAL = 0;       // offset 4; 1: dual machine
  qint16 reserved6 = 0;  // offset 6, written back as read
  // offset 8: DEMO, see ShellState::DEMO
  qint16 Max_Axis = 0;          // offset 10; number of axes, 1 to 4 (0 until a record exists)
  qint16 Pusher = 0;            // offset 12; 1: pusher machine
  qint16 Fabricate = 0;         // offset 14; 1: notcher build; 0, 3 and 5 also tested
  qint16 AUTOMATIC = 0;         // offset 16; 1: engines run the saw scripts themselves
  qint16 WND_LIST_MODE = 0;     // offset 18; window-file handling of cut lists
  qint16 TESTING = 0;           // offset 20; test mode of the single-position screen
  qint16 Machine_TYPE = 0;      // offset 22; machine number within a customer build
  QString MyKey;                // offset 24 (32-bit); master passkey as decimal text
  qint16 Decimal_Flag = 0;      // offset 28 (32-bit); non-zero: lengths as decimal text
  float Program_Ver = 0;        // offset 32; above 2.0 the material screen shows optimize
  float Offset_Correction = 0;  // offset 36 (16-bit); reference offset of length display
  qint16 Mfg_Number = 0;        // offset 38; build code of site-specific behaviour (Build::)
};
