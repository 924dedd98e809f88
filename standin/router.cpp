/*
 * Finds the handler for a request by its method and path. add cuts a pattern into segments,
 * splitPath cuts and decodes a raw path, and find compares the two lists place by place. Routes
 * are tried in the order they were added, and the earlier one wins a tie.
 */
#include "router.h"

namespace standin {

void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    routes_.push_back({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)});
}

bool Router::splitPath(const QByteArray &rawPath, QStringList *segments)
{
    segments->clear();
    for (const QByteArray &raw : rawPath.split('/')) {
        if (raw.isEmpty())
            continue;
        // Decoding follows the split, so an encoded slash (%2F) stays inside its segment.
        const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
        const QString text = QString::fromUtf8(bytes);
        if (text.toUtf8() != bytes) // not UTF-8
            return false;
        segments->push_back(text);
    }
    return true;
}

Router::Match Router::find(Request &req, const QStringList &segments, Handler **handler)
{
    // A literal segment beats a ":param" one: "/students/bulk" wins over "/students/:id".
    bool pathSeen = false;
    Route *best = nullptr;
    int bestLiterals = -1;
    QHash<QString, QString> bestParams;
    for (Route &route : routes_) {
        if (route.pattern.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool ok = true;
        int literals = 0;
        for (qsizetype i = 0; i < segments.size() && ok; ++i) {
            const QString &p = route.pattern[i];
            if (p.startsWith(QLatin1Char(':'))) {
                params.insert(p.mid(1), segments[i]);
            } else {
                ok = p == segments[i];
                ++literals;
            }
        }
        if (!ok)
            continue;
        // Set before the method is compared, so a known path with another method gives NoMethod,
        // not NoPath.
        pathSeen = true;
        if (route.method != req.method || literals <= bestLiterals)
            continue;
        best = &route;
        bestLiterals = literals;
        bestParams = std::move(params);
    }
    if (!best)
        return pathSeen ? Match::NoMethod : Match::NoPath;
    // Written only on a match. The handler pointer leads into routes_.
    req.params = std::move(bestParams);
    *handler = &best->handler;
    return Match::Found;
}

} // namespace standin
