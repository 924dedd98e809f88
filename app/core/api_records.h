/*
 * Makes the records of each run on worker threads, then joins them on a decoder in list order and
 * builds the R there, which the awaiting coroutine moves out.
 */
#pragma once
// ApiClient::getRecords: a long list's records made while its reply parses.

#include "core/api_client.h"
#include "core/json.h"

namespace ilv {

template <typename T, typename R>
QCoro::Task<R> ApiClient::getRecords(QString path, Query query, std::string key,
                                     std::function<R(const json::object &, QList<T>)> decode)
{
    // Shared with `fill`, so the slot outlives this frame if the call is dropped while a decoder
    // still runs.
    auto out = std::make_shared<std::optional<R>>();
    // A run is decoded as the whole list would be, its short texts shared.
    std::function<std::any(const json::value &)> makeRun = [key](const json::value &run) {
        return std::any(dec::records<T>(&run, key, [](const json::object &e) { return T::fromJson(e); }));
    };
    RunsDecode fill = [out, key, decode = std::move(decode)](const json::value &body, std::optional<Runs> &runs) {
        const json::object &reply = dec::asObject(body, "reply");
        QList<T> records;
        if (runs) {
            qsizetype n = 0;
            // Sizes are summed first so the joined list allocates once: runs of 3 and 2 records
            // reserve 5.
            for (std::any &run : *runs)
                n += std::any_cast<QList<T> &>(run).size();
            records.reserve(n);
            for (std::any &run : *runs)
                records.append(std::move(std::any_cast<QList<T> &>(run)));
            runs.reset();
        } else {
            records = dec::records<T>(reply, key);
        }
        // Any other R needs a `decode`, since calling an empty std::function throws
        // std::bad_function_call.
        if constexpr (std::is_same_v<R, QList<T>>) {
            if (!decode) {
                out->emplace(std::move(records));
                return;
            }
        }
        out->emplace(decode(reply, std::move(records)));
    };
    QCoro::Task<> decoding =
        _getOffThread(std::move(path), std::move(query), std::move(fill), std::move(key), std::move(makeRun));
    co_await std::move(decoding);
    // Filled by now: a throw inside `fill` is rethrown by the co_await above.
    co_return std::move(**out);
}

} // namespace ilv
