#pragma once
// The class diary of one period of a section on a date: the scheduled
// subject, its topic, the teacher and the exam, with the topic editable to
// one of the chapters the service offers.

#include "models/batch_schedule.h"
#include "state/busy_keys.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ilv {

class Button;
class TextLabel;

class DiarySheet : public QWidget {
    Q_OBJECT
public:
    // The room between the sheet's box and the window's edges.
    static constexpr int kEdge = 12;

    DiarySheet(const QString &year, const QString &grade, const QString &section, const QString &date, qint64 period,
               QWidget *parent = nullptr);

    const std::optional<DiaryPeriod> &record() const { return record_; }
    bool isEditing() const { return editing_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _redraw();
    void _save();
    // Reads the day again after a save whose answer was lost.
    void _recheck(const QString &topic);
    void _pickTopic();

    QString year_;
    QString grade_;
    QString section_;
    QString date_;
    qint64 period_;
    std::optional<DiaryPeriod> record_;
    bool loading_ = true;
    bool editing_ = false;
    BusyKeys saving_;
    std::optional<QString> error_;
    QString chosen_;
    // The body control that takes the focus when the body is rebuilt under
    // it, by object name.
    QString focusAfter_;
    TextLabel *title_;
    QWidget *bodyBox_;
    QVBoxLayout *body_;
    QPointer<Button> save_;
    QPointer<QWidget> errorCallout_;
};

} // namespace ilv
