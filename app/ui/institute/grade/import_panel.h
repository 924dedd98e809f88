#pragma once
// The import of students into a grade from another year and grade: the
// source year and grade, the source sections in picking order, whether to
// shuffle them into new sections, and the outcome of the import.

#include "models/batch.h"
#include "state/busy_keys.h"
#include "ui/widgets/box.h"
#include "ui/widgets/controls.h"

#include <QStringList>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

class Button;
class IlvChevron;

class ImportPanel : public Box {
    Q_OBJECT
public:
    using Imported = std::function<void(const GradeDetail &)>;

    ImportPanel(const QString &year, const QString &grade, Imported onImported, QWidget *parent = nullptr);

    bool isOpen() const { return open_; }
    void toggle();
    const QStringList &picked() const { return picked_; }

    // "Imported 12 student(s), skipped 2, shuffled into sections."
    static QString outcomeLine(const GradeDetail &reply);

private:
    void _ensureTree();
    void _redraw();
    void _import();
    QList<BatchSection> _sourceSections() const;
    qint64 _chosen() const;

    QString year_;
    QString grade_;
    Imported onImported_;
    bool open_ = false;
    bool loadingTree_ = false;
    std::optional<BatchTree> sourceTree_;
    QString fromYear_;
    QString fromGrade_;
    QStringList picked_;
    bool shuffleInto_ = false;
    BusyKeys importing_; // the import while it runs
    std::optional<QString> message_;
    bool failed_ = false;

    IlvChevron *chevron_;
    QWidget *body_;
    QVBoxLayout *content_;
};

} // namespace ilv
