#include "theme/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace ilv {

namespace {

QString css(const QColor &c, double opacity = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF() * opacity, 'f', 3));
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

QPalette paletteFor(const BrandTokens &t)
{
    QPalette p;
    // Fully transparent, but with the paper's colour, so that whoever reads
    // the window colour's lightness still tells light from dark.
    QColor clear = t.paper;
    clear.setAlpha(0);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? t.muted : t.ink;
        // Screens paint no background of their own: the backdrop and the
        // grid beneath the whole navigation stack show through.
        p.setColor(group, QPalette::Window, clear);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, t.surface);
        p.setColor(group, QPalette::AlternateBase, t.sunken);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, t.muted);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, t.onAccent);
        p.setColor(group, QPalette::Highlight, disabled ? withAlpha(t.muted, 0.22) : t.accent);
        p.setColor(group, QPalette::HighlightedText, disabled ? t.muted : t.onAccent);
        p.setColor(group, QPalette::ToolTipBase, t.ink);
        p.setColor(group, QPalette::ToolTipText, t.paper);
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        p.setColor(group, QPalette::Light, t.surface);
        p.setColor(group, QPalette::Midlight, t.rule);
        p.setColor(group, QPalette::Mid, t.line);
        p.setColor(group, QPalette::Dark, t.line);
        p.setColor(group, QPalette::Shadow, t.line);
    }
    return p;
}

QString styleSheetFor(const BrandTokens &t)
{
    // Button and field fonts are set in code (letter spacing has no QSS form).
    QString s;
    s += QStringLiteral(
             "QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 8px;"
             " padding: 14px 16px; }"
             "QPushButton:hover { background: %3; }"
             "QPushButton:pressed { background: %4; }"
             "QPushButton:focus { border: 1px solid %1; }"
             "QPushButton:disabled { color: %5; border: 1px solid %2; background: transparent; }")
             .arg(css(t.ink), css(t.line), css(t.ink, 0.04), css(t.ink, 0.08), css(t.muted));
    s += QStringLiteral(
             "QPushButton[kind=\"filled\"] { color: %1; background: %2; border: 1px solid %2;"
             " padding: 14px 18px; }"
             "QPushButton[kind=\"filled\"]:hover { background: %3; border: 1px solid %3; }"
             "QPushButton[kind=\"filled\"]:pressed { background: %4; border: 1px solid %4; }"
             "QPushButton[kind=\"filled\"]:focus { border: 2px solid %5; padding: 13px 17px; }"
             "QPushButton[kind=\"filled\"]:disabled { color: %6; background: %7; border: 1px solid transparent; }")
             .arg(css(t.onAccent), css(t.accent), css(t.accent, 0.90), css(t.accent, 0.80), css(t.ink),
                  css(t.muted), css(t.muted, 0.22));
    s += QStringLiteral(
             "QPushButton[kind=\"text\"] { color: %1; background: transparent; border: 1px solid transparent;"
             " padding: 8px 10px; }"
             "QPushButton[kind=\"text\"]:hover { background: %2; }"
             "QPushButton[kind=\"text\"]:focus { border: 1px solid %3; }"
             "QPushButton[kind=\"text\"]:disabled { color: %1; }")
             .arg(css(t.muted), css(t.ink, 0.05), css(t.line));
    s += QStringLiteral(
             "QAbstractScrollArea { background: transparent; border: none; }"
             "QAbstractItemView { background: transparent; border: none; selection-background-color: %1;"
             " selection-color: %2; }")
             .arg(css(t.sunken), css(t.ink));
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox { color: %1; background: %2;"
             " border: 1px solid %3; border-radius: 8px; padding: 15px 14px; selection-background-color: %4;"
             " selection-color: %5; }"
             "QTextEdit, QPlainTextEdit { padding: 10px 9px; }"
             "QLineEdit:focus, QAbstractSpinBox:focus { border: 2px solid %1; padding: 14px 13px; }"
             "QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %1; padding: 9px 8px; }"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: %6; }")
             .arg(css(t.ink), css(t.sunken), css(t.line), css(t.accent), css(t.onAccent), css(t.muted));
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }"
             "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; margin: 2px; }"
             "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 28px; margin: 2px; }"
             "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
             .arg(css(t.line), css(t.muted));
    s += QStringLiteral(
             "QMenu { color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }"
             "QMenu::item { padding: 8px 16px; border-radius: 6px; background: transparent; }"
             "QMenu::item:selected { background: %4; }"
             "QMenu::item:disabled { color: %5; }"
             "QMenu::separator { height: 1px; background: %6; margin: 4px 6px; }"
             "QToolTip { color: %7; background: %1; border: none; padding: 4px 8px; }")
             .arg(css(t.ink), css(t.surface), css(t.line), css(t.sunken), css(t.muted), css(t.rule),
                  css(t.paper));
    return s;
}

struct SchemeState {
    std::optional<bool> override;
    std::optional<bool> captured;
};

SchemeState &scheme()
{
    static SchemeState state;
    return state;
}

} // namespace

AppTheme AppTheme::light() { return _base(BrandTokens::lightSet()); }
AppTheme AppTheme::dark() { return _base(BrandTokens::darkSet()); }

AppTheme AppTheme::_base(const BrandTokens &tokens)
{
    AppTheme theme;
    theme.tokens = tokens;
    theme.palette = paletteFor(tokens);
    theme.styleSheet = styleSheetFor(tokens);
    return theme;
}

void AppTheme::apply() const
{
    SystemScheme::capture();
    BrandContext::setCurrent(tokens);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    if (QString::compare(app->style()->name(), QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(palette);
    // Text that sets no style of its own is body text.
    const QFont body = T::body(tokens.ink).font();
    if (QApplication::font() != body)
        QApplication::setFont(body);
    app->setStyleSheet(styleSheet);
}

bool SystemScheme::prefersDark()
{
    auto &s = scheme();
    if (s.override)
        return *s.override;
    capture();
    return s.captured.value_or(false);
}

void SystemScheme::capture()
{
    auto &s = scheme();
    if (s.captured || s.override || !QCoreApplication::instance())
        return;
    // Before our own palette is set this is the platform's.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    s.captured = window.lightness() < text.lightness();
}

void SystemScheme::setOverride(std::optional<bool> dark) { scheme().override = dark; }

} // namespace ilv
