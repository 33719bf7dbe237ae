#include "platform/printer/raw_print.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <memory>

#include "services/clock.h"
#include "services/codepage.h"
#include "services/station.h"

#ifdef CUTLINE_HAVE_CUPS
#include <cups/cups.h>
#endif

#ifdef CUTLINE_HAVE_CUPS
namespace {

// One turn of a wait for the scheduler: libcups waits this long on the connection, then
// the clock lets window events run.
constexpr int kTurnMs = 100;

struct SchedulerWait {
  Clock& clock;
  qint64 deadline;
  bool timedOut = false;

  bool due() {
    if (clock.elapsedMs() < deadline) return false;
    timedOut = true;
    return true;
  }
};

// libcups calls this whenever a turn passed without an answer: 0 gives the job up.
int keepWaiting(http_t*, void* data) {
  auto* wait = static_cast<SchedulerWait*>(data);
  wait->clock.idle(kTurnMs);
  return wait->due() ? 0 : 1;
}

}  // namespace
#endif

QString CupsPrintSink::send(const RawPrintJob& job) {
#ifdef CUTLINE_HAVE_CUPS
  SchedulerWait wait{clock_, clock_.elapsedMs() + limitMs_};
  const QString late =
      QStringLiteral("the spooler did not take the job within %1 s").arg(limitMs_ / 1000.0);
  // A connection of this job's own, so that every wait on it is a turn of the clock (the
  // default connection of libcups waits a minute and more for each answer, and looks the
  // queue up on further connections of its own).
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr);
  if (!http) return QString::fromUtf8(cupsLastErrorString());
  const std::unique_ptr<http_t, void (*)(http_t*)> closed(http, httpClose);
  // Attempts of one turn each: a scheduler that does not answer the connection keeps the
  // events running; one that is not there at all refuses it at once.
  while (httpReconnect2(http, kTurnMs, nullptr) != 0) {
    if (errno != ETIMEDOUT && errno != EINPROGRESS && errno != EAGAIN)
      return QString::fromUtf8(cupsLastErrorString());
    if (wait.due()) return late;
    clock_.idle(kTurnMs);
  }
  httpSetTimeout(http, kTurnMs / 1000.0, keepWaiting, &wait);

  const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(job.queue);
  const QByteArray uri = "ipp://localhost" + resource;
  const QByteArray title = job.title.toUtf8();
  // One Print-Job request with the bytes as its document, raw so no filter touches them.
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               CUPS_FORMAT_RAW);
  http_status_t status = cupsSendRequest(http, request, resource.constData(), CUPS_LENGTH_VARIABLE);
  if (status == HTTP_STATUS_CONTINUE && !job.bytes.isEmpty())
    status = cupsWriteRequestData(http, job.bytes.constData(), size_t(job.bytes.size()));
  ipp_t* response =
      status == HTTP_STATUS_CONTINUE ? cupsGetResponse(http, resource.constData()) : nullptr;
  const bool answered = response != nullptr;
  ippDelete(request);
  ippDelete(response);
  if (wait.timedOut) return late;
  if (!answered && status != HTTP_STATUS_CONTINUE) return QString::fromUtf8(httpStatus(status));
  if (!answered || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    const QString why = QString::fromUtf8(cupsLastErrorString());
    return why.isEmpty() ? QStringLiteral("job refused") : why;
  }
  return {};
#else
  Q_UNUSED(job);
  return QStringLiteral("this program was built without CUPS");
#endif
}

namespace {

// The number after the highest of the queue's files in the folder.
int nextFileNumber(const QString& folder, const QString& queue) {
  int next = 1;
  const QRegularExpression numbered("^" + QRegularExpression::escape(queue) + "-(\\d+)\\b");
  for (const QString& name : QDir(folder).entryList({queue + "-*.prn"}, QDir::Files)) {
    const auto m = numbered.match(name);
    if (m.hasMatch()) next = std::max(next, m.captured(1).toInt() + 1);
  }
  return next;
}

}  // namespace

QString FilePrintSink::send(const RawPrintJob& job) {
  if (!QDir().mkpath(folder_)) return "cannot make the folder " + folder_;
  // Names come from order data: keep letters, digits and a few marks only.
  static const QRegularExpression unsafe("[^A-Za-z0-9._-]+");
  QString queue = job.queue;
  queue.replace(unsafe, "_");
  QString title = job.title;
  title.replace(unsafe, "_");
  const auto fileOf = [&](int number) {
    return QDir(folder_).filePath(
        QString("%1-%2 %3.prn").arg(queue).arg(number, 6, 10, QChar('0')).arg(title.left(60)));
  };
  const auto known = next_.find(queue);
  int next = known != next_.end() ? known->second : nextFileNumber(folder_, queue);
  // Another writer in the folder took the number meanwhile: the folder says which is next.
  if (known != next_.end() && QFileInfo::exists(fileOf(next)))
    next = nextFileNumber(folder_, queue);
  const QString file = fileOf(next);
  if (!writeFileAtomic(file, job.bytes)) return "cannot write " + file;
  next_[queue] = next + 1;
  return {};
}

QString CapturingPrintSink::send(const RawPrintJob& job) {
  if (missingQueues.contains(job.queue)) return "The printer or class does not exist.";
  jobs.push_back(job);
  return {};
}

QString labelQueue(Station& st, const QString& printerPort) {
  if (printerPort == QLatin1String("LPT1"))
    return st.settings.value("printer/queue1", QStringLiteral("VRO1")).toString();
  return st.settings.value("printer/queue2", QStringLiteral("VRO2")).toString();
}

QString stationPrintFolder(Station& st) {
  const QString folder = st.settings.value("printer/folder").toString();
  if (folder.isEmpty()) return {};
  return QFileInfo(folder).isAbsolute() ? folder : QDir(st.files.root()).filePath(folder);
}
