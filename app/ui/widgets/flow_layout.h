#pragma once
// Items left to right, wrapping onto further lines, `spacing` apart both
// ways. Hidden items take no room; an item wider than the line is narrowed
// to it. Items sit at the top of their line, or centred on it.
//
//     auto *chips = new FlowLayout(box, 6, FlowLayout::Centred);
//     chips->addWidget(new Tag("Maths"));

#include <QLayout>
#include <QList>

namespace ilv {

class FlowLayout : public QLayout {
public:
    enum LineAlign { Top, Centred };

    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, LineAlign align = Top);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int i) const override { return items_.value(i); }
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &r) override;

private:
    int _place(const QRect &r, bool apply) const;

    QList<QLayoutItem *> items_;
    int gap_;
    LineAlign align_;
};

} // namespace ilv
