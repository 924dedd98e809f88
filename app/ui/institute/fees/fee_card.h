#pragma once
// One student's fee account on the fees screen: a summary line that opens
// to the totals, the terms with their state and the two payment actions,
// and the sheet that takes an ad-hoc payment.
//
// The fee list paints closed cards itself (FeeLine) and lays an open card's
// widget over its row; both draw the same line, so opening changes nothing
// above the rule.

#include "models/fees.h"
#include "ui/institute/fees/payment_sheet.h"
#include "state/busy_keys.h"
#include "theme/tokens.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QVBoxLayout;

namespace ilv {

class Button;
class Callout;
class StatTile;
class TextLabel;

// "Paid", "Pending", "Overdue" or "No fee" for the service's states; any
// other text unchanged.
QString feeStatusText(const QString &status);
// Solid for "paid", outline for "overdue", quiet for the rest.
TagTone feeStatusTone(const QString &status);

// The card's summary line, for the list's rows and the open card alike.
struct FeeLine {
    static constexpr int kAvatar = 34;
    static constexpr int kAvatarGap = 12;
    static constexpr int kLineGap = 3;
    static constexpr int kTagGap = 8;
    static constexpr int kAmountGap = 12;
    static constexpr int kRightGap = 4;
    static constexpr int kChevron = 16;
    static constexpr int kChevronGap = 10;
    // The left edge of a card whose account has a concession.
    static constexpr int kConcessionBar = 3;
    static constexpr double kMetaSize = TextSize::label;

    // The content's height (inside the card's padding).
    static int height();
    // The line in `content`; `turn` is the chevron's, 0 closed to 1 open.
    static void paint(QPainter &p, const QRectF &content, const FeeRow &row, qreal turn, const BrandTokens &tokens);
    // The card's box around the line: surface, 1-px line border, and the
    // ink bar at the left when the account has a concession.
    static void paintCard(QPainter &p, const QRectF &card, bool concession, const BrandTokens &tokens);
    // The concession's ink bar alone, at the left of `card`.
    static void paintBar(QPainter &p, const QRectF &card, const BrandTokens &tokens);
    // "Class-Section · ID" with the empty parts left out.
    static QString meta(const FeeRow &row);
    // Name, concession, meta, balance and status, for assistive technology.
    static QString accessibleText(const FeeRow &row);
};

// The open card. Each payment action keeps its own busy mark, so one action
// never frees a control whose write is still out; after a write the card
// asks the list to load again and stays busy until that load has ended.
//
// A recorded payment never leaves the old balance payable: the account the
// reply carries replaces the row at once; a reply without one leaves the
// card unsettled (pay buttons off, "Payment recorded." said) until a load
// succeeds and hands it a fresh row. So does a failed payment that was not
// refused, since it may have gone through: once the fresh row comes, its
// failure gives way to what that row shows (recorded or not). A failed load
// after a write is said in the card.
class FeeCard : public QWidget {
    Q_OBJECT
public:
    // Loads the list again and calls `done` once that load has ended, with
    // whether it succeeded.
    using Reload = std::function<void(std::function<void(bool loaded)> done)>;

    FeeCard(FeeRow row, QString year, Reload reload, QWidget *parent = nullptr);

    const FeeRow &row() const { return row_; }
    // The row and the screen's year after a reload.
    void setRow(FeeRow row, QString year);
    // A load succeeded after the last write; its row, when it still has one,
    // comes through setRow.
    void settle();
    // The year payments are booked to: the screen's, else the row's own.
    QString paymentYear() const;

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // Any payment action running (a confirmation or sheet included).
    bool isBusy() const { return !busy_.isEmpty() || asking_; }
    // A write was recorded whose new account has not been seen yet: nothing
    // can be paid until a load succeeds.
    bool isUnsettled() const { return unsettled_; }
    QString error() const { return error_; }
    // What the card says about a recorded write ("Payment recorded." ...).
    QString notice() const { return notice_; }

    // The header line that closes the card.
    QWidget *header() const;
    // A failure that appeared and is still to be scrolled into view, once
    // the card has been placed at its new height; null until then, and
    // after it was taken.
    QWidget *takeReveal();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The header was clicked (or Enter): the list closes the card.
    void closeRequested();
    // The card's height may have changed.
    void resized();
    // A write's reply carried the account as it now stands.
    void rowRecorded(const FeeRow &row);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _markPaid(const FeeTerm &term);
    void _recordPayment();
    void _send(const QString &key, QCoro::Task<std::optional<FeeRow>> call);
    void _ended(const QString &key);
    void _reloaded(const QString &key, bool loaded, bool fromReply);
    void _build();
    void _refresh();

    FeeRow row_;
    QString year_;
    Reload reload_;
    bool open_ = false;
    // A confirmation or the sheet is up: further presses open nothing.
    bool asking_ = false;
    // "adhoc", or "term:" + a term's name, once per running write.
    BusyKeys busy_;
    QString error_;
    QString notice_;
    bool unsettled_ = false;
    // After a failed write: the account's paid sum and paid terms before it,
    // and whether the next row comes from a load after it.
    std::optional<std::pair<qint64, int>> before_;
    bool checking_ = false;

    QWidget *header_;
    StatTile *net_;
    StatTile *paid_;
    StatTile *balance_;
    TextLabel *termsLabel_;
    QWidget *terms_;
    QVBoxLayout *termsLayout_;
    Callout *errorBox_;
    Callout *noticeBox_;
    QPointer<QWidget> reveal_;
    Button *adhoc_;
};

} // namespace ilv

Q_DECLARE_METATYPE(ilv::PaymentAnswer)
