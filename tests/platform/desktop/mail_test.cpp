/*
 * Runs the mail sender against a small SMTP server that lives in the test process and records what
 * it receives. The server's handlers run on the test's own event loop, so it answers only while
 * processEvents is running, and each wait is a polling loop with a ten-second limit. One test
 * follows a mail from greeting to QUIT, one looks only at the text ComposeMail builds, and one
 * dials a port where nobody answers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/test_station.h"
#include "platform/desktop/mail.h"

namespace {

// A mail server on the loopback interface that accepts one mail and records the talk.
struct FakeMailServer {
  QTcpServer server;
  QByteArray received;
  bool quit = false;

  FakeMailServer() {
    // No port is given, so the system picks a free one and address() reads it back.
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* client = server.nextPendingConnection();
      client->write("220 ready\r\n");
      QObject::connect(client, &QTcpSocket::readyRead, [this, client] {
        const QByteArray chunk = client->readAll();
        // Judged before the chunk is appended: the chunk with the DATA command still counts as a
        // command, and the chunk with the closing dot still counts as mail text.
        const bool inData = received.contains("DATA\r\n") && !received.contains("\r\n.\r\n");
        received += chunk;
        if (inData) {
          // The search covers everything received, because the closing dot line may arrive split
          // over two chunks.
          if (received.contains("\r\n.\r\n")) client->write("250 queued\r\n");
        } else if (chunk.startsWith("EHLO")) {
          // A hyphen after 250 announces another reply line, a blank marks the last one.
          client->write("250-hello\r\n250 SIZE 1000000\r\n");
        } else if (chunk.startsWith("DATA")) {
          client->write("354 go on\r\n");
        } else if (chunk.startsWith("QUIT")) {
          quit = true;
          client->write("221 bye\r\n");
          client->disconnectFromHost();
        } else {
          client->write("250 ok\r\n");
        }
      });
    });
  }
  QString address() const { return "127.0.0.1:" + QString::number(server.serverPort()); }
  // Also returns when the time is up, so the caller has to check quit afterwards.
  void waitForQuit() {
    QDeadlineTimer deadline(10000);
    while (!quit && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

}  // namespace

TEST(SendMail, DeliversTheMailWithItsAttachment) {
  TestStation t;
  t.write("report.csv", "a,b\r\n1,2\r\n");
  FakeMailServer server;
  SendMail(server.address(), "line2@plant.example", "Line 2", "boss@plant.example", "Shift report",
           "Totals attached.\n.hidden dot line", "  " + t.path("report.csv") + "  ");
  server.waitForQuit();
  ASSERT_TRUE(server.quit);
  const QByteArray& talk = server.received;
  EXPECT_TRUE(talk.contains("MAIL FROM:<line2@plant.example>\r\n"));
  EXPECT_TRUE(talk.contains("RCPT TO:<boss@plant.example>\r\n"));
  EXPECT_TRUE(talk.contains("From: \"Line 2\" <line2@plant.example>\r\n"));
  EXPECT_TRUE(talk.contains("Reply-To: <line2@plant.example>\r\n"));
  EXPECT_TRUE(talk.contains("Subject: Shift report\r\n"));
  EXPECT_TRUE(talk.contains("\r\n..hidden dot line\r\n"));  // a leading dot is doubled
  EXPECT_TRUE(talk.contains("filename=\"report.csv\""));
  // The ten bytes of the file become 16 base64 characters, too few to be wrapped, so one search
  // finds them whole.
  EXPECT_TRUE(talk.contains(QByteArray("a,b\r\n1,2\r\n").toBase64()));
}

TEST(SendMail, TextsCannotAddHeaderLines) {
  const QByteArray mail = ComposeMail(
      {"", "me@x>\r\nBcc: all@x", "Me\"\r\nBcc: a@x", "you@x", "Hi\r\nBcc: evil@x", "body", ""},
      {});
  const QByteArray headers = mail.left(mail.indexOf("\r\n\r\n"));
  // The text "Bcc" may remain inside another header's value; only at the start of a line would it
  // be a header.
  for (const QByteArray& line : headers.split('\n'))
    EXPECT_FALSE(line.startsWith("Bcc")) << line.toStdString();
}

TEST(SendMail, AnUnreachableServerEndsQuietly) {
  // Listening for a moment yields a port number that was free just now.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();  // nothing listens there now
  MailSender sender({"127.0.0.1:" + QString::number(port), "a@x", "A", "b@x", "", "", ""});
  sender.start();
  QDeadlineTimer deadline(10000);
  while (!sender.finished() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(sender.finished());
}
