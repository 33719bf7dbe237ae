#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

// A plain mail sent to one recipient through a mail server (SMTP), with one optional
// attachment. It goes on in the background; failures are not reported.

struct MailMessage {
  QString server;  // "host" or "host:port" (port 25 when none)
  QString senderAddress;
  QString senderDisplayName;
  QString address;
  QString subject;
  QString body;
  QString attachPath;
};

// The message as the server receives it after DATA (without the ending "."). Line ends
// and other control characters never reach a header line from the texts.
QByteArray ComposeMail(const MailMessage& mail, const QByteArray& attachment);

class MailSender : public QObject {
  Q_OBJECT
 public:
  explicit MailSender(const MailMessage& mail, QObject* parent = nullptr);
  void start();
  bool finished() const { return finished_; }

 signals:
  void done();

 private:
  void onReadyRead();
  void send(const QByteArray& line);
  void finish();

  MailMessage mail_;
  QTcpSocket socket_;
  int step_ = 0;
  QByteArray pending_;
  bool finished_ = false;
};

// Starts sending a mail; the sender of the last mail stays with the application.
void SendMail(const QString& ServerName, const QString& SenderAddress,
              const QString& SenderDisplayName, const QString& Address, const QString& Subject = {},
              const QString& msg = {}, const QString& AttachPath = {},
              const QString& ProgressMessage = {});
