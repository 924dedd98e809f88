// Long texts in the kit's label: only what can be shown is laid out, and what
// is shown is what laying out the whole text would show.

#include "theme/tokens.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace ilv;

namespace {

constexpr QChar kEllipsis(0x2026);

// The reference: the whole text laid out, then cut after `maxLines` lines.
QStringList wholeLayout(const QString &text, const QFont &font, qreal width, int maxLines)
{
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList out;
    // Paragraph index and offset at which each entry of out begins. The two lists must grow
    // together, since the cut below looks up a line's start by its position in out.
    QList<std::pair<qsizetype, qsizetype>> starts;
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs.at(pi);
        // An empty paragraph still takes up one line, so it gets an entry in both lists.
        if (para.isEmpty()) {
            out << para;
            starts.append({pi, 0});
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        // Breaks between words where possible and inside a run where not, so text without spaces
        // wraps too.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out << para.mid(line.textStart(), line.textLength());
            starts.append({pi, line.textStart()});
        }
        layout.endLayout();
    }
    if (maxLines > 0 && out.size() > maxLines) {
        // The last shown line is rebuilt from all the text left at its start, with later
        // paragraphs joined by spaces. For "a\nb\nc" and a limit of 2, starts.at(1) is {1, 0} and
        // the rest is "b c". The ellipsis is added before eliding, so the cut shows even where the
        // rest would fit: "b c…" in a wide box.
        const auto [pi, offset] = starts.at(maxLines - 1);
        QStringList rest{paragraphs.at(pi).mid(offset)};
        for (qsizetype i = pi + 1; i < paragraphs.size(); ++i)
            rest << paragraphs.at(i);
        out = out.mid(0, maxLines);
        out.last() = fm.elidedText(rest.join(QLatin1Char(' ')) + kEllipsis, Qt::ElideRight, width);
    } else {
        // Nothing was cut, yet one character can be wider than a very narrow box. Trailing spaces
        // stay in a wrapped line's text and may hang past the edge, so they are trimmed before
        // measuring.
        for (QString &l : out)
            if (fm.horizontalAdvance(l.trimmed()) > width)
                l = fm.elidedText(l, Qt::ElideRight, width);
    }
    return out;
}

// A run of n letters cycling from a to z, with no place to break between words. The changing
// letters make a line that starts at a wrong offset show up as a different string.
QString unbroken(qsizetype n)
{
    QString s;
    s.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        s.append(QChar(char16_t(u'a' + i % 26)));
    return s;
}

} // namespace

// Checks layoutText and TextLabel from two sides. Texts of moderate size are compared line by line
// with the reference above; texts of about a million characters are too big for that, so only
// their limits are checked: line count, characters per line, width and height. The last two tests
// query one label over and over, with new widths, texts, limits and styles, to show that what it
// keeps between calls never leaks into a later answer.
class TstLongText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Texts the reference can still lay out whole: the lines must match it.
    // clang-format off
    void sameLinesAsWholeLayout_data()
    {
        // Six texts at three widths and three limits give 54 rows. The width and limit go into the
        // row name, as in "words at 137, 2 lines", so a failure names its case.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxLines");
        const QString words = QStringLiteral("Attendance for the second term is due before the end of the week ").repeated(60);
        const QString mixed = QStringLiteral("Note: ") + unbroken(900) + QStringLiteral(" then words again and ") +
                              unbroken(300) + QStringLiteral(" end");
        // Several code units make up one visible character here: three for the accented letter,
        // five for the joined emoji. Cutting the text by a plain count of units could split one of
        // them.
        const QString clusters = QStringLiteral("e\u0301\u0323 \U0001F469\u200D\U0001F3EB ").repeated(400) + unbroken(500);
        // No spaces, but breaks are allowed between most characters, unlike in the Latin runs.
        const QString cjk = QStringLiteral("学校の時間割と出席の記録。").repeated(200);
        // Splits into seven paragraphs: four long runs, two empty ones and "last".
        const QString paragraphs = (unbroken(700) + QLatin1Char('\n')).repeated(4) + QStringLiteral("\n\nlast");
        for (const int width : {60, 137, 340}) {
            const QByteArray w = " at " + QByteArray::number(width);
            for (const int lines : {0, 2, 9}) {
                const QByteArray tag = w + (lines ? ", " + QByteArray::number(lines) + " lines" : ", no limit");
                QTest::newRow("unbroken" + tag) << unbroken(3000) << width << lines;
                QTest::newRow("words" + tag) << words << width << lines;
                QTest::newRow("words and long runs" + tag) << mixed << width << lines;
                QTest::newRow("clusters" + tag) << clusters << width << lines;
                QTest::newRow("wide letters" + tag) << cjk << width << lines;
                QTest::newRow("paragraphs" + tag) << paragraphs << width << lines;
            }
        }
    }
    // clang-format on

    void sameLinesAsWholeLayout()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, maxLines);
        const QFont font = T::body(ColorRole::ink).font();
        // For layoutText a limit of 0 still ends at kTextLineCap lines, while for the reference 0
        // means no cut, so the cap is passed to it outright.
        QStringList want = wholeLayout(text, font, width, maxLines ? maxLines : kTextLineCap);
        const QStringList got = layoutText(text, font, width, maxLines, true);
        // Compared first, because a mismatch returns here and keeps the indexes below in range for
        // both lists.
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QCOMPARE(got.at(i), want.at(i));
    }

    // Huge texts: the line limit holds, the cut is shown, and every line fits.
    // clang-format off
    void hugeTextIsBounded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("shownLines");
        const QString mb = unbroken(1 << 20);
        const QString words = QStringLiteral("word ").repeated(200000);
        // Only line breaks, so 1048577 empty paragraphs: the line count has to be bounded even
        // where no line has any text.
        const QString breaks = QString(1 << 20, QLatin1Char('\n'));
        QTest::newRow("1 MB, two lines") << mb << 2 << true << 2;
        QTest::newRow("1 MB, one line") << mb << 1 << true << 1;
        QTest::newRow("1 MB, no limit") << mb << 0 << true << kTextLineCap;
        QTest::newRow("1 MB, unwrapped") << mb << 0 << false << 1;
        QTest::newRow("1 MB of words, no limit") << words << 0 << true << kTextLineCap;
        QTest::newRow("1 MB of line breaks, three lines") << breaks << 3 << true << 3;
        // Without wrapping, lines come from the breaks alone, so this text still reaches the cap
        // while the unwrapped run above stays on one line.
        QTest::newRow("1 MB of line breaks, unwrapped") << breaks << 0 << false << kTextLineCap;
    }
    // clang-format on

    void hugeTextIsBounded()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(bool, wrap);
        QFETCH(int, shownLines);
        TextLabel label(text, T::body(ColorRole::ink));
        label.setMaxLines(maxLines);
        label.setWrapping(wrap);
        constexpr int kWidth = 340;
        const QStringList lines = label.lines(kWidth);
        QCOMPARE(lines.size(), shownLines);
        // Holds for each row, since every text here is longer than what its limit can show.
        QVERIFY(lines.last().endsWith(kEllipsis));
        const QFontMetricsF fm(label.textStyle().font());
        qsizetype shown = 0;
        for (const QString &l : lines) {
            shown += l.size();
            if (wrap || maxLines == 1)
                QVERIFY(fm.horizontalAdvance(l.trimmed()) <= kWidth);
        }
        // The bound depends on the two caps alone and not on the text's length. The extra one per
        // line is room for the ellipsis.
        QVERIFY(shown <= kTextLineCap * (kTextLineChars + 1));
        if (wrap)
            QCOMPARE(label.heightForWidth(kWidth), int(std::ceil(shownLines * label.lineHeight())));
        // At a layout's largest width no line holds more than its cap.
        for (const QString &l : label.lines(QWIDGETSIZE_MAX))
            QVERIFY(l.size() <= kTextLineChars + 1);
        // A wider box may need fewer lines but not more, hence an upper bound and not an exact
        // height.
        QVERIFY(label.heightForWidth(QWIDGETSIZE_MAX) <= std::ceil(shownLines * label.lineHeight()));
        // It sizes and paints like any label.
        QVERIFY(label.sizeHint().height() <=
                std::ceil(qMax(1, maxLines ? maxLines : kTextLineCap) * label.lineHeight()));
        // Grabbing renders the widget into a pixmap, so the paint path runs on the huge text as
        // well.
        label.resize(kWidth, label.heightForWidth(kWidth));
        QVERIFY(!label.grab().isNull());
    }

    // Heights asked at many widths, widest first and narrowest first (as a
    // layout settling or a window being resized asks), are those of the
    // lines laid out at each width, also where the line limit is reached.
    // clang-format off
    void heightsAtManyWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("narrowFirst");
        const QString words = QStringLiteral("Attendance for the second term is due before the end of the week ").repeated(20);
        const QString mixed = QStringLiteral("Note: ") + unbroken(400) + QStringLiteral(" then words again");
        for (const bool narrowFirst : {false, true}) {
            const QByteArray order = narrowFirst ? ", narrowest first" : ", widest first";
            QTest::newRow("words, no limit" + order) << words << 0 << narrowFirst;
            QTest::newRow("words, 6 lines" + order) << words << 6 << narrowFirst;
            QTest::newRow("words and a long run, 3 lines" + order) << mixed << 3 << narrowFirst;
            QTest::newRow("1 MB, no limit" + order) << unbroken(1 << 20) << 0 << narrowFirst;
        }
    }
    // clang-format on
    void heightsAtManyWidths()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(bool, narrowFirst);
        TextLabel label(text, T::body(ColorRole::ink));
        label.setMaxLines(maxLines);
        const QFont font = label.textStyle().font();
        QList<int> widths;
        // 32 widths, from 40 to 1187.
        for (int w = 40; w <= 1200; w += 37)
            widths << w;
        if (!narrowFirst)
            std::reverse(widths.begin(), widths.end());
        // The second round asks for each width again after all the others, so an answer kept from
        // another width would be caught.
        for (int round = 0; round < 2; ++round)
            for (const int w : std::as_const(widths)) {
                // Laid out afresh without the label, so nothing the label keeps can affect the
                // expected count.
                const qsizetype want = layoutText(text, font, w, maxLines, true).size();
                QCOMPARE(label.heightForWidth(w), int(std::ceil(want * label.lineHeight())));
            }
    }

    // Lines are kept between size queries and paints, and follow a new text,
    // style or limit; a new text keeps the label's height-for-width policy
    // (QLabel::setText sets it from its own word wrap).
    void keptLinesFollowChanges()
    {
        TextLabel label(QStringLiteral("First text that wraps over a few lines in a narrow box"),
                        T::body(ColorRole::ink));
        const QStringList first = label.lines(90);
        // The limit of 2 set further down must really cut this text, so it has to need at least
        // three lines here.
        QVERIFY(first.size() > 2);
        QCOMPARE(label.lines(90), first);
        const int firstHeight = label.heightForWidth(90);
        label.setText(QStringLiteral("Short"));
        QVERIFY(label.sizePolicy().hasHeightForWidth());
        QCOMPARE(label.lines(90), QStringList{QStringLiteral("Short")});
        QVERIFY(label.heightForWidth(90) < firstHeight);
        QVERIFY(label.sizeHint().width() < 90);
        // Going back to the earlier text must give the earlier lines, not those of "Short".
        label.setText(QStringLiteral("First text that wraps over a few lines in a narrow box"));
        QCOMPARE(label.lines(90), first);
        label.setMaxLines(2);
        QCOMPARE(label.lines(90).size(), 2);
        QCOMPARE(label.heightForWidth(90), int(std::ceil(2 * label.lineHeight())));
        QVERIFY(label.isElided(90));
        label.setMaxLines(1);
        // Set while the limit is 1: a single-line label's height does not depend on its width, and
        // the new text must not switch that policy back on.
        label.setText(QStringLiteral("One line only"));
        QVERIFY(!label.sizePolicy().hasHeightForWidth());
        // The text arrives under the limit of 1 and the limit is lifted afterwards, so here
        // setMaxLines has to restore the policy.
        label.setText(QStringLiteral("First text that wraps over a few lines in a narrow box"));
        label.setMaxLines(0);
        QVERIFY(label.sizePolicy().hasHeightForWidth());
        // Text, width and limit are the same as for the first lines, so only the style can make
        // the kept ones stale.
        label.setTextStyle(T::display(ColorRole::ink));
        QVERIFY(label.lines(90) != first);
        QCOMPARE(label.lines(90), layoutText(label.text(), T::display(ColorRole::ink).font(), 90, 0, true));
    }
};

QTEST_MAIN(TstLongText)
#include "tst_long_text.moc"
