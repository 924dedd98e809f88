#include "core/async.h"

namespace ilv {

std::optional<ApiException> OutcomeBase::api() const
{
    if (!error_)
        return std::nullopt;
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

bool OutcomeBase::isDecodeError() const
{
    if (!error_)
        return false;
    try {
        std::rethrow_exception(error_);
    } catch (const DecodeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString OutcomeBase::message(const QString &fixed) const
{
    if (auto e = api())
        return e->message();
    return fixed;
}

QString OutcomeBase::description() const
{
    if (!error_)
        return {};
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace ilv
