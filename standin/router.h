#pragma once
// Routes a method and a path pattern ("/students/:id/fees") to a handler.
// Patterns are matched segment by segment against the percent-decoded path;
// ":name" segments bind the decoded segment to Request::params.

#include "http_server.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace standin {

class Router {
public:
    using Handler = std::function<Response(Request &)>;

    void add(const QByteArray &method, const QString &pattern, Handler handler);

    enum class Match { Found, NoPath, NoMethod };
    // Fills req.params on a match.
    Match find(Request &req, const QStringList &segments, Handler **handler);

    // "/a%2Fb/c" -> {"a/b", "c"}; false for a path that does not decode.
    static bool splitPath(const QByteArray &rawPath, QStringList *segments);

private:
    struct Route {
        QByteArray method;
        QStringList pattern;
        Handler handler;
    };
    QList<Route> routes_;
};

} // namespace standin
