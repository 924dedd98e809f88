// How a finished reply's network error and status are read: which failures
// are which kind, with which text, and which writes may have been done.

#include "core/reply_watch.h"

#include <QTest>

using namespace ilv;
using Kind = TransportError::Kind;

// Lets the kind be a column of test data; the alias Kind names this same type, so the columns and
// QFETCH can use it.
Q_DECLARE_METATYPE(TransportError::Kind)

namespace {
// The status column is a plain int, so a reply without a status needs a value that no HTTP status
// has. The test body turns it into an empty optional.
constexpr int kNoStatus = -1;
}

// Two tables, each with its own reader. brokenTransfer starts from the network error and asks
// whether the transfer itself failed; unfinishedAnswer starts from a status that did arrive and
// asks whether it is a final answer. Both return nothing when there is no transport error to
// report.
class TstReplyWatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void brokenTransfer_data()
    {
        // The first three columns are the inputs and the rest the expected result. Where broken is
        // false, the kind, text and unanswered values only fill the row: the test returns before
        // it fetches them.
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status"); // kNoStatus: none came
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unanswered");

        QTest::newRow("answer") << QNetworkReply::NoError << 200 << true << false << Kind::Connection << QString()
                                << false;
        // Qt reports an HTTP error status as a network error too, so an error code alone must not
        // count as a broken transfer: the 404 came through whole.
        QTest::newRow("refusal") << QNetworkReply::ContentNotFoundError << 404 << true << false << Kind::Connection
                                 << QString() << false;
        // Not broken at this stage either; it is unfinishedAnswer that turns a 500 into
        // Kind::Server.
        QTest::newRow("server error") << QNetworkReply::InternalServerError << 500 << true << false
                                      << Kind::Connection << QString() << false;
        // The reverse case: no network error, yet without a status there is no answer to read.
        QTest::newRow("no status") << QNetworkReply::NoError << kNoStatus << false << true << Kind::Connection
                                   << "The service gave no answer." << false;
        // No connection was made, so the write cannot have reached the service, and unanswered
        // stays false.
        QTest::newRow("refused, write") << QNetworkReply::ConnectionRefusedError << kNoStatus << true << true
                                        << Kind::Connection << "The service refused the connection." << false;
        QTest::newRow("no host, write") << QNetworkReply::HostNotFoundError << kNoStatus << true << true
                                        << Kind::Connection << "The service's address could not be found." << false;
        // The request may have been carried out before the connection closed, so the write counts
        // as unanswered.
        QTest::newRow("closed, write") << QNetworkReply::RemoteHostClosedError << kNoStatus << true << true
                                       << Kind::Connection << "The connection closed before the service answered."
                                       << true;
        // The same error as the row above, but a read changes nothing at the service, so there is
        // no doubt to report.
        QTest::newRow("closed, read") << QNetworkReply::RemoteHostClosedError << kNoStatus << false << true
                                      << Kind::Connection << "The connection closed before the service answered."
                                      << false;
        QTest::newRow("resend refused, write")
            << QNetworkReply::ContentReSendError << kNoStatus << true << true << Kind::Connection
            << "The connection closed before the service answered." << true;
        // A status of 200 does not save an answer that stops midway; the write may well have been
        // done.
        QTest::newRow("cut short, with status") << QNetworkReply::ProtocolFailure << 200 << true << true
                                                << Kind::Connection << "The service's answer broke off." << true;
        // A cancelled request reads as a timeout, with the same text as TimeoutError, even when a
        // status had already come.
        QTest::newRow("cancelled, write") << QNetworkReply::OperationCanceledError << 200 << true << true
                                          << Kind::Timeout << "The service did not answer in time." << true;
        QTest::newRow("timed out, read") << QNetworkReply::TimeoutError << kNoStatus << false << true << Kind::Timeout
                                         << "The service did not answer in time." << false;
        // The 301 is a status, but not the answer asked for, so the redirect error decides.
        QTest::newRow("redirect loop") << QNetworkReply::TooManyRedirectsError << 301 << false << true
                                       << Kind::Redirect << "The service kept redirecting the request." << false;
        QTest::newRow("insecure redirect") << QNetworkReply::InsecureRedirectError << 301 << false << true
                                           << Kind::Redirect << "The service redirected elsewhere." << false;
        QTest::newRow("proxy sign-in") << QNetworkReply::ProxyAuthenticationRequiredError << kNoStatus << true << true
                                       << Kind::Proxy
                                       << "The network's proxy asks for a sign-in that ilvaran cannot give." << false;
        // A 407 comes from the proxy, not the service, so it is broken even with no network error
        // and reads just like the row above.
        QTest::newRow("status 407") << QNetworkReply::NoError << 407 << true << true << Kind::Proxy
                                    << "The network's proxy asks for a sign-in that ilvaran cannot give." << false;
        // The handshake comes before the request is sent, so a write cannot have been done.
        QTest::newRow("handshake") << QNetworkReply::SslHandshakeFailedError << kNoStatus << true << true
                                   << Kind::Certificate << "A secure connection to the service could not be made."
                                   << false;
        QTest::newRow("proxy away, write") << QNetworkReply::ProxyNotFoundError << kNoStatus << true << true
                                           << Kind::Connection << "The network's proxy could not be reached."
                                           << false;
        // Unlike a missing proxy, the network can fail after the request has left, so this write
        // stays in doubt.
        QTest::newRow("network gone, write") << QNetworkReply::TemporaryNetworkFailureError << kNoStatus << true
                                             << true << Kind::Connection << "The network is not available." << true;
    }
    // clang-format on
    void brokenTransfer()
    {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(bool, write);
        QFETCH(bool, broken);
        const std::optional<TransportError> got =
            detail::brokenTransfer(error, status == kNoStatus ? std::nullopt : std::optional<int>(status), write);
        // Checked first, because the remaining columns mean something only when there is an error
        // to compare.
        QCOMPARE(got.has_value(), broken);
        if (!got)
            return;
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, unanswered);
        QCOMPARE(got->kind(), kind);
        QCOMPARE(QString::fromUtf8(got->what()), text);
        QCOMPARE(got->unanswered(), unanswered);
        // Holds also for the rows that pass in 200, 301 or 407: a broken transfer does not hand on
        // the status it came with.
        QCOMPARE(got->status(), 0);
    }

    // clang-format off
    void unfinishedAnswer_data()
    {
        // As above, the last three columns are filler wherever unfinished is false.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("unfinished");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unanswered");

        QTest::newRow("200") << 200 << 0 << true << false << Kind::Connection << QString() << false;
        QTest::newRow("404") << 404 << 0 << true << false << Kind::Connection << QString() << false;
        // The last status below the server errors, and a final answer whatever the number of
        // redirects before it.
        QTest::newRow("499") << 499 << 2 << false << false << Kind::Connection << QString() << false;
        // A 100 is only interim; the real answer never followed, so a write may have been done.
        QTest::newRow("100, write") << 100 << 0 << true << true << Kind::Connection
                                    << "The service gave no final answer." << true;
        // The same interim status after six redirects is put down to the redirecting instead.
        QTest::newRow("100 after redirects") << 100 << 6 << false << true << Kind::Redirect
                                             << "The service kept redirecting the request." << false;
        // The service did answer, if badly, so even a write is not unanswered.
        QTest::newRow("500, write") << 500 << 0 << true << true << Kind::Server << "Server error (500)." << false;
        QTest::newRow("503") << 503 << 1 << false << true << Kind::Server << "Server error (503)." << false;
    }
    // clang-format on
    void unfinishedAnswer()
    {
        QFETCH(int, status);
        QFETCH(int, redirects);
        QFETCH(bool, write);
        QFETCH(bool, unfinished);
        const std::optional<TransportError> got = detail::unfinishedAnswer(status, redirects, write);
        QCOMPARE(got.has_value(), unfinished);
        if (!got)
            return;
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(bool, unanswered);
        QCOMPARE(got->kind(), kind);
        QCOMPARE(QString::fromUtf8(got->what()), text);
        QCOMPARE(got->unanswered(), unanswered);
        // Only a server error carries its status: the 503 row expects 503, the 100 rows expect 0.
        QCOMPARE(got->status(), kind == Kind::Server ? status : 0);
    }
};

QTEST_GUILESS_MAIN(TstReplyWatch)
#include "tst_reply_watch.moc"
