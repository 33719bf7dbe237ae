/*
 * Checks how the station starts its serial module network and what it does with it afterwards,
 * against a simulated network that records what it is sent. A test chooses axis count and module
 * types with startSerial, scripts the dialogue answers, then runs NMC_INIT_COMM_PORT, which ends
 * in a validated network, an abandoned start or demonstration mode. The outcome is read back from
 * shell.DEMO, the boxes seen, the error log and the network's counters. The later tests need that
 * start behind them before they send stops, gains, trajectories or outputs, and they let simulated
 * time pass with runFor.
 */
#include <gtest/gtest.h>

#include "common/recording_front_screen.h"
#include "machine/homing.h"
#include "machine/isa_board.h"
#include "machine/machine_fixture.h"
#include "machine/serial_network.h"
#include "shell/options_row.h"

namespace {

// Kept apart from ::testing::Test so that a table test can make a new one for each row. Every row
// then has its own station, network and dialogues, and no reset count or DEMO value carries over
// to the next.
struct SerialRig : MachineFixture {
  std::unique_ptr<RecordingFrontScreen> front;  // the main menu in front
  void hooks() { front = std::make_unique<RecordingFrontScreen>(st); }
  // Demonstration mode as the screen in front was told it: buttons disabled or not.
  std::vector<bool> demoShown() const {
    // Needs hooks() to have run, because front is null until then. A notice other than the exact
    // "buttons off" text gives false, and no notice at all gives an empty list, which the table
    // tells apart.
    std::vector<bool> shown;
    for (const QString& notice : front->told) shown.push_back(notice == "demo, buttons off");
    return shown;
  }
};

struct SerialNetwork : ::testing::Test, SerialRig {};

}  // namespace

// An axis needs a servo and an I/O module, so two modules satisfy one axis but not two, while four
// on one axis are accepted. Too few modules fail on the count. Two I/O modules pass the count and
// fail on the type, with a different box and log line.
TEST_F(SerialNetwork, ValidationTable) {
  struct Case {
    const char* name;
    int maxAxis;
    std::vector<quint8> types;
    QStringList boxes;  // in order
    qint16 demo;
    QString logLine;
    std::vector<bool> demoShown;
    // In this table only a lone module causes a hard reset. The network is initialised again after
    // it, so the expected initCount is always one more than this number.
    int resets;
    std::vector<quint8> afterReset = {};
  } cases[] = {
      {"no modules",
       1,
       {},
       {"Unable to validate controller. 0 Module Found.", "Placing the system in DEMO mode!"},
       -1,
       "SET TO DEMO - Unable to Validate",
       {false},
       0},
      {"one module",
       1,
       {module::Servo},
       {"Unable to validate controller. 1 Module Found.", "Placing the system in DEMO mode!"},
       -1,
       "SET TO DEMO - Unable to Validate",
       {true},
       1},
      {"wrong count",
       2,
       {module::Servo, module::Io},
       {"Unable to validate controller. 2 Module Found.", "Placing the system in DEMO mode!"},
       -1,
       "SET TO DEMO - Unable to Validate",
       {true},
       0},
      {"wrong type",
       1,
       {module::Io, module::Io},
       {"Unable to communicate with VRO3 controller.\n     Check power and cable connections."},
       -1,
       "SET TO DEMO - Unable to COMMUNICATE",
       {},
       0},
      {"good network", 1, {module::Servo, module::Io}, {}, 0, "", {}, 0},
      {"one module, then a good network after the reset",
       1,
       {module::Servo},
       {},
       0,
       "",
       {},
       1,
       {module::Servo, module::Io}},
      {"two networks' worth on one axis",
       1,
       {module::Servo, module::Io, module::Servo, module::Io},
       {},
       0,
       "",
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialRig f;
    f.logErrors();
    f.startSerial(c.maxAxis, c.types);
    // Sets what the network reports once it has been reset. A single servo that becomes servo and
    // I/O starts normally without a box; left as it is, it is still one module after the reset and
    // ends in demonstration mode.
    if (!c.afterReset.empty()) f.network().setModuleTypesAfterHardReset(c.afterReset);
    f.hooks();
    Check_Options_DB(f.st);
    // Cancel matters only for the communication box, where Retry would validate again. The two
    // boxes about the module count lead to demonstration mode with Ok as well.
    for (const QString& box : c.boxes) f.t.dialogs->expect(box, msgbox::Cancel);
    NMC_INIT_COMM_PORT(f.st);
    EXPECT_EQ(f.t.dialogs->seenTexts(), c.boxes);
    EXPECT_EQ(f.st.shell.DEMO, c.demo);
    EXPECT_EQ(f.demoShown(), c.demoShown);
    EXPECT_EQ(f.network().hardResets(), c.resets);
    EXPECT_EQ(f.network().initCount(), c.resets + 1);
    if (c.logLine.isEmpty()) {
      EXPECT_TRUE(f.errorLog().isEmpty());
    } else {
      EXPECT_TRUE(f.errorLog().contains("->" + c.logLine)) << f.errorLog().toStdString();
    }
    // Only the operator's Cancel stores demonstration mode for the next start.
    f.st.shell.DEMO = 0;
    // DEMO was cleared in memory just before, so a -1 after this read can only come from the
    // stored row. A failed count leaves 0 there: the next start tries the network again.
    readOptionsRow(f.st);
    EXPECT_EQ(f.st.shell.DEMO, c.logLine.contains("COMMUNICATE") ? -1 : 0);
    if (c.demo == 0) {
      EXPECT_EQ(f.network().outputDirections(0), 0xF00u) << "bits 8 to 11 are outputs";
    }
  }
}

TEST_F(SerialNetwork, ValidationBoxesCarryTheirTitlesAndButtons) {
  startSerial(1, std::vector<quint8>{module::Io, module::Io});
  // The modules are still of the wrong type at the retry, so the same box returns, and Cancel is
  // what ends the loop.
  t.dialogs->expect("Unable to communicate", msgbox::Retry);
  t.dialogs->expect("Unable to communicate", msgbox::Cancel);
  NMC_INIT_COMM_PORT(st);
  ASSERT_EQ(t.dialogs->seen().size(), 2u);
  EXPECT_EQ(t.dialogs->seen()[0].title, "Communication Problem");
  EXPECT_EQ(t.dialogs->seen()[0].buttons, msgbox::RetryCancel);
  EXPECT_EQ(st.shell.DEMO, -1);
}

// An axis count of 0 is corrected in the machine record itself, and the one servo and I/O pair
// then validates as a one-axis machine.
TEST_F(SerialNetwork, MaxAxisZeroBecomesOne) {
  startSerial(0, std::vector<quint8>{module::Servo, module::Io});
  NMC_INIT_COMM_PORT(st);
  EXPECT_EQ(st.shell.machineRecord.Max_Axis, 1);
  EXPECT_EQ(st.shell.DEMO, 0);
}

TEST_F(SerialNetwork, SerialSettingsComeFromTheIniFolderFirstWithA32BitBaudRate) {
  startSerial(1);
  // The rate 38400 is above 32767, the largest signed 16-bit value, so it would come back negative
  // if it passed through a qint16. Port 2 becomes the name "COM2:".
  t.write("ini/serial.INI", "2,NONE,38400,EVEN,7,2,\r\n");
  NMC_INIT_COMM_PORT(st);
  EXPECT_EQ(network().portName(), "COM2:");
  EXPECT_EQ(network().baud(), 38400);
}

TEST_F(SerialNetwork, MissingOrFreeTextPortAbandonsTheStart) {
  for (const QByteArray& content : QList<QByteArray>{"", "/dev/sda,NONE,9600,NONE,8,1,"}) {
    SerialRig f;
    f.startSerial(1);
    // The empty string stands for a file that is not there, not for an empty file.
    if (content.isEmpty()) {
      QFile::remove(f.t.path("SERIAL.ini"));
    } else {
      f.t.write("SERIAL.ini", content);
    }
    f.t.dialogs->expect("SERIAL.ini", msgbox::Ok);
    NMC_INIT_COMM_PORT(f.st);
    EXPECT_EQ(f.network().initCount(), 0);
    // Settings that cannot be used do not switch the station to demonstration mode; the start just
    // ends after the box, with the network never initialised.
    EXPECT_EQ(f.st.shell.DEMO, 0);
  }
}

TEST_F(SerialNetwork, DemoModeReadsNothingAndShowsNothing) {
  startSerial(1, std::vector<quint8>{});
  st.shell.DEMO = -1;
  // With the file gone, any attempt to read the settings would bring the SERIAL.ini box, so the
  // empty dialogue list shows that none was made.
  QFile::remove(t.path("SERIAL.ini"));
  NMC_INIT_COMM_PORT(st);
  EXPECT_EQ(network().initCount(), 0);
  EXPECT_TRUE(t.dialogs->seen().empty());
}

// A station started in demonstration mode never opened its network; readied once it is out of
// demonstration mode, the network starts and is validated as at a start: the homing runs, or a
// network that is not there puts the station back in demonstration mode with the start's boxes.
// Readied again, or readied after a start, nothing is started twice.
TEST_F(SerialNetwork, ANetworkNotStartedInDemoModeStartsWhenReadiedInNormalMode) {
  const struct {
    const char* name;
    std::vector<quint8> types;
    QStringList boxes;
    qint16 demo;
    bool homed;
  } cases[] = {
      {"modules present", {module::Servo, module::Io}, {}, 0, true},
      {"no modules",
       {},
       {"Unable to validate controller. 0 Module Found.", "Placing the system in DEMO mode!"},
       -1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SerialRig f;
    // Demonstration mode is 1 here and -1 where the program sets it; both keep the network closed.
    f.st.shell.DEMO = 1;
    f.startSerial(1, c.types);
    f.hooks();
    NMC_INIT_COMM_PORT(f.st);
    ASSERT_FALSE(f.network().isOpen());
    // Puts the carriage away from home, so that a distance of 0 at the end can only be the work of
    // the homing.
    f.network().machine().setRail(0, 142000, false, 50000);

    f.st.shell.DEMO = 0;
    for (const QString& box : c.boxes) f.t.dialogs->expect(box, msgbox::Ok);
    Ready_Network(f.st);
    // Cleared so that -1 below can come only from Home_Axis. Without modules the station is
    // already back in demonstration mode by now, and the flag has to stay 0.
    f.st.machine.MACHINE_HOMED = 0;
    Home_Axis(f.st, 0);
    Ready_Network(f.st);  // started once only
    EXPECT_EQ(f.t.dialogs->seenTexts(), c.boxes);
    EXPECT_EQ(f.network().initCount(), 1);
    EXPECT_EQ(f.st.shell.DEMO, c.demo);
    EXPECT_EQ(f.st.machine.MACHINE_HOMED, c.homed ? -1 : 0);
    EXPECT_EQ(f.network().machine().distanceFromHome(0) == 0, c.homed);
    if (c.homed) EXPECT_EQ(f.network().outputDirections(0), 0xF00u) << "bits 8 to 11 are outputs";
  }
}

// With the real hardware setting on, no simulation is created and no module is found. The station
// then takes the same way into demonstration mode as with an empty network.
TEST_F(SerialNetwork, RealHardwareWithoutAModuleDriverFallsBackToDemo) {
  st.settings.setValue("hardware/real", true);
  st.shell.CONTROLLER_TYPE = 3;
  st.shell.machineRecord.Max_Axis = 1;
  t.write("SERIAL.ini", "1,NONE,9600,NONE,8,1,");
  Start_Hardware(st);
  t.dialogs->expect("0 Module Found.", msgbox::Ok);
  t.dialogs->expect("Placing the system in DEMO mode!", msgbox::Ok);
  NMC_INIT_COMM_PORT(st);
  EXPECT_EQ(st.shell.DEMO, -1);
  EXPECT_EQ(st.machine.simulation, nullptr);
}

TEST_F(SerialNetwork, StopRoutinesAndTheirGuards) {
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  qint16 axis = 0;
  NMC_ENABLE_SERVO(st, axis);
  // The record is cumulative and in order: enabling sends 0, 1, 5, the hard stop adds another 5
  // and the plain stop adds 2.
  EXPECT_EQ(network().stopsSent(0), (std::vector<quint8>{0, 1, 5}));
  NMC_AXIS_OFF_HARD(st, 0);
  NMC_AXIS_OFF(st, 0);
  EXPECT_EQ(network().stopsSent(0), (std::vector<quint8>{0, 1, 5, 5, 2}));
  NMC_AXIS_OFF(st, 1);  // a one-axis machine: nothing for axis 1
  NMC_AXIS_OFF_HARD(st, 1);
  EXPECT_TRUE(network().stopsSent(1).empty());
  st.shell.DEMO = -1;
  NMC_AXIS_OFF(st, 0);
  // Still the five stops from before: demonstration mode holds the stop back even though the
  // network is open.
  EXPECT_EQ(network().stopsSent(0).size(), 5u);
}

TEST_F(SerialNetwork, GainRecordHoldsValuesToSixteenBits) {
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  // Values beyond sixteen bits are held at the limit, not wrapped: 40000 becomes 32767, where
  // wrapping would give -25536 and turn the gain's sign round. The arguments after the axis are
  // kp, kd, ki, il and the error limit.
  Send_Gains(st, 0, 40000, 1200, -40000, 10, 16350);
  const SimulatedNetwork::Gains g = network().gains(0);
  EXPECT_EQ(g.kp, 32767);
  EXPECT_EQ(g.kd, 1200);
  EXPECT_EQ(g.ki, -32768);
  EXPECT_EQ(g.il, 10);
  EXPECT_EQ(g.outputLimit, 255);
  EXPECT_EQ(g.currentLimit, 0);
  EXPECT_EQ(g.errorLimit, 16350);
  EXPECT_EQ(g.servoRateDivisor, 1);
  EXPECT_EQ(g.deadBand, 0);
  EXPECT_TRUE(High_Resolution(st, 0));
  // The resolution is judged from the parameter at each call, so a changed STEPINCH counts at once
  // without a new start.
  st.shell.params.STEPINCH[0] = 699.9f;
  EXPECT_FALSE(High_Resolution(st, 0));
}

TEST_F(SerialNetwork, HomingIntoTheHomeStopEndsOnTheFollowingErrorAndResetsToZero) {
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  const qint64 start = network().machine().distanceFromHome(0);
  qint16 axis = 0;
  NMC_ENABLE_SERVO(st, axis);
  // The last argument, an error limit of 40, is what ends this move. The target lies beyond the
  // home stop, so the blocked carriage falls behind its commanded position until the servo
  // switches off.
  Send_Gains(st, 0, 100, 1000, 0, 0, 40);
  // On the network a forward axis homes toward positive counts.
  Send_Trajectory(st, 0, 3000000, 0x8000 * 20, 200 * 20);
  runFor(120000);
  // The counter began at 0, so at the stop it reads exactly the distance travelled. RESET_COUNTER
  // then makes that place the zero.
  EXPECT_EQ(Read_ENCODER(st, 0), start);
  EXPECT_FALSE(network().machine().axis(0).servoIsOn()) << "stopped on the following error";
  RESET_COUNTER(st, 0);
  EXPECT_EQ(Read_ENCODER(st, 0), 0);
  EXPECT_EQ(network().machine().distanceFromHome(0), 0);
}

TEST_F(SerialNetwork, EmergencyStopDialogue) {
  struct Case {
    bool dual;
    QString text;
  } cases[] = {{false,
                "EMERGENCY STOP BUTTON PRESSED\nCheck Power or Release Emergency Stop to "
                "Continue."},
               {true,
                "EMERGENCY STOP ACTIVATED.\nCheck Saw and Controller Power or Release Emergency "
                "Stop to Continue."}};
  for (const Case& c : cases) {
    SerialRig f;
    f.startSerial(1);
    NMC_INIT_COMM_PORT(f.st);
    f.st.shell.machineRecord.DUAL = c.dual ? 1 : 0;
    EXPECT_EQ(NMC_EMERGENCY_STOP(f.st), 0) << "released: no box";
    f.network().machine().setEstop(true);
    // The stop stays pressed, so Retry checks it again and brings the same box, and Cancel gives
    // -1.
    f.t.dialogs->expect(c.text, msgbox::Retry);
    f.t.dialogs->expect(c.text, msgbox::Cancel);
    EXPECT_EQ(NMC_EMERGENCY_STOP(f.st), -1);
    EXPECT_EQ(f.t.dialogs->seen().back().buttons, msgbox::RetryCancel);
  }
}

TEST_F(SerialNetwork, EstopDuringAMoveIsSeenByTheDriver) {
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  qint16 axis = 0;
  NMC_ENABLE_SERVO(st, axis);
  Send_Gains(st, 0, 100, 1000, 0, 0, 2000);
  Send_Trajectory(st, 0, 60000, 300000, 3000);
  // The press is set as a clock time, 500 ms from now. The check after 400 ms must miss it and the
  // one after 100 ms more, exactly at the press, must see it.
  network().machine().pressEstopAt(t.clock->elapsedMs() + 500);
  runFor(400);
  EXPECT_FALSE(Serial_Estop_Active(st));
  runFor(100);
  EXPECT_TRUE(Serial_Estop_Active(st));
  t.dialogs->expect("EMERGENCY STOP BUTTON PRESSED", msgbox::Cancel);
  EXPECT_EQ(NMC_EMERGENCY_STOP(st), -1);
}

TEST_F(SerialNetwork, FailedStatusReadOfTheEstopModuleCountsAsActive) {
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  // Address 2 is the I/O module of axis 0, behind its servo at 1. One read fails and counts as a
  // pressed stop; the next succeeds and reads released, so the failure is not remembered.
  network().failStatusReads(2, 1);
  t.dialogs->expect("Error reading I/O on DRIVE1.", msgbox::Ok);
  EXPECT_TRUE(Serial_Estop_Active(st));
  EXPECT_FALSE(Serial_Estop_Active(st));
}

TEST_F(SerialNetwork, InputsFollowOutputsThroughTheStationsDescription) {
  t.write("machine.sim",
          "output 0.0 CLAMP\n"
          "input 0.3 CLAMPED\n"
          "follow CLAMPED CLAMP 250\n");
  startSerial(1);
  NMC_INIT_COMM_PORT(st);
  ServoNetwork& net = Network(st);
  auto clamped = [&] {
    // Reads the module's status afresh before its bit is looked at, so each call sees the inputs
    // as they are at that moment.
    EXPECT_TRUE(net.NmcReadStatus(IO_MODULE_ADDRESS(0), 1));
    return !net.IoInBitVal(IO_MODULE_ADDRESS(0), 3);  // active while it reads 0
  };
  // Bit 8 is output 0.0 of the description, since the outputs start at bit 8, while input 0.3 is
  // read as bit 3. CLAMPED follows 250 ms later in both directions, so the check right after this
  // line must still find it open.
  net.IoSetOutBit(IO_MODULE_ADDRESS(0), 8);
  EXPECT_FALSE(clamped());
  runFor(250);
  EXPECT_TRUE(clamped());
  EXPECT_TRUE(net.IoInBitVal(IO_MODULE_ADDRESS(0), 8)) << "the output reads back";
  net.IoClrOutBit(IO_MODULE_ADDRESS(0), 8);
  runFor(250);
  EXPECT_FALSE(clamped());
}
