// The label layer against a real CUPS scheduler: a private cupsd with its own
// configuration, spool and socket in a temporary folder (nothing system-wide), one raw
// queue "VRO1" whose device is a file. A tag printed through the station's real path must
// arrive in that file byte for byte as the capturing sink saw it. A second queue, "LASER",
// stands for the office printer the reports are printed on: A4 by default, and unable to
// print to the paper's edge.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "records/label_print.h"
#include "records/label_rig.h"
#include "records/tags.h"
#include "services/station.h"

#if __has_include(<cups/cups.h>)
#include <cups/cups.h>
#define HAVE_CUPS_HEADERS 1
#endif

namespace {

#ifdef HAVE_CUPS_HEADERS

// A queue without a driver would get no filter at all, and a scheduler hands a file
// device nothing without one; this description gives raw jobs the pass-through filter.
const char* const kRawPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LABEL.PPD"
*Manufacturer: "Test"
*Product: "(Label)"
*ModelName: "Label"
*ShortNickName: "Label"
*NickName: "Label"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Label
*PageSize Label/Label: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Label
*PageRegion Label/Label: ""
*CloseUI: *PageRegion
*DefaultImageableArea: Label
*ImageableArea Label/Label: "0 0 288 144"
*DefaultPaperDimension: Label
*PaperDimension Label/Label: "288 144"
)ppd";

const char* const kLaserPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LASER.PPD"
*Manufacturer: "Test"
*Product: "(Laser)"
*ModelName: "Laser"
*ShortNickName: "Laser"
*NickName: "Laser"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize Letter/Letter: ""
*PageSize A4/A4: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion Letter/Letter: ""
*PageRegion A4/A4: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea Letter/Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";

class PrivateCups {
 public:
  // Empty when the scheduler runs, else why it does not.
  QString start() {
    if (!root_.isValid()) return "no temporary folder";
    // The scheduler's filters run as its unprivileged user and must reach the spool.
    QFile::setPermissions(root_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    const QString cupsd = QStandardPaths::findExecutable(
        "cupsd", {"/usr/sbin", "/usr/local/sbin", "/sbin", "/usr/bin"});
    if (cupsd.isEmpty()) return "cupsd not found: scripts/setup installs the cups-daemon package";
    if (!QFileInfo::exists("/usr/lib/cups/filter/gziptoany"))
      return "the gziptoany filter is missing: scripts/setup installs cups-core-drivers";
    for (const char* d : {"conf/ppd", "spool", "tmp", "cache", "state", "log", "out"})
      QDir().mkpath(path(d));
    QFile::setPermissions(path("out"), QFileDevice::Permissions(0x7777));

    QString files = QString(
                        "ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\n"
                        "StateDir %5\nErrorLog %6\nAccessLog %7\nPageLog %8\n"
                        "FileDevice Yes\n")
                        .arg(path("conf"), path("spool"), path("tmp"), path("cache"), path("state"),
                             path("log/error_log"), path("log/access_log"), path("log/page_log"));
    if (geteuid() != 0) {  // an ordinary user runs the scheduler as itself
      const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
      const QString group = QString::fromLocal8Bit(getgrgid(getegid())->gr_name);
      files += QString("User %1\nGroup %2\nSystemGroup %2\n").arg(user, group);
    }
    write("conf/cups-files.conf", files);
    write("conf/cupsd.conf", QString("Listen %1\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                                     "DefaultAuthType None\n<Location />\nOrder allow,deny\n"
                                     "Allow all\n</Location>\n")
                                 .arg(socket()));
    write("conf/printers.conf", QString("<Printer VRO1>\nInfo label test\nDeviceURI file://%1\n"
                                        "State Idle\nAccepting Yes\nShared No\n</Printer>\n"
                                        "<Printer LASER>\nInfo report test\nDeviceURI file://%2\n"
                                        "State Idle\nAccepting Yes\nShared No\n</Printer>\n")
                                    .arg(output(), path("out/laser.prn")));
    write("conf/ppd/VRO1.ppd", kRawPpd);
    write("conf/ppd/LASER.ppd", kLaserPpd);

    cupsd_.setProgram(cupsd);
    cupsd_.setArguments({"-f", "-c", path("conf/cupsd.conf"), "-s", path("conf/cups-files.conf")});
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.start();
    if (!cupsd_.waitForStarted(5000)) return "cupsd did not start: " + cupsd_.errorString();

    cupsSetServer(socket().toLocal8Bit().constData());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
      if (cupsd_.state() != QProcess::Running)
        return "cupsd ended at once: " + QString::fromLocal8Bit(cupsd_.readAll()) + log();
      if (QFileInfo::exists(socket())) {
        http_t* http = httpConnect2(socket().toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (http) {
          httpClose(http);
          return {};
        }
      }
      QThread::msleep(20);
    }
    return "cupsd did not open its socket within 15 s" + log();
  }

  ~PrivateCups() {
    if (cupsd_.state() == QProcess::Running) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
      cupsd_.waitForFinished(2000);
    }
  }

  QString output() const { return path("out/vro1.prn"); }
  QString socket() const { return path("cups.sock"); }
  QString log() const {
    QFile f(path("log/error_log"));
    return f.open(QIODevice::ReadOnly) ? "\nerror_log:\n" + QString::fromLocal8Bit(f.readAll())
                                       : QString();
  }

 private:
  QString path(const QString& relative) const { return root_.filePath(relative); }
  void write(const QString& relative, const QString& text) const {
    QFile f(path(relative));
    if (f.open(QIODevice::WriteOnly)) f.write(text.toLocal8Bit());
  }

  QTemporaryDir root_{QDir::tempPath() + "/cl-cups-XXXXXX"};
  QProcess cupsd_;
};

// The job of that title once the scheduler has completed it; 0 while it is not.
int CompletedJob(const QString& title) {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "VRO1", 0, CUPS_WHICHJOBS_ALL);
  int id = 0;
  for (int i = 0; i < n; ++i)
    if (title == QString::fromUtf8(jobs[i].title) && jobs[i].state == IPP_JSTATE_COMPLETED)
      id = jobs[i].id;
  cupsFreeJobs(n, jobs);
  return id;
}

#endif

}  // namespace

TEST(LabelsThroughCups, TagArrivesByteForByteAndMissingQueueIsRefused) {
#ifndef HAVE_CUPS_HEADERS
  FAIL() << "this build has no CUPS headers: scripts/setup installs libcups2-dev";
#else
  PrivateCups cups;
  const QString why = cups.start();
  ASSERT_TRUE(why.isEmpty()) << "the private CUPS scheduler cannot start: " << why.toStdString();

  const auto printTag = [](Station& st) {
    PrintZebraTag(st, "FR-100 \"6\"", "ORD1", "12.75", "BIN 7", "CUT^TOP^", "WHITE", "3", 2, 0);
  };
  LabelRig captured;
  printTag(*captured);
  ASSERT_EQ(captured.count(), 1);

  LabelRig real;
  real->records.labelSink.reset();  // the station's own path: CUPS
  printTag(*real);

  QElapsedTimer waited;
  waited.start();
  while (CompletedJob("LABEL-2") == 0 && waited.elapsed() < 20000) QThread::msleep(20);
  ASSERT_NE(CompletedJob("LABEL-2"), 0) << "the job did not complete" << cups.log().toStdString();
  QFile out(cups.output());
  ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << cups.log().toStdString();
  EXPECT_EQ(out.readAll(), captured.jobs->jobs[0].bytes);

  // A queue the scheduler does not know: told, logged, not printed.
  real.write("DEBUG.txt", "");
  real.dialogs->expect("Cannot open printer VRO2", 1);
  EXPECT_FALSE(WriteToPrntr(*real, "N\r\nP1\r\n", "LABEL-1", "LPT2"));
  EXPECT_TRUE(real.read("error.log").contains("VRO2"));
#endif
}

TEST(ReportsThroughCups, PrintOnThePrintersPaperInTheReportsOwnPageAndOrientation) {
#ifndef HAVE_CUPS_HEADERS
  FAIL() << "this build has no CUPS headers: scripts/setup installs libcups2-dev";
#else
  PrivateCups cups;
  const QString why = cups.start();
  ASSERT_TRUE(why.isEmpty()) << "the private CUPS scheduler cannot start: " << why.toStdString();

  report::Report wide(QStringLiteral("COST SAVINGS"));
  wide.orientation = QPageLayout::Landscape;
  wide.reportFooter().height = 14;
  wide.reportFooter().addLabel("lblTotal", "GRAND TOTAL", {600, 0, 100, 14});
  wide.setRecordSet({"NAME"}, {});
  ASSERT_TRUE(wide.run());

  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName("LASER");
  ASSERT_TRUE(printer.isValid()) << cups.log().toStdString();
  ASSERT_TRUE(report::Paint_Pages(wide, printer));
  // Letter, landscape, painted from the paper's corner: the whole report page on the paper.
  const QPageLayout layout = printer.pageLayout();
  EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.pageRect(QPrinter::Point), printer.paperRect(QPrinter::Point));
  EXPECT_EQ(printer.paperRect(QPrinter::Point).size(), QSizeF(792, 612));
#endif
}

// A scheduler that takes the connection and never answers (hung, or a print server that
// stalls): the tag gives up after the sink's limit on the station's clock, the screen's
// events run all the while, and the operator is told.
TEST(LabelsThroughCups, SpoolerThatNeverAnswersDoesNotHoldTheScreen) {
#ifndef HAVE_CUPS_HEADERS
  FAIL() << "this build has no CUPS headers: scripts/setup installs libcups2-dev";
#else
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = dir.filePath("hung.sock").toLocal8Bit();
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
  memcpy(address.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // connections wait in the backlog, never answered
  cupsSetServer(path.constData());

  LabelRig rig;
  rig.write("DEBUG.txt", "");
  rig->records.labelSink = std::make_unique<CupsPrintSink>(rig->clock(), 1000);
  bool eventsRan = false;
  QTimer::singleShot(0, [&] { eventsRan = true; });
  rig.dialogs->expect("Cannot open printer VRO1", 1);
  const qint64 start = rig->clock().elapsedMs();
  EXPECT_FALSE(WriteToPrntr(*rig, "N\r\nP1\r\n", "LABEL-1", "LPT1"));
  EXPECT_TRUE(eventsRan) << "the wait let no window event run";
  EXPECT_GE(rig->clock().elapsedMs() - start, 1000);
  EXPECT_TRUE(rig.read("error.log").contains("did not take the job"))
      << rig.read("error.log").toStdString();

  // No scheduler there at all (a station without CUPS running): refused at once.
  ::close(listener);
  QFile::remove(dir.filePath("hung.sock"));
  rig.dialogs->expect("Cannot open printer VRO1", 1);
  const qint64 second = rig->clock().elapsedMs();
  EXPECT_FALSE(WriteToPrntr(*rig, "N\r\nP1\r\n", "LABEL-2", "LPT1"));
  EXPECT_LT(rig->clock().elapsedMs() - second, 1000);
  cupsSetServer(nullptr);
#endif
}
