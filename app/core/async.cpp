#include "core/async.h"

#include "core/write_uncertain.h"

namespace ilv {

OutcomeBase::Failure OutcomeBase::failure() const
{
    if (!error_)
        return Failure::None;
    try {
        std::rethrow_exception(error_);
    } catch (const ApiException &) {
        return Failure::Refused;
    } catch (const WriteUncertain &) {
        return Failure::WriteUncertain;
    } catch (const DecodeError &) {
        return Failure::Unreadable;
    } catch (const TransportError &) {
        return Failure::Transport;
    } catch (...) {
        return Failure::Other;
    }
}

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

QString OutcomeBase::message(const QString &fixed) const
{
    if (auto e = api())
        return e->message();
    // A refused certificate or a proxy's demand is not the screen's to word.
    try {
        if (error_)
            std::rethrow_exception(error_);
    } catch (const TransportError &e) {
        if (e.kind() == TransportError::Kind::Certificate || e.kind() == TransportError::Kind::Proxy)
            return QString::fromUtf8(e.what());
    } catch (...) {
    }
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

void OutcomeBase::_throwNoValue() const
{
    if (error_)
        std::rethrow_exception(error_);
    throw std::logic_error("The outcome holds no value.");
}

namespace detail {
bool isAbandoned(const std::exception_ptr &e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const Abandoned &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace detail

} // namespace ilv
